// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The C library locale of the process, set for a scope, as the window's toolkit sets it from
// the user's environment.
#include <clocale>
#include <string>

namespace tracinor::test_support {

class ProcessLocale {
public:
    explicit ProcessLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        set_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    bool Set() const { return set_; }

private:
    std::string previous_;
    bool set_ = false;
};

} // namespace tracinor::test_support
