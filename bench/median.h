#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench_support {

// The middle value; for an even count, the mean of the two middle values.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench_support
