// SPDX-License-Identifier: GPL-3.0-or-later
// The window program started from a shell, as a user starts it: what it says when the text of one
// of its options cannot be written, and when there is no display to open its window on.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Programs.h"

namespace {

using tracinor::test_support::Errors;
using tracinor::test_support::ProgramResult;
using tracinor::test_support::RunProgram;

TEST(WindowProgram, AnOptionsTextThatCannotBeWrittenIsSaidWhy) {
    for (const std::string option : {"--version", "--help"}) {
        SCOPED_TRACE(option);
        const ProgramResult r =
            RunProgram("'" TRACINOR_WINDOW_EXE "' " + option + " >/dev/full", Errors::Apart);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors,
                  "tracinor: Cannot write the standard output. No space left on device\n");
    }
}

// Without a display, nor XDG_RUNTIME_DIR, where Qt tries Wayland first as in a Wayland session:
// the program's one line, and nothing of the libraries Qt tried.
TEST(WindowProgram, WithoutADisplayNorRuntimeFolderOnlyItsOwnLineIsSaid) {
    for (const std::string session :
         {"XDG_SESSION_TYPE=wayland", "QT_QPA_PLATFORM='wayland;xcb'", "XDG_SESSION_TYPE=x11"}) {
        SCOPED_TRACE(session);
        const ProgramResult r =
            RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR " +
                           session + " '" TRACINOR_WINDOW_EXE "' </dev/null",
                       Errors::Apart);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "tracinor: no display to open the window on: DISPLAY is not set\n");
        EXPECT_EQ(r.output, "");
    }
}

} // namespace
