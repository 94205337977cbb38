// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the HTML and XML document filters share: the output of a document (a file written
// atomically, or memory when the document has no file name), the colour text and the trimming of
// blanks.
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/OutputSink.h"
#include "report_run/ExportFilter.h"
#include "report_run/Types.h"

namespace tracinor {

// "#RRGGBB" in upper-case hexadecimal, system colours resolved to their RGB value.
std::string ColorText(TColor color);

// The text without its leading and trailing blanks and control characters.
std::string TrimBlanks(std::string_view text);

// Every occurrence of `from` in `text` replaced by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

// The base of the HTML and XML filters: the output stream, the font and paper measurements of
// the run. Writing an empty text writes nothing.
class TRpDocumentFilterBase : public TRpExportFilter {
public:
    explicit TRpDocumentFilterBase(std::string fileName);
    ~TRpDocumentFilterBase() override;

    std::string GetDescription() const override;
    std::string GetExtension() const override;
    std::string GetFilterName() const override;
    void Start(int paperWidth, int paperHeight, const TRpFont& font) override;
    void EndPage() override;
    void Finish() override;
    void NewPage() override;

    virtual void OpenStream(const std::string& name);
    virtual void CloseStream();
    virtual void MarkPageDone();
    virtual void PageDoneHook();

    double CharWidth() const { return charWidth_; }   // tenths of a millimetre
    double CharHeight() const { return charHeight_; } // tenths of a millimetre
    double PaperWidth() const { return paperWidth_; }
    double PaperHeight() const { return paperHeight_; }
    int LineCount() const { return lineCount_; }
    bool PageDone() const { return pageDone_; }
    const std::optional<TRpFont>& BaseFont() const { return baseFont_; }
    const std::optional<TRpFont>& ActiveFont() const { return activeFont_; }

protected:
    void WriteText(std::string_view text) {
        if (!text.empty()) stream_.Write(text);
    }
    OutputSink& Stream() { return stream_; }
    const OutputSink& Stream() const { return stream_; }

private:
    OutputSink stream_;
    double charWidth_ = 0, charHeight_ = 0;
    double paperWidth_ = 0, paperHeight_ = 0;
    int lineCount_ = 0;
    bool pageDone_ = false;
    std::optional<TRpFont> baseFont_, activeFont_;
};

} // namespace tracinor
