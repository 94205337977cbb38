// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command run with one system call made to fail, and the files its saves leave.
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WorkbookDates.h"

namespace tracinor::test_support {

// The command with its arguments, its standard error kept apart. A `fault` ("<call> <n>
// <errno>", or "-<signal>" for the last) makes the preloaded shim fail the n-th such call;
// none when empty. The run's cache folder (XDG_CACHE_HOME) is one that cannot be, so that
// fontconfig writes no cache of its own into the user's home, whatever fails.
inline ProgramResult ExportWithFault(const std::string& arguments, const std::string& fault) {
    std::string environment = "XDG_CACHE_HOME=/dev/null/cache ";
    if (!fault.empty())
        environment += "TRACINOR_FAULT='" + fault + "' LD_PRELOAD=" + TRACINOR_FAULT_SHIM +
                       " ASAN_OPTIONS=verify_asan_link_order=0 ";
    return RunProgram(environment + TRACINOR_EXPORT_EXE + " " + arguments, Errors::Apart);
}

// The bytes of a saved file with its creation dates and times masked (searched for, not matched
// with a pattern: the files are large for a pattern in a sanitizer build); a workbook's package
// unpacked first.
inline std::string Masked(std::string bytes) {
    bytes = WithoutWorkbookDates(bytes);
    for (const auto& [open, close] : {std::pair<std::string, std::string>{"/CreationDate (D:", ")"},
                                      {"<Date>", "</Date>"},
                                      {"<Time>", "</Time>"}}) {
        for (size_t at = 0; (at = bytes.find(open, at)) != std::string::npos;) {
            const size_t end = bytes.find(close, at + open.size());
            if (end == std::string::npos) break;
            bytes.replace(at, end - at, "DATE");
            at += 4;
        }
    }
    return bytes;
}

// The files of a folder by name, their dates masked.
inline std::map<std::string, std::string> Contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = Masked(ReadFile(entry.path()));
    return files;
}

} // namespace tracinor::test_support
