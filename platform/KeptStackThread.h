// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thread that runs on a stack the program maps and keeps, for the threads a run of many
// saves starts and ends. When a thread on a stack of the C library's own ends, the library
// gives the stack's used pages back to the system; in a process of several threads that flushes
// them from the TLBs of every processor the other threads run on, an interrupt on each. A stack
// the program provides is left as it is: once its thread is joined, the next thread takes it.
// The stacks are the process's to its end.
#include <functional>

#include <pthread.h>

namespace tracinor {

class KeptStackThread {
public:
    KeptStackThread() = default;
    // Starts `body` on a kept stack; raises std::system_error, as std::thread does, when no
    // stack or thread can be had.
    explicit KeptStackThread(std::function<void()> body);
    KeptStackThread(KeptStackThread&& other) noexcept;
    KeptStackThread& operator=(KeptStackThread&& other) noexcept;
    KeptStackThread(const KeptStackThread&) = delete;
    KeptStackThread& operator=(const KeptStackThread&) = delete;
    // A thread neither joined nor ended ends the process, as with std::thread.
    ~KeptStackThread();

    bool joinable() const { return stack_ != nullptr; }
    void join();

    // The size of each stack, as the threads of the C library get by default here.
    static constexpr size_t kStackBytes = size_t{2} << 20;

private:
    pthread_t thread_{};
    void* stack_ = nullptr; // the mapping, guard page first; null once joined
};

} // namespace tracinor
