// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeptStackThread.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace tracinor {
namespace {

// Stacks whose threads were joined, ready for the next thread.
std::mutex gStacksMutex;
std::vector<void*>& SpareStacks() {
    static std::vector<void*> spares;
    return spares;
}

size_t GuardBytes() {
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// A spare stack, else a new mapping: the guard page below the stack, then the stack, whose
// pages come as it grows.
void* TakeStack() {
    {
        std::lock_guard<std::mutex> lock(gStacksMutex);
        std::vector<void*>& spares = SpareStacks();
        if (!spares.empty()) {
            void* stack = spares.back();
            spares.pop_back();
            return stack;
        }
    }
    const size_t bytes = GuardBytes() + KeptStackThread::kStackBytes;
    void* stack = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    if (stack == MAP_FAILED)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    if (::mprotect(stack, GuardBytes(), PROT_NONE) != 0) {
        const int error = errno;
        ::munmap(stack, bytes); // no thread has run on it
        throw std::system_error(error, std::generic_category());
    }
    return stack;
}

void KeepStack(void* stack) {
    std::lock_guard<std::mutex> lock(gStacksMutex);
    try {
        SpareStacks().push_back(stack);
    } catch (const std::bad_alloc&) {
        // Not kept: the next thread maps one of its own.
    }
}

extern "C" void* RunBody(void* body) noexcept {
    const std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(body));
    (*run)();
    return nullptr;
}

} // namespace

KeptStackThread::KeptStackThread(std::function<void()> body) {
    auto run = std::make_unique<std::function<void()>>(std::move(body));
    void* stack = TakeStack();
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        error = pthread_attr_setstack(&attributes, static_cast<char*>(stack) + GuardBytes(),
                                      kStackBytes);
        if (error == 0) error = pthread_create(&thread_, &attributes, RunBody, run.get());
        pthread_attr_destroy(&attributes);
    }
    if (error != 0) {
        KeepStack(stack);
        throw std::system_error(error, std::generic_category());
    }
    run.release(); // the thread's own now
    stack_ = stack;
}

KeptStackThread::KeptStackThread(KeptStackThread&& other) noexcept
    : thread_(other.thread_), stack_(std::exchange(other.stack_, nullptr)) {}

KeptStackThread& KeptStackThread::operator=(KeptStackThread&& other) noexcept {
    if (joinable()) std::terminate();
    thread_ = other.thread_;
    stack_ = std::exchange(other.stack_, nullptr);
    return *this;
}

KeptStackThread::~KeptStackThread() {
    if (joinable()) std::terminate();
}

void KeptStackThread::join() {
    if (!joinable()) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    const int error = pthread_join(thread_, nullptr);
    if (error != 0) throw std::system_error(error, std::generic_category());
    // The thread has left its stack: the system clears its id only once it has ended.
    KeepStack(std::exchange(stack_, nullptr));
}

} // namespace tracinor
