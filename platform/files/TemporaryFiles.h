// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clean-up on signals: the list of the temporary files that the open output files and the
// batches hold (and the folders of a helper process, the workbook's), and the handler that
// removes them before the process ends by the signal: the requests to end (SIGINT, SIGTERM,
// SIGHUP) and the faults (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL), in the program or a library.
//
// The handler only reads the list, through atomics that are lock-free (checked at compile
// time), and calls nothing but system calls (unlink, rmdir, the reading of a folder, kill,
// waitpid, sigaction, raise). Files are created, renamed and let go on any thread while the
// handler may run on another: once the handler has begun, a name let go is no longer freed, the
// handler waits for the changes of listed names under way (ListedNamesChanging), and no name is
// made or renamed again, so that nothing it removed comes back. The programs run the requests'
// handler on their main thread: the threads they start block those signals
// (CleanUpSignalsBlocked); a fault runs it on the thread where it happened.
//
// The list has no fixed limit: it is a chain of blocks of 256 entries, a block added when a file
// is created and every entry is taken (never in the handler), and kept for the process's life,
// so that it holds as many names as the process ever had at once (a save of the window: a
// document and its picture; `--all`: the 30 files of its batch). Each file's entry is taken
// before the file is created, so that every file created is listed.
#include <csignal>
#include <string>

#include <sys/types.h>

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

// While it lives, the calling thread may make or rename a listed name (a temporary file
// created, a file put back under its temporary name): a signal's handler that begins meanwhile
// waits for it to end, and once a handler has begun it waits for the process to end. The
// requests to end are blocked on the thread meanwhile.
class ListedNamesChanging {
public:
    ListedNamesChanging();
    ~ListedNamesChanging();
    ListedNamesChanging(const ListedNamesChanging&) = delete;
    ListedNamesChanging& operator=(const ListedNamesChanging&) = delete;

private:
    CleanUpSignalsBlocked blocked_;
};

// Installs the handlers of the requests and faults that remove every listed temporary file and
// then end the process by the signal's default action. A signal the process ignores, or handles
// otherwise, stays so. Safe to call more than once.
void RemoveTemporaryFilesOnSignals();

// Removes every listed temporary file as the handler does, then ends the process at once with
// `status`: for a program that cannot go on (the C++ runtime's terminate).
[[noreturn]] void RemoveTemporaryFilesAndExit(int status);

// In a helper process just forked: every signal the handler takes back to its default action,
// so that the helper never removes its parent's files.
void DefaultSignalsInHelper();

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

// A private folder "<parent>/.tracinor-XXXXXX" (mode 0700), listed from its creation on: the
// handler removes it with the files in it.
struct CreatedTemporaryFolder {
    int error = 0; // why it could not be made (an errno value)
    std::string path;
    TemporaryFileEntry* entry = nullptr;
};
CreatedTemporaryFolder CreateTemporaryFolder(const std::string& parent);
// Removes the folder with the files in it and takes it off the list; nothing once removed.
void RemoveTemporaryFolder(CreatedTemporaryFolder& folder);

// The helper process that writes into a listed folder, one at a time: the handler kills it and
// waits for its end before it removes the folder. Unlisted before it is reaped.
void ListHelperProcess(pid_t helper);
void UnlistHelperProcess();

} // namespace tracinor
