// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A filter for the save tests of the run and the window: every text line of a run goes to its
// file, through the atomic output file as the real filters write; it fails at the n-th line
// when asked to, or at the call a test chooses (FailingFilter).
#include <memory>
#include <string>

#include "platform/Errors.h"
#include "platform/files/OutputFile.h"
#include "tests/support/FailingFilter.h"

namespace tracinor {

class LineFilter : public test_support::FailingFilter<> {
public:
    explicit LineFilter(const std::string& file, int failAt = -1) : FailingFilter(file) {
        if (failAt > 0)
            FailAt(test_support::FilterCallKind::TextOut, failAt,
                   FileError("Write error: the disk is full"));
    }
    void Start(int w, int h, const TRpFont& font) override {
        out_ = std::make_unique<OutputFile>(FileName());
        FailingFilter::Start(w, h, font);
    }
    void TextOut(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                 const std::string& text) override {
        FailingFilter::TextOut(x, y, font, backColor, alignment, text);
        out_->Write(text + "\r\n");
    }
    void Finish() override {
        out_->Commit();
        FailingFilter::Finish();
    }

private:
    std::unique_ptr<OutputFile> out_;
};

} // namespace tracinor
