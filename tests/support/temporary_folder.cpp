/*
 * Creates a uniquely named folder under the system's temporary path, fills it with files on
 * request and deletes it with its owner. Windows tries numbered names, other systems use mkdtemp;
 * both constructors leave the result in path_, on which write() and the destructor work. Trouble
 * in creating or writing is reported as a test failure, not thrown, while errors during removal
 * are ignored.
 */
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include <process.h>
#endif

#include <fstream>
#include <system_error>

namespace testing_support {

#ifdef _WIN32
// Windows has no mkdtemp: a name of the process's own, made or refused whole.
TemporaryFolder::TemporaryFolder() {
    // Shared by all objects in the process, so a later folder does not retry the numbers already
    // used.
    static int made = 0;
    std::error_code error;
    for (int tries = 0; tries < 100 && path_.empty(); ++tries) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() /
            ("ostrum-test-" + std::to_string(::_getpid()) + "-" + std::to_string(made++));
        // False for a folder that already exists, so a leftover one is passed over and the next
        // number tried.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
        }
    }
    if (path_.empty()) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
}
#else
TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrum-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, hence the mutable string.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
    path_ = pattern;
}
#endif

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // A test may have taken the write permission away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::write(const std::string& name, const sim::Bytes& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Stream errors stick, so this one check also catches a failed open or write.
    if (!out.flush()) {
        ADD_FAILURE() << "cannot write " << file;
    }
    return file.string();
}

}  // namespace testing_support
