// The hand-over to the virtual twin on Windows, which cannot replace a
// process: the twin is started with the same arguments (taken wide from the
// process's own command line, and quoted again), waited for, and its exit
// status becomes this process's.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dmx/virtual_handover.h"
#include "dmx/windows_command_line.h"

namespace dmx {

namespace {

namespace fs = std::filesystem;

constexpr DWORD kModuleNameUnits = 32768;  // the longest path Windows takes

// This process's arguments as it was given them, the program's name first.
std::vector<std::wstring> ownArguments() {
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    if (list == nullptr) {
        return arguments;
    }
    arguments.assign(list, list + count);
    LocalFree(list);
    return arguments;
}

fs::path ownFolder() {
    std::wstring name(kModuleNameUnits, L'\0');
    const DWORD units = GetModuleFileNameW(nullptr, name.data(), kModuleNameUnits);
    name.resize(units);
    return fs::path(name).parent_path();
}

// The twin installed beside this program, else whatever the search path finds.
std::wstring twinProgram(const char* program) {
    const std::wstring name = fs::path(program).wstring() + L".exe";
    std::error_code error;
    const fs::path beside = ownFolder() / name;
    return fs::exists(beside, error) ? beside.wstring() : name;
}

bool startAndWait(const std::wstring& program, std::vector<std::wstring> arguments,
                  DWORD& exitStatus) {
    arguments.at(0) = program;
    std::wstring line = windowsCommandLine(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const bool onPath = program.find_first_of(L"\\/") == std::wstring::npos;
    if (!CreateProcessW(onPath ? nullptr : program.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitStatus);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

void handOverTo(const char* program, const char* caller, char** /*argv, narrow*/) {
    std::vector<std::wstring> arguments = ownArguments();
    if (arguments.empty()) {
        arguments.emplace_back();
    }
    DWORD exitStatus = 0;
    if (startAndWait(twinProgram(program), std::move(arguments), exitStatus)) {
        std::fflush(stdout);
        std::exit(static_cast<int>(exitStatus));
    }
    const std::string reason = std::system_category().message(static_cast<int>(GetLastError()));
    std::fprintf(stderr, "%s: cannot start %s: %s\n", caller, program, reason.c_str());
}

}  // namespace dmx
