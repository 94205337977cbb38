// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A filter that records every call of a run with its arguments, then passes it on to the filter
// it derives from: by default the base class, which writes nothing; a real filter class to keep
// what the run sent it beside its file.
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FilterCalls.h"

namespace tracinor::test_support {

template <class Base = TRpExportFilter>
class RecordingFilter : public FilterCallHook<RecordingFilter<Base>, Base> {
    using Hook = FilterCallHook<RecordingFilter<Base>, Base>;

public:
    RecordingFilter() : Hook(std::string()) {}
    using Hook::Hook;

    // The answer to GetStreaming when set, else the base's.
    std::optional<bool> streaming;
    // Every call in the order the run made it.
    std::vector<FilterCall> calls;

    bool GetStreaming() const override { return streaming ? *streaming : Base::GetStreaming(); }

    // The calls of one kind, in their order.
    std::vector<FilterCall> Calls(FilterCallKind kind) const {
        std::vector<FilterCall> found;
        for (const FilterCall& call : calls)
            if (call.Kind == kind) found.push_back(call);
        return found;
    }
    // The text of every TextOut, in order, empty ones included.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const FilterCall& call : calls)
            if (call.Kind == FilterCallKind::TextOut) texts.push_back(call.Text);
        return texts;
    }

private:
    friend Hook;
    void Observe(const FilterCall& call) { calls.push_back(call); }
};

} // namespace tracinor::test_support
