// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PDF document filter: one report run becomes one PDF 1.3 file. The page tree, which lists
// every page, comes before the pages, so the document is written at Finish, in one pass. Until
// then the open page is kept as content lines; a finished page of a file's document is kept
// as its two objects in an unnamed temporary file (platform/files/SpoolFile.h), copied into the
// document at Finish, so that the memory stays flat whatever the number of pages. A document
// in memory keeps its pages' lines.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/codecs/Encoders.h"
#include "platform/files/OutputSink.h"
#include "platform/files/SpoolFile.h"
#include "report_run/ExportFilter.h"
#include "report_run/Printer.h"

namespace tracinor {

// The base of the PDF document filter: owns the output stream and a page-done flag.
class TRpPAbstractExportFilter : public TRpExportFilter {
public:
    explicit TRpPAbstractExportFilter(std::string fileName);
    ~TRpPAbstractExportFilter() override;

    std::string GetDescription() const override;
    std::string GetExtension() const override;
    std::string GetFilterName() const override;
    void Start(int paperWidth, int paperHeight, const TRpFont& font) override;
    void EndPage() override;
    void Finish() override;
    void NewPage() override;
    void GraphicOut(double x, double y, const TRpControl& control) override;
    void TextOut(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                 const std::string& text) override;

    // Opens the output: the named file, which replaces an existing file only when the output is
    // closed, or memory for an empty name.
    virtual void OpenStream(const std::string& fileName);
    // Completes the output.
    virtual void CloseStream();
    virtual void MarkPageDone();
    virtual void PageDoneHook();

    bool PageDone() const { return pageDone_; }

protected:
    OutputSink stream_;
    bool pageDone_ = false;
};

// Drawing item kinds.
enum TPDFItemKind : uint8_t {
    IT_INVALID = 0,
    IT_TEXT = 1,
    IT_NEWPAGE = 2,
    IT_SHAPE = 3,
    IT_IMAGE = 4
};

// Shape kinds of a shape item.
enum TPDFShapeKind : uint8_t {
    skRectangle = 0,
    skEllipse = 1,
    skHorLine = 2,
    skVertLine = 3,
    skDiagonal = 4,
    skTopAndBottom = 5,
    skRightAndLeft = 6,
};

struct TPDFRGB {
    uint8_t Red = 0, Green = 0, Blue = 0;
};

// One drawing item, positioned in points from the page's top-left corner.
struct TPDFItemRec {
    uint8_t Kind = IT_INVALID;
    double X = 0;
    double Y = 0;
    std::string FontName;
    std::string Text;
    uint8_t Charset = 0;
    int FontSize = 0;
    bool Bold = false;
    bool Italic = false;
    bool Fill = false;
    double Width = 0;
    double Height = 0;
    double PenWidth = 0;
    double HorzScale = 1;
    double VertScale = 1;
    std::string PictureData;
    std::string PictureFilters;
    uint8_t ShapeKind = skRectangle;
    int PictureWidth = 0;
    int PictureHeight = 0;
    TPDFRGB StrokeColor;
    TPDFRGB FillColor;
};

// One page of the document as content lines (none once the page is in a file's spool).
struct TPDFPage {
    double Width = 0;  // points
    double Height = 0; // points
    std::vector<std::string> TextLines;
    std::vector<std::string> GraphicsLines;
    long TextLength = 0;
    long GraphicsLength = 0;
};

// The local date and time of the document information, with the offset from UTC.
struct TPDFDate {
    std::tm Local{};
    long UtcOffsetSeconds = 0;

    static TPDFDate Now();
    // D:YYYYMMDDHHmmSS followed by the offset as +HH'mm' (or -HH'mm').
    std::string Text() const;
};

// Tags by which a picture control asks the document filter for a drawing of its own.
// The picture drawn at its own size, then scaled to the control's box when placed.
constexpr int kPictureTagOwnSize = 999;
// The picture scaled for the printer's resolution (not stretched).
constexpr int kPictureTagPrinterResolution = 12345;

class TRpPDFDocumentFilter : public TRpPAbstractExportFilter {
public:
    explicit TRpPDFDocumentFilter(std::string fileName);
    ~TRpPDFDocumentFilter() override;

    std::string GetDescription() const override;
    std::string GetExtension() const override;
    std::string GetFilterName() const override;
    bool GetStreaming() const override;

    void Start(int paperWidth, int paperHeight, const TRpFont& font) override;
    void EndPage() override;
    void Finish() override;
    void NewPage() override;
    void GraphicOut(double x, double y, const TRpControl& control) override;
    void TextOut(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                 const std::string& text) override;

    void MarkPageDone() override;

    // Document information, escaped as string operands when written.
    std::string Subject;
    std::string Creator = "Tracinor";
    std::string Title;
    std::string Author;

    // The creation date written into the document information; the current local time when
    // none is set.
    void SetCreationDate(const TPDFDate& date) { creationDate_ = date; }

    // The bytes of a document kept in memory (empty name); empty for a file.
    const std::string& Document() const;

    // Page and document operations.
    void StartPdfPage();
    void EndPdfPage();
    void WriteDocument();

    // The item entry: opens a page when none is open, moves the item below the top margin and
    // writes it.
    void WriteItemEntry(TPDFItemRec& item);
    // Turns one item into content lines of the current page.
    void WriteItem(TPDFItemRec& item);

    // Line appenders of the current page.
    void AppendTextLine(std::string line);
    void AppendGraphicsLine(std::string line);

    // Report fonts: distinct font keys in order of first use; the position is the font number.
    const std::vector<std::string>& ReportFonts() const { return reportFonts_; }
    // The font number of a key, appended when missing (compared without regard to case).
    int FontNumber(const std::string& key);

    const std::vector<TPDFPage>& Pages() const { return pages_; }
    int PageCount() const { return pageCount_; }
    bool PageOpen() const { return pageOpen_; }
    double HorzScale() const { return horzScale_; }
    double VertScale() const { return vertScale_; }
    double TopMargin() const { return topMargin_; }

    // Vertical lift of every item, in points.
    static constexpr int kVerticalLift = 20;

private:
    // The run's printer, or a screen printer when the filter runs without a report.
    const TRpPrinter& RunPrinter() const;
    void ShapeItems(double x, double y, const TRpShape& shape);
    void ImageItem(double x, double y, const TRpImage& image);
    void WriteShape(const TPDFItemRec& item, double pdfY);
    void WriteImage(const TPDFItemRec& item, double pdfY);

    bool firstPage_ = true;
    int pageCount_ = 0;
    bool pageOpen_ = false;
    long graphicsLength_ = 0;
    long textLength_ = 0;
    std::vector<TPDFPage> pages_;
    // A file's finished pages, and where each page's two objects begin in it.
    std::unique_ptr<SpoolFile> spool_;
    struct SpooledPage {
        uint64_t page = 0, contents = 0;
    };
    std::vector<SpooledPage> spooled_;
    std::vector<std::string> reportFonts_;
    double pageWidth_ = 0;
    double pageHeight_ = 0;
    double topMargin_ = 0;
    int verticalLift_ = kVerticalLift;
    // Points per page pixel, set at every page start; kept per filter object.
    double horzScale_ = 0.75;
    double vertScale_ = 0.75;
    std::optional<TPDFDate> creationDate_;
    TRpPrinter screenPrinter_;
};

// The registration component of the PDF filter: keeps TRpPDFDocumentFilter in the filter list
// while it exists. The templates hold none; a save creates its filter from its file type.
class TRpPDFFilter : public TRpExportFilterComponent {
public:
    explicit TRpPDFFilter(std::string name = "RpPDFFilter1");
    // A setting of the component that nothing reads: the document filter always compresses
    // picture data.
    bool CompressionOn = false;
};

// Colour as content text: the three components ÷ 255, two decimals, full stop, one blank apart.
std::string PdfColorText(TColor color);
std::string PdfColorText(TPDFRGB rgb);
// Text of a string operand: "\" doubled, "(" and ")" escaped, carriage return and line feed
// as "\r" and "\n".
std::string PdfEscape(const std::string& text);
// The font key of a report font: face, style letters, charset, base-font name, tab-separated.
std::string PdfFontKey(const TRpFont& font);

} // namespace tracinor
