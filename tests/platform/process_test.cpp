// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up both programs make first: closed standard descriptors opened on /dev/null, so
// that no file of a save takes their numbers, and a file-size limit reported as a failed write
// rather than ending the process.
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tracinor {
namespace {

// Whether the descriptor is open on /dev/null.
bool OnDevNull(int fd) {
    struct stat open, null;
    return ::fstat(fd, &open) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(open.st_mode) &&
           open.st_rdev == null.st_rdev;
}

TEST(PrepareProcess, ClosedStandardDescriptorsOpenOnDevNullAndTheFileSizeSignalIsIgnored) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each set of closed descriptors in a child of its own; the exit status tells what failed.
    for (const int closed : {0b001, 0b010, 0b100, 0b101, 0b111}) {
        SCOPED_TRACE(closed);
        EXPECT_EXIT(
            {
                for (int fd = 0; fd <= 2; ++fd)
                    if (closed & (1 << fd)) ::close(fd);
                PrepareProcess();
                for (int fd = 0; fd <= 2; ++fd) {
                    const bool wasClosed = closed & (1 << fd);
                    if (wasClosed && !OnDevNull(fd)) std::_Exit(10 + fd);
                    if (ClosedAtStart(fd) != wasClosed) std::_Exit(40 + fd);
                }
                // The next file opened takes a number above them.
                const int next = ::open("/dev/null", O_RDONLY);
                if (next <= 2) std::_Exit(20);
                struct sigaction action {};
                ::sigaction(SIGXFSZ, nullptr, &action);
                std::_Exit(action.sa_handler == SIG_IGN ? 0 : 30);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace tracinor
