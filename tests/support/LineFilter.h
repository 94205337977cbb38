#pragma once
// A filter for the save tests of the run and the window: every text line of a run goes to its
// file, through the atomic output file as the real filters write; it fails at the n-th line
// when asked to.
#include <memory>
#include <string>

#include "platform/Errors.h"
#include "platform/OutputFile.h"
#include "report_run/ExportFilter.h"

namespace tracinor {

class LineFilter : public TRpExportFilter {
public:
    explicit LineFilter(const std::string& file, int failAt = -1)
        : TRpExportFilter(file), failAt_(failAt) {}
    void Start(int w, int h, const TRpFont& font) override {
        out_ = std::make_unique<OutputFile>(FileName());
        TRpExportFilter::Start(w, h, font);
    }
    void TextOut(double, double, const TRpFont&, TColor, TAlignment,
                 const std::string& text) override {
        if (++lines_ == failAt_) throw FileError("Write error: the disk is full");
        out_->Write(text + "\r\n");
    }
    void Finish() override {
        out_->Commit();
        TRpExportFilter::Finish();
    }

private:
    std::unique_ptr<OutputFile> out_;
    int failAt_;
    int lines_ = 0;
};

} // namespace tracinor
