// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/TemporaryFiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace tracinor {

// Each entry is a name of its own allocation (strdup's), swapped in and out atomically; null
// when free, the reservation mark while its file is being created.
struct TemporaryFileEntry {
    std::atomic<char*> path{nullptr};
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
std::atomic<int> gCreating{0};    // files being created, not yet listed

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

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
    const int saved = errno;
    gEnding.store(true);
    while (gCreating.load() > 0) {
    }
    for (const Block* block = &gFirst; block; block = block->next.load())
        for (const TemporaryFileEntry& entry : block->entries)
            if (const char* path = entry.path.load(); path && path != kReserved) ::unlink(path);
    errno = saved;
    // The signal is blocked while its handler runs: it ends the process once the handler
    // returns, by its default action.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

} // namespace

CreatedTemporaryFile CreateTemporaryFile(const std::string& folder) {
    CreatedTemporaryFile created;
    // The name is made in the list's own allocation, and the entry taken, so that nothing is
    // allocated between the creation and the listing.
    char* listed = ::strdup((folder + "/.tracinor-XXXXXX").c_str());
    TemporaryFileEntry* entry = listed ? ReserveEntry() : nullptr;
    if (!entry) {
        std::free(listed);
        created.error = ENOMEM;
        return created;
    }
    // The file is in the list from its creation on: the signals that remove the temporary files
    // wait until it is, on this thread by being blocked, on another by waiting for the creations
    // under way.
    int fd = -1;
    int error = 0;
    {
        const CleanUpSignalsBlocked blocked;
        gCreating.fetch_add(1);
        if (gEnding.load()) {
            // A signal's handler is removing the temporary files and ends the process.
            gCreating.fetch_sub(1);
            for (;;)
                ::pause();
        }
        fd = ::mkostemp(listed, O_CLOEXEC);
        error = errno;
        entry->path.store(fd >= 0 ? listed : nullptr);
        gCreating.fetch_sub(1);
    }
    if (fd < 0) {
        std::free(listed);
        created.error = error;
        return created;
    }
    created.fd = fd;
    created.path.assign(listed);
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

CleanUpSignalsBlocked::CleanUpSignalsBlocked() {
    sigset_t cleanUp;
    sigemptyset(&cleanUp);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&cleanUp, signal);
    pthread_sigmask(SIG_BLOCK, &cleanUp, &previous_);
}

CleanUpSignalsBlocked::~CleanUpSignalsBlocked() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void RemoveTemporaryFilesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryFilesAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace tracinor
