// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Process.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/FileHelpers.h"
#include "platform/files/TemporaryFiles.h"

namespace tracinor {

namespace {

bool gClosedAtStart[3];

} // namespace

void PrepareProcess() {
    // open gives the lowest free descriptor: each closed one is taken in order.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        gClosedAtStart[fd] = true;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != fd) ::_exit(1);
    }
    ::signal(SIGXFSZ, SIG_IGN);
    file_helpers::ProcessUmask(); // read once, before any thread could create a file meanwhile
    RemoveTemporaryFilesOnSignals();
}

bool ClosedAtStart(int fd) {
    return fd >= STDIN_FILENO && fd <= STDERR_FILENO && gClosedAtStart[fd];
}

} // namespace tracinor
