#include "export/pdf/PdfFilter.h"

#include <cstdio>

#include "export/pdf/PdfFonts.h"
#include "platform/Errors.h"
#include "platform/OutputFile.h"
#include "platform/Rounding.h"
#include "report_run/Report.h"

namespace tracinor {
namespace {

std::string ObjLine(long number) {
    return std::to_string(number) + " 0 obj";
}

// "%-10.10d": ten digits with leading zeros.
std::string TenDigits(uint64_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
    return digits;
}

long Truncated(double value) {
    return static_cast<long>(value);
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
    stream_.Open(fileName);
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
        OutputSink& out = stream_;
        const long n = static_cast<long>(pages_.size());
        const long f = static_cast<long>(reportFonts_.size());
        const long k = 2 * n + 2 * f + 5;
        auto record = [&] { objectOffsets_.push_back(out.Size()); };

        out.WriteLine("%PDF-1.3");
        out.WriteLine("%\xC5\xAD\x6F\x81");

        record();
        for (const char* line :
             {"1 0 obj", "<<", "/Type /Catalog", "/Pages 3 0 R", "/Outlines 2 0 R",
              "/ViewerPreferences << /HideToolbar false /FitWindow true >>", ">>", "endobj"})
            out.WriteLine(line);

        record();
        for (const char* line : {"2 0 obj", "<<", "/Type /Outlines", "/Count 0", ">>", "endobj"})
            out.WriteLine(line);

        record();
        out.WriteLine("3 0 obj");
        out.WriteLine("<<");
        out.WriteLine("/Type /Pages");
        out.WriteLine("/Count " + std::to_string(n));
        std::string kids = "/Kids [";
        for (long i = 0; i < n; ++i)
            kids += std::to_string(4 + 2 * i) + " 0 R ";
        if (kids.back() == ' ') kids.pop_back();
        out.WriteLine(kids + "]");
        out.WriteLine("/MediaBox [0 0 " + std::to_string(Truncated(pages_.front().Width)) + " " +
                 std::to_string(Truncated(pages_.front().Height)) + "]");
        out.WriteLine("/Resources << ");
        out.WriteLine("/Font << ");
        for (long j = 0; j < f; ++j)
            out.WriteLine("  /" + PdfFontResourceName(static_cast<int>(j)) + " " +
                     std::to_string(2 * n + 4 + 2 * j) + " 0 R ");
        out.WriteLine("  >>");
        out.WriteLine("/ProcSet " + std::to_string(k) + " 0 R");
        out.WriteLine(">>");
        out.WriteLine(">>");
        out.WriteLine("endobj");

        record();
        for (long i = 0; i < n; ++i) {
            const TPDFPage& page = pages_[i];
            out.WriteLine(ObjLine(4 + 2 * i));
            out.WriteLine("<<");
            out.WriteLine("/Type /Page");
            out.WriteLine("/Parent 3 0 R");
            out.WriteLine("/Contents " + std::to_string(5 + 2 * i) + " 0 R");
            out.WriteLine("/MediaBox [0 0 " + std::to_string(Truncated(page.Width)) + " " +
                     std::to_string(Truncated(page.Height)) + "]");
            out.WriteLine(">>");
            out.WriteLine("endobj");
            record();

            out.WriteLine(ObjLine(5 + 2 * i));
            out.WriteLine("<< /Length " + std::to_string(page.TextLength + page.GraphicsLength + 4) +
                     " >>");
            out.WriteLine("stream");
            for (const std::string& line : page.GraphicsLines)
                out.WriteLine(line);
            out.WriteLine("BT");
            for (const std::string& line : page.TextLines)
                out.WriteLine(line);
            out.WriteLine("endstream");
            out.WriteLine("endobj");
            record();
        }

        // Font resources, measured now, one font after the other.
        for (long j = 0; j < f; ++j) {
            const std::string& key = reportFonts_[j];
            const TPDFFontMetrics metrics = GatherFontMetrics(key);
            const long object = 2 * n + 4 + 2 * j;
            for (const std::string& line :
                 FontDictionaryLines(static_cast<int>(j), static_cast<int>(object),
                                     TPDFFontKey::Parse(key), metrics))
                out.WriteLine(line);
            record();
            for (const std::string& line :
                 FontDescriptorLines(static_cast<int>(j), static_cast<int>(object + 1), metrics))
                out.WriteLine(line);
            record();
        }

        const TPDFDate date = creationDate_ ? *creationDate_ : TPDFDate::Now();
        out.WriteLine(ObjLine(2 * n + 2 * f + 4));
        out.WriteLine("<<");
        out.WriteLine("/CreationDate (" + date.Text() + ")");
        out.WriteLine("/Producer (Tracinor PDF Export)");
        out.WriteLine("/Subject (" + Subject + " )");
        out.WriteLine("/Creator (" + Creator + ")");
        out.WriteLine("/Title (" + Title + ")");
        out.WriteLine("/Author (" + Author + ")");
        out.WriteLine(">>");
        out.WriteLine("endobj");
        record();

        out.WriteLine(ObjLine(k));
        out.WriteLine("[/PDF /Text]");
        out.WriteLine("endobj");

        const uint64_t xref = out.Size();
        out.WriteLine("xref");
        out.WriteLine("0 " + std::to_string(k + 1));
        out.WriteLine("0000000000 65535 f");
        for (uint64_t offset : objectOffsets_)
            out.WriteLine(TenDigits(offset) + " 00000 n");
        out.WriteLine("trailer");
        out.WriteLine("<<");
        out.WriteLine("/Size " + std::to_string(k + 1));
        out.WriteLine("/Root 1 0 R");
        out.WriteLine("/Info " + std::to_string(k - 1) + " 0 R");
        out.WriteLine(">>");
        out.WriteLine("startxref");
        out.WriteLine(std::to_string(xref));
        out.WriteLine("%%EOF");
    } catch (...) {
        // Nothing of a document that could not be completed is left behind.
        stream_.Abandon();
        throw;
    }
    CloseStream();
}

// --- the registration component ---

TRpPDFFilter::TRpPDFFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpPDFDocumentFilter", Factory()) {}

TRpExportFilterFactory TRpPDFFilter::Factory() {
    return [](const std::string& fileName) -> std::unique_ptr<TRpExportFilter> {
        return std::make_unique<TRpPDFDocumentFilter>(fileName);
    };
}

} // namespace tracinor
