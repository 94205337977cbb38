// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clean-up on signals: the list of the temporary files that the open output files and the
// batches hold, and the handler of SIGINT, SIGTERM and SIGHUP that removes them before the
// process ends by the signal.
//
// The handler only reads the list, through atomics that are lock-free (checked at compile
// time), and calls nothing but unlink, sigaction and raise. Files are created and let go on any
// thread while the handler may run on another: once the handler has begun, a name let go is no
// longer freed, the handler waits for the creations under way to be listed, and no new file is
// created. The programs run the handler on their main thread: the threads they start block the
// signals (CleanUpSignalsBlocked).
//
// The list has no fixed limit: it is a chain of blocks of 256 entries, a block added when a file
// is created and every entry is taken (never in the handler), and kept for the process's life,
// so that it holds as many names as the process ever had at once (a save of the window: a
// document and its picture; `--all`: the 30 files of its batch). Each file's entry is taken
// before the file is created, so that every file created is listed.
#include <csignal>
#include <string>

namespace tracinor {

// While it lives, the calling thread takes none of the signals that remove the temporary files
// (SIGINT, SIGTERM, SIGHUP): they wait, or reach a thread that takes them. A thread started
// meanwhile inherits the block.
class CleanUpSignalsBlocked {
public:
    CleanUpSignalsBlocked();
    ~CleanUpSignalsBlocked();
    CleanUpSignalsBlocked(const CleanUpSignalsBlocked&) = delete;
    CleanUpSignalsBlocked& operator=(const CleanUpSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

// Installs the handlers of SIGINT, SIGTERM and SIGHUP that remove every listed temporary file
// and then end the process by the signal's default action. A signal the process ignores stays
// ignored. Safe to call more than once.
void RemoveTemporaryFilesOnSignals();

// The list's side of the output file and the batch (platform/files/OutputFile.cpp,
// platform/files/OutputBatch.cpp).
struct TemporaryFileEntry; // a listed name

struct CreatedTemporaryFile {
    int fd = -1;   // open for writing; -1 when the file could not be created
    int error = 0; // then why (an errno value)
    std::string path;
    TemporaryFileEntry* entry = nullptr; // its name in the list
};

// Creates "<folder>/.tracinor-XXXXXX" (mode 0600, closed on exec), listed from its creation on.
// When a signal's handler is already removing the files, waits for the process to end.
CreatedTemporaryFile CreateTemporaryFile(const std::string& folder);

// Takes a name off the list; the file itself is the caller's to remove. Sets `entry` to null;
// nothing for a null entry.
void UnlistTemporaryFile(TemporaryFileEntry*& entry);

} // namespace tracinor
