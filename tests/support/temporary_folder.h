#pragma once

#include <filesystem>
#include <string>

#include "sim/virtual_dmx_interface.h"

namespace testing_support {

// A folder of its own for one test's files, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes the file `name` in the folder, replacing one there; returns its path.
    std::string write(const std::string& name, const sim::Bytes& bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
