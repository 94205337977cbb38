#include "export/pdf/PdfFilter.h"

#include <cstdio>

#include "export/pdf/PdfFonts.h"
#include "export/pdf/PdfObjectWriter.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"
#include "report_run/Report.h"

namespace tracinor {
namespace {

long Truncated(double value) {
    return static_cast<long>(value);
}

// "/MediaBox [0 0 W H]": the page's size in whole points.
std::string MediaBoxLine(const TPDFPage& page) {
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
    pdf.Begin(objects.pageTree);
    pdf.Lines({"<<", "/Type /Pages", "/Count " + std::to_string(objects.pages.size()),
               "/Kids [" + kids + "]", MediaBoxLine(first), "/Resources << ", "/Font << "});
    for (size_t j = 0; j < objects.fonts.size(); ++j)
        pdf.Line("  /" + PdfFontResourceName(static_cast<int>(j)) + " " +
                 PdfRef(objects.fonts[j].dictionary) + " ");
    pdf.Lines({"  >>", "/ProcSet " + PdfRef(objects.procSet), ">>", ">>"});
    pdf.End();
}

// A page object and its content stream: the graphics lines, then the text lines.
void WritePage(PdfObjectWriter& pdf, const PageObjects& objects, long pageTree,
               const TPDFPage& page) {
    pdf.Object(objects.page, {"<<", "/Type /Page", "/Parent " + PdfRef(pageTree),
                              "/Contents " + PdfRef(objects.contents), MediaBoxLine(page), ">>"});
    pdf.Begin(objects.contents);
    pdf.Line("<< /Length " + std::to_string(page.TextLength + page.GraphicsLength + 4) + " >>");
    pdf.Line("stream");
    pdf.Lines(page.GraphicsLines);
    pdf.Line("BT");
    pdf.Lines(page.TextLines);
    pdf.Line("endstream");
    pdf.End();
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
    stream_.Open(fileName, GetBatchSave());
}

void TRpPAbstractExportFilter::CloseStream() {
    stream_.Commit();
}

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
}

void TRpPDFDocumentFilter::MarkPageDone() {
    pageDone_ = true;
    PageDoneHook();
}

const std::string& TRpPDFDocumentFilter::Document() const {
    return stream_.Memory();
}

void TRpPDFDocumentFilter::EndPage() {}

void TRpPDFDocumentFilter::NewPage() {
    if (firstPage_) {
        firstPage_ = false;
        return;
    }
    TPDFItemRec item;
    item.Kind = IT_NEWPAGE;
    WriteItemEntry(item);
}

void TRpPDFDocumentFilter::Finish() {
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
    AppendTextLine("ET");
    pages_.back().TextLength = textLength_;
    pages_.back().GraphicsLength = graphicsLength_;
}

void TRpPDFDocumentFilter::WriteDocument() {
    if (!stream_.IsOpen()) throw FileError("The PDF document has no output stream");
    EndPdfPage();
    try {
        PdfObjectWriter pdf(stream_);
        const DocumentObjects objects = NumberObjects(pdf, pages_.size(), reportFonts_.size());

        pdf.Line("%PDF-1.3");
        pdf.Line("%\xC5\xAD\x6F\x81");
        pdf.Object(objects.catalog,
                   {"<<", "/Type /Catalog", "/Pages " + PdfRef(objects.pageTree),
                    "/Outlines " + PdfRef(objects.outlines),
                    "/ViewerPreferences << /HideToolbar false /FitWindow true >>", ">>"});
        pdf.Object(objects.outlines, {"<<", "/Type /Outlines", "/Count 0", ">>"});
        WritePageTree(pdf, objects, pages_.front());
        for (size_t i = 0; i < pages_.size(); ++i)
            WritePage(pdf, objects.pages[i], objects.pageTree, pages_[i]);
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
        stream_.Abandon();
        throw;
    }
    CloseStream();
}

// --- the registration component ---

TRpPDFFilter::TRpPDFFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpPDFDocumentFilter",
                               FactoryOf<TRpPDFDocumentFilter>()) {}

} // namespace tracinor
