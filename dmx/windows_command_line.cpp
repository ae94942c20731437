#include "dmx/windows_command_line.h"

namespace dmx {

namespace {

bool needsQuotes(const std::wstring& argument) {
    return argument.empty() || argument.find_first_of(L" \t\n\v\"") != std::wstring::npos;
}

// Backslashes are plain characters except before a quote, where each pair
// stands for one backslash and an odd one escapes the quote.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!needsQuotes(argument)) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    // The closing quote must not be escaped by trailing backslashes.
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace

std::wstring windowsCommandLine(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        if (!line.empty()) {
            line += L' ';
        }
        appendQuoted(line, argument);
    }
    return line;
}

}  // namespace dmx
