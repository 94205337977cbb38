// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeptStackThread.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <latch>
#include <vector>

namespace tracinor {
namespace {

// Where a thread's stack is: the page of one of its locals.
uintptr_t StackPage(const volatile char* local) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    return reinterpret_cast<uintptr_t>(local) & ~(page - 1);
}

// Whether a page is in memory.
bool Resident(uintptr_t page) {
    unsigned char state = 0;
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(page), 1, &state), 0);
    return (state & 1) != 0;
}

// A thread runs its body and is joined; the next thread runs on the same stack, whose pages the
// first one used are still there (the C library gives back those of its own stacks when their
// thread ends).
TEST(KeptStackThread, AJoinedThreadsStackIsKeptWholeForTheNext) {
    uintptr_t first = 0;
    KeptStackThread one([&] {
        volatile char local[16 * 1024] = {};
        local[0] = 1;
        first = StackPage(&local[sizeof local - 1]);
    });
    EXPECT_TRUE(one.joinable());
    one.join();
    EXPECT_FALSE(one.joinable());
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(Resident(first));

    uintptr_t second = 0;
    KeptStackThread two([&] {
        volatile char local[16 * 1024] = {};
        local[0] = 1;
        second = StackPage(&local[sizeof local - 1]);
    });
    two.join();
    EXPECT_EQ(second, first);
}

// Threads that run at once have stacks of their own, as far apart as their size; a moved
// thread is joined through its new owner.
TEST(KeptStackThread, ThreadsAtOnceHaveStacksOfTheirOwn) {
    constexpr int kThreads = 4;
    std::latch started(kThreads);
    std::vector<uintptr_t> pages(kThreads);
    std::vector<KeptStackThread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            volatile char local = 0;
            pages[static_cast<size_t>(i)] = StackPage(&local);
            started.arrive_and_wait(); // all alive together
        });
    }
    KeptStackThread moved = std::move(threads.back());
    threads.pop_back();
    moved.join();
    for (KeptStackThread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        for (int j = i + 1; j < kThreads; ++j) {
            const uintptr_t a = pages[static_cast<size_t>(i)];
            const uintptr_t b = pages[static_cast<size_t>(j)];
            EXPECT_GE(a > b ? a - b : b - a, KeptStackThread::kStackBytes / 2);
        }
}

} // namespace
} // namespace tracinor
