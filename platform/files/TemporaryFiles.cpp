// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/TemporaryFiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tracinor {

// Each entry is a name of its own allocation (strdup's), swapped in and out atomically; null
// when free, the reservation mark while its file is being created.
struct TemporaryFileEntry {
    std::atomic<char*> path{nullptr};
    std::atomic<bool> folder{false}; // a folder, removed with the files in it; set while reserved
};

namespace {

struct Block {
    std::array<TemporaryFileEntry, 256> entries;
    std::atomic<Block*> next{nullptr};
};

// The handler reads these; an atomic that took a lock could deadlock it against the thread it
// interrupted.
static_assert(std::atomic<char*>::is_always_lock_free);
static_assert(std::atomic<Block*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

Block gFirst;
std::atomic<bool> gEnding{false}; // a handler has begun
std::atomic<int> gCreating{0};    // listed names being made or renamed: files, folders
std::atomic<pid_t> gHelper{0};    // a helper process writing into a listed folder
static_assert(std::atomic<pid_t>::is_always_lock_free);

// The changes of listed names that this thread has under way (0 or 1), so that a fault on this
// thread in the middle of one does not wait for itself; whether this thread runs the clean-up.
thread_local int tChanging = 0;
thread_local bool tHandling = false;

// The signals whose handler removes the temporary files: those that end a process on request,
// and those that end it on a fault, in the program or in a library.
constexpr int kRequestSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

char gReservedMark[1];
char* const kReserved = gReservedMark;

// Takes a free entry, adding a block when every entry is taken; null when out of memory.
TemporaryFileEntry* ReserveEntry() {
    for (Block* block = &gFirst;;) {
        for (TemporaryFileEntry& entry : block->entries) {
            char* expected = nullptr;
            if (entry.path.compare_exchange_strong(expected, kReserved)) return &entry;
        }
        Block* next = block->next.load();
        if (!next) {
            Block* fresh = new (std::nothrow) Block;
            if (!fresh) return nullptr;
            if (block->next.compare_exchange_strong(next, fresh))
                next = fresh;
            else
                delete fresh; // another thread added one: `next` is that block
        }
        block = next;
    }
}

// Removes a listed folder with the files in it, with system calls alone: the helper's
// temporary files, which it names itself.
void RemoveFolder(const char* path) {
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            const long got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
            if (got <= 0) break;
            for (long at = 0; at < got;) {
                // The kernel's records, which the C library's dirent64 lays out alike.
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                const char* name = entry->d_name;
                if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
                    ::unlinkat(folder, name, 0);
                at += entry->d_reclen;
            }
        }
        ::close(folder);
    }
    ::rmdir(path);
}

// Ends the process by `signal`, by its default action.
void EndBy(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    // A signal is blocked while its handler runs: it ends the process once the handler returns.
    // A fault raised by the program's own code comes again when the handler returns, where it
    // was, and ends the process as well.
    ::raise(signal);
}

// Removes every listed name, once, for the process that ends: the first caller does, a later
// one (another thread's fault meanwhile) lets go of its change under way and waits for that end.
void RemoveListed() {
    if (gEnding.exchange(true)) {
        gCreating.fetch_sub(tChanging);
        tChanging = 0;
        for (;;)
            ::pause();
    }
    tHandling = true;
    while (gCreating.load() > tChanging) {
    }
    // The helper ends first, so that it makes no file in its folder once the folder is emptied.
    if (const pid_t helper = gHelper.load(); helper > 0) {
        ::kill(helper, SIGKILL);
        while (::waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    for (const Block* block = &gFirst; block; block = block->next.load())
        for (const TemporaryFileEntry& entry : block->entries)
            if (const char* path = entry.path.load(); path && path != kReserved) {
                if (entry.folder.load())
                    RemoveFolder(path);
                else
                    ::unlink(path);
            }
}

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
    const int saved = errno;
    if (!tHandling) RemoveListed(); // else a fault in the clean-up itself
    errno = saved;
    EndBy(signal);
}

// Lists a name made in `listed` by `make` (which returns false when it failed); the entry
// reserved beforehand. When a signal's handler is already removing the files, waits for the
// process to end.
template <typename Make> bool MakeListed(TemporaryFileEntry* entry, char* listed, Make make) {
    bool made = false;
    {
        const ListedNamesChanging changing;
        made = make();
        entry->path.store(made ? listed : nullptr);
    }
    return made;
}

} // namespace

CreatedTemporaryFile CreateTemporaryFile(const std::string& folder) {
    CreatedTemporaryFile created;
    // The name is made in the list's own allocation, and the entry taken, so that nothing is
    // allocated between the creation and the listing; the caller's copy too, so that nothing
    // that could fail is left once the file is there.
    created.path = folder + "/.tracinor-XXXXXX";
    char* listed = ::strdup(created.path.c_str());
    TemporaryFileEntry* entry = listed ? ReserveEntry() : nullptr;
    if (!entry) {
        std::free(listed);
        created.error = ENOMEM;
        return created;
    }
    // The kind of the entry is set while it is reserved, which the handler passes over.
    entry->folder.store(false);
    // The file is in the list from its creation on: the signals that remove the temporary files
    // wait until it is, on this thread by being blocked, on another by waiting for the changes
    // under way.
    int fd = -1;
    int error = 0;
    MakeListed(entry, listed, [&] {
        fd = ::mkostemp(listed, O_CLOEXEC);
        error = errno;
        return fd >= 0;
    });
    if (fd < 0) {
        std::free(listed);
        created.path.clear();
        created.error = error;
        return created;
    }
    created.fd = fd;
    std::memcpy(created.path.data(), listed, created.path.size());
    created.entry = entry;
    return created;
}

void UnlistTemporaryFile(TemporaryFileEntry*& entry) {
    if (!entry) return;
    char* path = entry->path.exchange(nullptr);
    entry = nullptr;
    // The handler that has begun may be reading the name: the process ends anyway.
    if (!gEnding.load()) std::free(path);
}

CreatedTemporaryFolder CreateTemporaryFolder(const std::string& parent) {
    CreatedTemporaryFolder created;
    created.path = parent + "/.tracinor-XXXXXX"; // allocated before the folder is there
    char* listed = ::strdup(created.path.c_str());
    TemporaryFileEntry* entry = listed ? ReserveEntry() : nullptr;
    if (!entry) {
        std::free(listed);
        created.error = ENOMEM;
        return created;
    }
    entry->folder.store(true);
    int error = 0;
    const bool made = MakeListed(entry, listed, [&] {
        const bool done = ::mkdtemp(listed) != nullptr;
        error = errno;
        return done;
    });
    if (!made) {
        std::free(listed);
        created.path.clear();
        created.error = error;
        return created;
    }
    std::memcpy(created.path.data(), listed, created.path.size());
    created.entry = entry;
    return created;
}

void RemoveTemporaryFolder(CreatedTemporaryFolder& folder) {
    if (!folder.entry) return;
    RemoveFolder(folder.path.c_str());
    TemporaryFileEntry* entry = folder.entry;
    char* path = entry->path.exchange(nullptr);
    folder.entry = nullptr;
    if (!gEnding.load()) std::free(path);
}

void ListHelperProcess(pid_t helper) {
    gHelper.store(helper);
}

void UnlistHelperProcess() {
    gHelper.store(0);
}

ListedNamesChanging::ListedNamesChanging() {
    gCreating.fetch_add(1);
    ++tChanging;
    if (gEnding.load()) {
        // A signal's handler is removing the temporary files and ends the process.
        --tChanging;
        gCreating.fetch_sub(1);
        for (;;)
            ::pause();
    }
}

ListedNamesChanging::~ListedNamesChanging() {
    --tChanging;
    gCreating.fetch_sub(1);
}

CleanUpSignalsBlocked::CleanUpSignalsBlocked() {
    sigset_t cleanUp;
    sigemptyset(&cleanUp);
    for (const int signal : kRequestSignals)
        sigaddset(&cleanUp, signal);
    pthread_sigmask(SIG_BLOCK, &cleanUp, &previous_);
}

CleanUpSignalsBlocked::~CleanUpSignalsBlocked() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void RemoveTemporaryFilesOnSignals() {
    auto install = [](int signal) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) return;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryFilesAndEnd;
        // The requests wait while the handler runs on this thread.
        sigemptyset(&action.sa_mask);
        for (const int request : kRequestSignals)
            sigaddset(&action.sa_mask, request);
        action.sa_flags = SA_ONSTACK;
        ::sigaction(signal, &action, nullptr);
    };
    for (const int signal : kRequestSignals)
        install(signal);
    for (const int signal : kFaultSignals)
        install(signal);
}

void RemoveTemporaryFilesAndExit(int status) {
    if (!tHandling) RemoveListed();
    ::_exit(status);
}

void DefaultSignalsInHelper() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kRequestSignals)
        ::sigaction(signal, &action, nullptr);
    for (const int signal : kFaultSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace tracinor
