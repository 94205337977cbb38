// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command run with one system call made to fail, and the files its saves leave.
#include <filesystem>
#include <string>

#include "tests/support/Programs.h"
#include "tests/support/SavedFiles.h"
#include "tests/support/TestFiles.h"

namespace tracinor::test_support {

// The command with its arguments, its standard error kept apart. A `fault` ("<call> <n>
// <errno>", or "-<signal>" for the last) makes the preloaded shim fail the n-th such call;
// none when empty. The run's cache folder (XDG_CACHE_HOME) is one that cannot be, so that
// fontconfig writes no cache of its own into the user's home, whatever fails. The sanitizers
// leave the faults to the program's own handler.
inline ProgramResult ExportWithFault(const std::string& arguments, const std::string& fault) {
    std::string environment = "XDG_CACHE_HOME=/dev/null/cache ";
    if (!fault.empty())
        environment += "TRACINOR_FAULT='" + fault + "' LD_PRELOAD=" + TRACINOR_FAULT_SHIM +
                       " ASAN_OPTIONS=verify_asan_link_order=0:handle_segv=0:handle_sigbus=0:"
                       "handle_sigfpe=0 ";
    return RunProgram(environment + TRACINOR_EXPORT_EXE + " " + arguments, Errors::Apart);
}

} // namespace tracinor::test_support
