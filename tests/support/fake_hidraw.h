#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dmx/interface_access.h"

namespace testing_support {

// A scratch copy of the two places the kernel lists hidraw nodes.
class FakeHidraw {
public:
    FakeHidraw()
        : root_(std::filesystem::temp_directory_path() /
                ("ostrum-hidraw-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(locations().sysClassHidraw);
        std::filesystem::create_directories(locations().devices);
    }
    ~FakeHidraw() { std::filesystem::remove_all(root_); }

    dmx::HidrawLocations locations() const { return {root_ / "sys", root_ / "dev"}; }

    // A node listed by the kernel; its device file exists (so may be opened)
    // only when `openable`.
    void addNode(const std::string& name, const std::string& hidId, bool openable) {
        const std::filesystem::path device = locations().sysClassHidraw / name / "device";
        std::filesystem::create_directories(device);
        std::ofstream(device / "uevent")
            << "DRIVER=hid-generic\nHID_ID=" << hidId << "\nHID_NAME=Some device\n";
        if (openable) {
            std::ofstream(locations().devices / name);
        }
    }

private:
    std::filesystem::path root_;
};

}  // namespace testing_support
