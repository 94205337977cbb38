// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A filter whose run fails at a chosen call: the call raises the chosen error before it reaches
// the filter it derives from (the base class, or a real filter whose failed save is tested), and
// every other call passes on to that filter.
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "tests/support/FilterCalls.h"

namespace tracinor::test_support {

template <class Base = TRpExportFilter>
class FailingFilter : public FilterCallHook<FailingFilter<Base>, Base> {
    using Hook = FilterCallHook<FailingFilter<Base>, Base>;

public:
    FailingFilter() : Hook(std::string()) {}
    using Hook::Hook;

    // Raises `error` at the `ordinal`-th call of `kind`, counted from 1.
    template <class Error> void FailAt(FilterCallKind kind, int ordinal, const Error& error) {
        FailWhen(
            [kind, ordinal, seen = 0](const FilterCall& call) mutable {
                return call.Kind == kind && ++seen == ordinal;
            },
            error);
    }
    // Raises `error` at every call `when` holds for; in place of any failure set before.
    template <class Error>
    void FailWhen(std::function<bool(const FilterCall&)> when, const Error& error) {
        when_ = std::move(when);
        error_ = std::make_exception_ptr(error);
    }

private:
    friend Hook;
    void Observe(const FilterCall& call) {
        if (when_ && when_(call)) std::rethrow_exception(error_);
    }
    std::function<bool(const FilterCall&)> when_;
    std::exception_ptr error_;
};

} // namespace tracinor::test_support
