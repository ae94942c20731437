/*
 * Gives a test a uniquely named folder under the system's temporary path, fills it with files on
 * request and deletes the whole tree when the object goes.
 */
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <system_error>

namespace testing_support {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrum-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so path_ is taken from the buffer only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // A test may have taken the write permission away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    // The error_code overload reports a failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::write(const std::string& name, const sim::Bytes& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing brings a write error out here, where closing in the destructor would swallow it; a
    // failed open shows up here too.
    if (!out.flush()) {
        ADD_FAILURE() << "cannot write " << file;
    }
    return file.string();
}

}  // namespace testing_support
