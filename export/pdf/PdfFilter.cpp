#include "export/pdf/PdfFilter.h"

#include <cstdio>

#include "export/pdf/PdfFonts.h"
#include "platform/Errors.h"
#include "platform/OutputFile.h"
#include "platform/Rounding.h"
#include "report_run/Report.h"

namespace tracinor {
namespace {

// A file written through the atomic output file: it replaces its target only when closed.
class TRpFileStream : public TRpOutputStream {
public:
    explicit TRpFileStream(const std::string& path) : file_(path) {}
    void Write(std::string_view bytes) override { file_.Write(bytes); }
    void Close() override { file_.Commit(); }
    void Discard() override { file_.Abandon(); }

private:
    OutputFile file_;
};

// Writes lines ending in carriage return and line feed, counting every byte it writes.
class LineWriter {
public:
    explicit LineWriter(TRpOutputStream& out) : out_(out) { buffer_.reserve(kChunk + 4096); }

    void Line(std::string_view text) {
        Raw(text);
        Raw("\r\n");
    }
    void Raw(std::string_view bytes) {
        buffer_.append(bytes);
        count_ += bytes.size();
        if (buffer_.size() >= kChunk) Flush();
    }
    void Flush() {
        if (buffer_.empty()) return;
        out_.Write(buffer_);
        buffer_.clear();
    }
    uint64_t Count() const { return count_; }

private:
    static constexpr size_t kChunk = 64 * 1024;
    TRpOutputStream& out_;
    std::string buffer_;
    uint64_t count_ = 0;
};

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
    stream_ = std::make_unique<TRpFileStream>(fileName);
}

void TRpPAbstractExportFilter::CloseStream() {
    if (!stream_) return;
    std::unique_ptr<TRpOutputStream> stream = std::move(stream_);
    stream->Close();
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

void TRpPDFDocumentFilter::OpenStream(const std::string& fileName) {
    if (!fileName.empty()) {
        ownsStream_ = true;
        TRpPAbstractExportFilter::OpenStream(fileName);
    } else {
        stream_ = std::make_unique<TRpMemoryStream>();
        ownsStream_ = false;
    }
}

void TRpPDFDocumentFilter::CloseStream() {
    if (ownsStream_) TRpPAbstractExportFilter::CloseStream();
}

void TRpPDFDocumentFilter::MarkPageDone() {
    pageDone_ = true;
    PageDoneHook();
}

const std::string& TRpPDFDocumentFilter::Document() const {
    static const std::string kNone;
    auto* memory = dynamic_cast<const TRpMemoryStream*>(stream_.get());
    return memory ? memory->Bytes() : kNone;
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
    if (!stream_) throw FileError("The PDF document has no output stream");
    EndPdfPage();
    try {
        LineWriter out(*stream_);
        const long n = static_cast<long>(pages_.size());
        const long f = static_cast<long>(reportFonts_.size());
        const long k = 2 * n + 2 * f + 5;
        auto record = [&] { objectOffsets_.push_back(out.Count()); };

        out.Line("%PDF-1.3");
        out.Line("%\xC5\xAD\x6F\x81");

        record();
        for (const char* line :
             {"1 0 obj", "<<", "/Type /Catalog", "/Pages 3 0 R", "/Outlines 2 0 R",
              "/ViewerPreferences << /HideToolbar false /FitWindow true >>", ">>", "endobj"})
            out.Line(line);

        record();
        for (const char* line : {"2 0 obj", "<<", "/Type /Outlines", "/Count 0", ">>", "endobj"})
            out.Line(line);

        record();
        out.Line("3 0 obj");
        out.Line("<<");
        out.Line("/Type /Pages");
        out.Line("/Count " + std::to_string(n));
        std::string kids = "/Kids [";
        for (long i = 0; i < n; ++i)
            kids += std::to_string(4 + 2 * i) + " 0 R ";
        if (kids.back() == ' ') kids.pop_back();
        out.Line(kids + "]");
        out.Line("/MediaBox [0 0 " + std::to_string(Truncated(pages_.front().Width)) + " " +
                 std::to_string(Truncated(pages_.front().Height)) + "]");
        out.Line("/Resources << ");
        out.Line("/Font << ");
        for (long j = 0; j < f; ++j)
            out.Line("  /" + PdfFontResourceName(static_cast<int>(j)) + " " +
                     std::to_string(2 * n + 4 + 2 * j) + " 0 R ");
        out.Line("  >>");
        out.Line("/ProcSet " + std::to_string(k) + " 0 R");
        out.Line(">>");
        out.Line(">>");
        out.Line("endobj");

        record();
        for (long i = 0; i < n; ++i) {
            const TPDFPage& page = pages_[i];
            out.Line(ObjLine(4 + 2 * i));
            out.Line("<<");
            out.Line("/Type /Page");
            out.Line("/Parent 3 0 R");
            out.Line("/Contents " + std::to_string(5 + 2 * i) + " 0 R");
            out.Line("/MediaBox [0 0 " + std::to_string(Truncated(page.Width)) + " " +
                     std::to_string(Truncated(page.Height)) + "]");
            out.Line(">>");
            out.Line("endobj");
            record();

            out.Line(ObjLine(5 + 2 * i));
            out.Line("<< /Length " + std::to_string(page.TextLength + page.GraphicsLength + 4) +
                     " >>");
            out.Line("stream");
            for (const std::string& line : page.GraphicsLines)
                out.Line(line);
            out.Line("BT");
            for (const std::string& line : page.TextLines)
                out.Line(line);
            out.Line("endstream");
            out.Line("endobj");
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
                out.Line(line);
            record();
            for (const std::string& line :
                 FontDescriptorLines(static_cast<int>(j), static_cast<int>(object + 1), metrics))
                out.Line(line);
            record();
        }

        const TPDFDate date = creationDate_ ? *creationDate_ : TPDFDate::Now();
        out.Line(ObjLine(2 * n + 2 * f + 4));
        out.Line("<<");
        out.Line("/CreationDate (" + date.Text() + ")");
        out.Line("/Producer (Tracinor PDF Export)");
        out.Line("/Subject (" + Subject + " )");
        out.Line("/Creator (" + Creator + ")");
        out.Line("/Title (" + Title + ")");
        out.Line("/Author (" + Author + ")");
        out.Line(">>");
        out.Line("endobj");
        record();

        out.Line(ObjLine(k));
        out.Line("[/PDF /Text]");
        out.Line("endobj");

        const uint64_t xref = out.Count();
        out.Line("xref");
        out.Line("0 " + std::to_string(k + 1));
        out.Line("0000000000 65535 f");
        for (uint64_t offset : objectOffsets_)
            out.Line(TenDigits(offset) + " 00000 n");
        out.Line("trailer");
        out.Line("<<");
        out.Line("/Size " + std::to_string(k + 1));
        out.Line("/Root 1 0 R");
        out.Line("/Info " + std::to_string(k - 1) + " 0 R");
        out.Line(">>");
        out.Line("startxref");
        out.Line(std::to_string(xref));
        out.Line("%%EOF");
        out.Flush();
    } catch (...) {
        // Nothing of a document that could not be completed is left behind.
        if (stream_) stream_->Discard();
        throw;
    }
    if (ownsStream_) CloseStream();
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
