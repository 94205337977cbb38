// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What both programs do first, before anything opens a file: a process whose standard
// descriptors are closed gets them on /dev/null, so that no file of ours (a save's temporary
// file) takes descriptor 0, 1 or 2 and receives what a library writes on standard error; a
// file-size limit (ulimit -f) makes a write fail with EFBIG, reported as "File too large",
// rather than end the process by SIGXFSZ with its temporary file left; and the clean-up of the
// temporary files on SIGINT, SIGTERM and SIGHUP is installed (TemporaryFiles.h).
namespace tracinor {

// Called first by each program's main. A standard descriptor that cannot be opened on
// /dev/null ends the process with status 1, since no save could then be trusted.
void PrepareProcess();

// Whether PrepareProcess found the standard descriptor (0, 1 or 2) closed: a program that
// writes on it fails as it would have, with EBADF, though it is open on /dev/null.
bool ClosedAtStart(int fd);

} // namespace tracinor
