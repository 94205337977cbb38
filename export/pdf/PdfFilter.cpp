// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/pdf/PdfFilter.h"

#include <cstdio>

#include "export/pdf/PdfFonts.h"
#include "export/pdf/PdfObjectWriter.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"
#include "report_run/Report.h"

namespace tracinor {
namespace {

// Turns the content lines gathered for each page of a report run into a PDF, in a file or in
// memory. Start opens the output and, for a named file, a spool; StartPdfPage opens a page, the
// appenders add lines and count their bytes, and EndPdfPage completes it. Finish has WriteDocument
// number the objects, write the catalog and page tree, place the pages, then add fonts and
// document information. A spooled page is written with its object numbers before the page total is
// known, so the numbers computed early must agree with those handed out at the end.
long Truncated(double value) {
    return static_cast<long>(value);
}

// "/MediaBox [0 0 W H]": the page's size in whole points.
std::string MediaBoxLine(const TPDFPage& page) {
    // The fraction is cut, not rounded: A4, 2100 by 2970 tenths of a millimetre, is 595.28 by
    // 841.89 points and gives [0 0 595 841].
    return "/MediaBox [0 0 " + std::to_string(Truncated(page.Width)) + " " +
           std::to_string(Truncated(page.Height)) + "]";
}

// The number of every object of a document, handed out in the order the objects are written.
struct PageObjects {
    long page = 0, contents = 0;
};
struct FontObjects {
    long dictionary = 0, descriptor = 0;
};
struct DocumentObjects {
    long catalog = 0, outlines = 0, pageTree = 0;
    std::vector<PageObjects> pages;
    std::vector<FontObjects> fonts;
    long info = 0, procSet = 0;
};

// The page tree's number, and those of page `index` (from 0), which follow it: known before
// the number of pages is, so that a finished page's objects are written as it ends.
constexpr long kPageTreeObject = 3;
// Each page takes two consecutive numbers: index 0 gets 4 and 5, index 1 gets 6 and 7. EndPdfPage
// uses them before NumberObjects has run, so a change to the objects ahead of the pages, or to the
// objects per page, must be made in both functions.
PageObjects PageObjectsOf(size_t index) {
    const long page = kPageTreeObject + 1 + 2 * static_cast<long>(index);
    return PageObjects{page, page + 1};
}

// Takes every number up front, because the catalog and page tree refer to objects that are written
// after them. Two pages and one font give catalog 1, outlines 2, page tree 3, pages 4 to 7, font 8
// and 9, information 10 and procedure set 11.
DocumentObjects NumberObjects(PdfObjectWriter& pdf, size_t pageCount, size_t fontCount) {
    DocumentObjects objects;
    objects.catalog = pdf.NewObject();
    objects.outlines = pdf.NewObject();
    objects.pageTree = pdf.NewObject();
    objects.pages.resize(pageCount);
    for (PageObjects& page : objects.pages) {
        page.page = pdf.NewObject();
        page.contents = pdf.NewObject();
    }
    // Spooled pages already hold the numbers from PageObjectsOf in their text, so a mismatch would
    // make references point at the wrong objects. The page count is tested first because back() on
    // an empty vector is undefined.
    if (objects.pageTree != kPageTreeObject ||
        (pageCount > 0 && objects.pages.back().contents != PageObjectsOf(pageCount - 1).contents))
        throw Error("Internal error: PDF page objects misnumbered");
    objects.fonts.resize(fontCount);
    for (FontObjects& font : objects.fonts) {
        font.dictionary = pdf.NewObject();
        font.descriptor = pdf.NewObject();
    }
    objects.info = pdf.NewObject();
    objects.procSet = pdf.NewObject();
    return objects;
}

// The page tree, with the size of the first page and the resources every page inherits.
void WritePageTree(PdfObjectWriter& pdf, const DocumentObjects& objects, const TPDFPage& first) {
    std::string kids;
    for (const PageObjects& page : objects.pages) {
        if (!kids.empty()) kids += ' ';
        kids += PdfRef(page.page);
    }
    // The MediaBox written here is an inherited default; each page object carries its own, which
    // takes precedence, so pages may differ in size.
    pdf.Begin(objects.pageTree);
    pdf.Lines({"<<", "/Type /Pages", "/Count " + std::to_string(objects.pages.size()),
               "/Kids [" + kids + "]", MediaBoxLine(first), "/Resources << ", "/Font << "});
    // The index is the font number, so the order of reportFonts_ ties the names used in content
    // lines to these dictionaries.
    for (size_t j = 0; j < objects.fonts.size(); ++j)
        pdf.Line("  /" + PdfFontResourceName(static_cast<int>(j)) + " " +
                 PdfRef(objects.fonts[j].dictionary) + " ");
    pdf.Lines({"  >>", "/ProcSet " + PdfRef(objects.procSet), ">>", ">>"});
    pdf.End();
}

// The bytes of a page object and its content stream (the graphics lines, then the text lines),
// as the object writer writes objects; `contentsAt` is where the content stream's object begins.
std::string PageText(const PageObjects& objects, const TPDFPage& page, size_t& contentsAt) {
    std::string text;
    text.reserve(static_cast<size_t>(page.TextLength + page.GraphicsLength) + 256);
    // Ends each line with two bytes, the same two the line appenders count; another line ending
    // would make the stream's length wrong.
    auto line = [&text](std::string_view bytes) {
        text += bytes;
        text += "\r\n";
    };
    auto lines = [&line](const std::vector<std::string>& all) {
        for (const std::string& one : all)
            line(one);
    };
    line(std::to_string(objects.page) + " 0 obj");
    // The parent is the fixed page tree number, since a spooled page is built before the
    // document's objects are numbered.
    lines({"<<", "/Type /Page", "/Parent " + PdfRef(kPageTreeObject),
           "/Contents " + PdfRef(objects.contents), MediaBoxLine(page), ">>"});
    line("endobj");
    contentsAt = text.size();
    line(std::to_string(objects.contents) + " 0 obj");
    // The 4 is the "BT" line with its line ending, which no appender counted. The closing "ET" is
    // already in TextLength, as EndPdfPage appends it as a text line.
    line("<< /Length " + std::to_string(page.TextLength + page.GraphicsLength + 4) + " >>");
    line("stream");
    lines(page.GraphicsLines);
    line("BT");
    lines(page.TextLines);
    line("endstream");
    line("endobj");
    return text;
}

} // namespace

// --- TRpPAbstractExportFilter ---

TRpPAbstractExportFilter::TRpPAbstractExportFilter(std::string fileName)
    : TRpExportFilter(std::move(fileName)) {}
TRpPAbstractExportFilter::~TRpPAbstractExportFilter() = default;

std::string TRpPAbstractExportFilter::GetDescription() const {
    return "";
}
std::string TRpPAbstractExportFilter::GetExtension() const {
    return "";
}
std::string TRpPAbstractExportFilter::GetFilterName() const {
    return "RpAbstract";
}
void TRpPAbstractExportFilter::Start(int, int, const TRpFont&) {
    BaseStart();
}
void TRpPAbstractExportFilter::EndPage() {}
void TRpPAbstractExportFilter::Finish() {
    BaseFinish();
}
void TRpPAbstractExportFilter::NewPage() {}
void TRpPAbstractExportFilter::GraphicOut(double, double, const TRpControl&) {}
void TRpPAbstractExportFilter::TextOut(double, double, const TRpFont&, TColor, TAlignment,
                                       const std::string&) {}

void TRpPAbstractExportFilter::OpenStream(const std::string& fileName) {
    stream_.Open(fileName, Output());
}

void TRpPAbstractExportFilter::CloseStream() {
    stream_.Commit();
}

// Sets the flag without calling PageDoneHook; the document filter's override does both.
void TRpPAbstractExportFilter::MarkPageDone() {
    pageDone_ = true;
}
void TRpPAbstractExportFilter::PageDoneHook() {}

// --- TPDFDate ---

TPDFDate TPDFDate::Now() {
    TPDFDate date;
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &date.Local);
    date.UtcOffsetSeconds = date.Local.tm_gmtoff;
    return date;
}

std::string TPDFDate::Text() const {
    long offset = UtcOffsetSeconds;
    // The sign is taken first and the rest worked out on a positive offset, as division and
    // remainder of a negative one would each print their own minus. An offset of -12600 seconds
    // becomes 210 minutes, then -03'30'.
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    long minutes = offset / 60;
    char text[64];
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'",
                  Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour,
                  Local.tm_min, Local.tm_sec, sign, minutes / 60, minutes % 60);
    return text;
}

// --- TRpPDFDocumentFilter: pages and document ---

TRpPDFDocumentFilter::TRpPDFDocumentFilter(std::string fileName)
    : TRpPAbstractExportFilter(std::move(fileName)) {}
TRpPDFDocumentFilter::~TRpPDFDocumentFilter() = default;

std::string TRpPDFDocumentFilter::GetDescription() const {
    return "PDF document filter";
}
std::string TRpPDFDocumentFilter::GetExtension() const {
    return "PDF";
}
std::string TRpPDFDocumentFilter::GetFilterName() const {
    return "PDF document";
}
bool TRpPDFDocumentFilter::GetStreaming() const {
    return false;
}

void TRpPDFDocumentFilter::Start(int paperWidth, int paperHeight, const TRpFont& font) {
    TRpPAbstractExportFilter::Start(paperWidth, paperHeight, font);
    OpenStream(FileName());
    spooled_.clear();
    spool_.reset();
    // An empty name means a document in memory, which gets no spool; later steps test spool_ to
    // tell the two cases apart.
    if (!FileName().empty()) spool_ = std::make_unique<SpoolFile>(FileName());
}

void TRpPDFDocumentFilter::MarkPageDone() {
    pageDone_ = true;
    PageDoneHook();
}

const std::string& TRpPDFDocumentFilter::Document() const {
    return stream_.Memory();
}

// The run's end of page closes nothing: a later NewPage sends an item for the break, and
// WriteDocument ends the last page.
void TRpPDFDocumentFilter::EndPage() {}

void TRpPDFDocumentFilter::NewPage() {
    // The first call is swallowed, since the first page opens with its first item, or in Finish;
    // passing it on would ask for a break before anything was drawn.
    if (firstPage_) {
        firstPage_ = false;
        return;
    }
    TPDFItemRec item;
    item.Kind = IT_NEWPAGE;
    WriteItemEntry(item);
}

void TRpPDFDocumentFilter::Finish() {
    // A run that drew nothing still gets one blank page, which WriteDocument needs because it uses
    // the first and last entries of pages_.
    if (!pageOpen_) StartPdfPage();
    WriteDocument();
    TRpPAbstractExportFilter::Finish();
}

const TRpPrinter& TRpPDFDocumentFilter::RunPrinter() const {
    if (Owner()) return *Owner()->Printer();
    return screenPrinter_;
}

void TRpPDFDocumentFilter::StartPdfPage() {
    const TRpPrinter& printer = RunPrinter();
    // XFactor is in pixels per tenth of a millimetre and 254 of those make an inch of 72 points.
    // At 96 pixels per inch the factor is 96/254, so the scale is 0.75.
    horzScale_ = 72.0 / (254.0 * printer.XFactor);
    vertScale_ = 72.0 / (254.0 * printer.YFactor);

    // The page set-up in tenths of a millimetre (the run's unit); A4 without a report.
    double top = 0, width = 2100, length = 2970;
    if (const TCustomReport* report = Owner()) {
        top = report->TopMargin();
        width = report->PageWidth();
        length = report->PageLength();
    }
    topMargin_ = top * 72.0 / 254.0;
    pageCount_++;
    pageWidth_ = static_cast<double>(Round(width)) * 72.0 / 254.0;
    pageHeight_ = static_cast<double>(Round(length)) * 72.0 / 254.0;

    TPDFPage page;
    page.Width = pageWidth_;
    page.Height = pageHeight_;
    pages_.push_back(std::move(page));
    // The byte counts belong to the open page alone and must start from zero with it.
    textLength_ = 0;
    graphicsLength_ = 0;
    pageOpen_ = true;
}

void TRpPDFDocumentFilter::AppendTextLine(std::string line) {
    textLength_ += static_cast<long>(line.size()) + 2;
    pages_.back().TextLines.push_back(std::move(line));
}

void TRpPDFDocumentFilter::AppendGraphicsLine(std::string line) {
    graphicsLength_ += static_cast<long>(line.size()) + 2;
    pages_.back().GraphicsLines.push_back(std::move(line));
}

void TRpPDFDocumentFilter::EndPdfPage() {
    // Must come before the lengths are copied, so that the closing operator is counted in the
    // stream length.
    AppendTextLine("ET");
    TPDFPage& page = pages_.back();
    page.TextLength = textLength_;
    page.GraphicsLength = graphicsLength_;
    if (!spool_) return;
    // A file's page goes to the spool as its two objects, its lines given up.
    size_t contentsAt = 0;
    const std::string text = PageText(PageObjectsOf(pages_.size() - 1), page, contentsAt);
    // Both positions are taken before the write, while the spool's size is still where this page
    // will begin.
    spooled_.push_back(SpooledPage{spool_->Size(), spool_->Size() + contentsAt});
    spool_->Write(text);
    // Swapping with an empty vector gives the memory back, which clear() need not do. The page
    // entry stays, as its size and the page count are still needed.
    std::vector<std::string>().swap(page.TextLines);
    std::vector<std::string>().swap(page.GraphicsLines);
}

void TRpPDFDocumentFilter::WriteDocument() {
    // Checked outside the try block, so with no open stream the error leaves without the clean-up
    // below.
    if (!stream_.IsOpen()) throw FileError("The PDF document has no output stream");
    try {
        EndPdfPage();
        PdfObjectWriter pdf(stream_);
        // All items have been written by now, so the page and font counts are final.
        const DocumentObjects objects = NumberObjects(pdf, pages_.size(), reportFonts_.size());

        pdf.Line("%PDF-1.3");
        pdf.Line("%\xC5\xAD\x6F\x81");
        pdf.Object(objects.catalog,
                   {"<<", "/Type /Catalog", "/Pages " + PdfRef(objects.pageTree),
                    "/Outlines " + PdfRef(objects.outlines),
                    "/ViewerPreferences << /HideToolbar false /FitWindow true >>", ">>"});
        pdf.Object(objects.outlines, {"<<", "/Type /Outlines", "/Count 0", ">>"});
        WritePageTree(pdf, objects, pages_.front());
        if (spool_) {
            if (spooled_.size() != pages_.size())
                throw Error("Internal error: PDF pages not all spooled");
            // Spool positions count from the spool's start, so they are shifted by the document's
            // size just before the copy: with 900 bytes written, an object at 150 in the spool
            // lands at 1050. Nothing may be written between this line and CopyTo.
            const uint64_t pagesAt = stream_.Size();
            for (size_t i = 0; i < pages_.size(); ++i) {
                pdf.Placed(objects.pages[i].page, pagesAt + spooled_[i].page);
                pdf.Placed(objects.pages[i].contents, pagesAt + spooled_[i].contents);
            }
            spool_->CopyTo(stream_);
            spool_.reset();
        } else {
            for (size_t i = 0; i < pages_.size(); ++i) {
                size_t contentsAt = 0;
                const std::string text = PageText(objects.pages[i], pages_[i], contentsAt);
                // Positions are recorded before the write, when the stream's size is still the
                // start of this page's text.
                pdf.Placed(objects.pages[i].page, stream_.Size());
                pdf.Placed(objects.pages[i].contents, stream_.Size() + contentsAt);
                pdf.Write(text);
            }
        }
        // Font resources, measured now, one font after the other.
        for (size_t j = 0; j < reportFonts_.size(); ++j) {
            const TPDFFontMetrics metrics = GatherFontMetrics(reportFonts_[j]);
            const int fontNumber = static_cast<int>(j);
            pdf.Object(objects.fonts[j].dictionary,
                       FontDictionaryLines(fontNumber, objects.fonts[j].descriptor,
                                           TPDFFontKey::Parse(reportFonts_[j]), metrics));
            pdf.Object(objects.fonts[j].descriptor, FontDescriptorLines(fontNumber, metrics));
        }
        const TPDFDate date = creationDate_ ? *creationDate_ : TPDFDate::Now();
        pdf.Object(objects.info,
                   {"<<", "/CreationDate (" + date.Text() + ")", "/Producer (Tracinor PDF Export)",
                    "/Subject (" + PdfEscape(Subject) + " )",
                    "/Creator (" + PdfEscape(Creator) + ")", "/Title (" + PdfEscape(Title) + ")",
                    "/Author (" + PdfEscape(Author) + ")", ">>"});
        pdf.Object(objects.procSet, {"[/PDF /Text]"});
        pdf.Finish(objects.catalog, objects.info);
    } catch (...) {
        // Nothing of a document that could not be completed is left behind.
        spool_.reset();
        stream_.Abandon();
        throw;
    }
    // Reached only when the whole document was written; committing earlier could replace an
    // existing file with an incomplete one.
    CloseStream();
}

// --- the registration component ---

TRpPDFFilter::TRpPDFFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpPDFDocumentFilter",
                               FactoryOf<TRpPDFDocumentFilter>()) {}

} // namespace tracinor
