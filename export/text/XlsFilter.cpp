// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/text/XlsFilter.h"

#include <charconv>
#include <cstring>

#include "platform/Errors.h"
#include "report_run/Report.h"

namespace tracinor {
namespace {

constexpr int kBeginningOfFile = 0x0809;
constexpr int kCodePage = 0x0042;
constexpr int kFont = 0x0031;
constexpr int kCellFormat = 0x0043;
constexpr int kDimensions = 0x0200;
constexpr int kNumber = 0x0003;
constexpr int kLabel = 0x0004;
constexpr int kEndOfFile = 0x000A;

void AppendWord(std::string& out, long value) {
    if (value < 0 || value > 0xFFFF) throw Error("Range check error");
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

std::string RemoveAll(std::string text, const std::string& what) {
    if (what.empty()) return text;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

TRpXLSFilter::TRpXLSFilter(std::string fileName) : TRpAbstractExportFilter(std::move(fileName)) {
    positionLatitude_ = 1.0;
}

std::string TRpXLSFilter::GetDescription() const {
    return "Excel file format";
}
std::string TRpXLSFilter::GetExtension() const {
    return "XLS";
}
std::string TRpXLSFilter::GetFilterName() const {
    return "Excel spreadsheet";
}
bool TRpXLSFilter::GetStreaming() const {
    return true;
}

void TRpXLSFilter::OpenStream(const std::string& fileName) {
    TRpAbstractExportFilter::OpenStream(fileName);
    std::string bof;
    AppendWord(bof, 0);
    AppendWord(bof, 0x0010);
    AppendWord(bof, 0);
    WriteRecord(kBeginningOfFile, bof);
    WriteWorkbookFormats();
    // Nothing has been numbered yet: both counts are still 0.
    std::string dimensions;
    AppendWord(dimensions, 0);
    AppendWord(dimensions, LineCount());
    AppendWord(dimensions, 0);
    AppendWord(dimensions, ColumnCount());
    AppendWord(dimensions, 0);
    WriteRecord(kDimensions, dimensions);
    if (TCustomReport* report = Owner()) report->Formulas().SetConstant(kRowConstant, 0);
    firstRow_ = 0;
}

// What the cells refer to, in the record forms of the cells' own three attribute bytes: the code
// page of the label texts, font 0 and cell format 0. A reader that finds none of them reads
// the labels in a code page of its own, or no cell at all.
void TRpXLSFilter::WriteWorkbookFormats() {
    std::string codePage;
    AppendWord(codePage, 1252); // the labels are Windows-1252, as every text of the run
    WriteRecord(kCodePage, codePage);

    std::string font;
    AppendWord(font, 10 * 20); // height in twentieths of a point
    AppendWord(font, 0);       // neither bold, italic, underlined nor struck out
    const std::string name = "Arial";
    font += static_cast<char>(name.size());
    font += name;
    WriteRecord(kFont, font);

    // Font 0; number format 0 (General), unlocked and not hidden; general alignment, no border,
    // no shading: what the cells' attribute bytes, all zero, say of them.
    WriteRecord(kCellFormat, std::string(4, '\0'));
}

void TRpXLSFilter::CloseStream() {
    WriteRecord(kEndOfFile, "");
    TRpAbstractExportFilter::CloseStream();
}

long TRpXLSFilter::RunningRow() const {
    TCustomReport* report = Owner();
    if (!report) return 0;
    try {
        if (report->Formulas().HasConstant(kRowConstant))
            return static_cast<long>(report->Formulas().GetConstant(kRowConstant));
    } catch (const std::exception&) {
    }
    return 0;
}

void TRpXLSFilter::NewPage() {
    TRpAbstractExportFilter::NewPage();
    firstRow_ = RunningRow();
}

void TRpXLSFilter::TextOut(double x, double y, const TRpFont& font, TColor backColor,
                           TAlignment alignment, const std::string& text) {
    TRpAbstractExportFilter::TextOut(x, y, font, backColor, alignment, text);
    // Every distinct line position is a row of the sheet: a page that outgrows the sheet fails
    // as soon as it does, not once the whole run has been gathered.
    if (firstRow_ + static_cast<long>(LinePositions()) > kMaxRows) throw Error(RowLimitMessage());
}

std::string TRpXLSFilter::RowLimitMessage() {
    return "The table does not fit into an Excel sheet, which holds at most " +
           std::to_string(kMaxRows) + " rows";
}

void TRpXLSFilter::WritePage() {
    TCustomReport* report = Owner();
    TRpPrinter* printer = report ? report->Printer() : nullptr;
    long row = RunningRow();
    const bool continuation = row > 0;
    // A page that would take the sheet past its last row fails before it writes a cell.
    if (row + LineCount() > kMaxRows) throw Error(RowLimitMessage());

    const RegionalSettings settings = RegionalSettings::Current();
    const std::vector<uint32_t>& cells = CellEntries();
    size_t next = 0;
    for (int i = 0; i < LineCount(); ++i) {
        if (printer && !continuation) {
            printer->Progress = i * 100 / LineCount();
            report->ProcessMessages();
        }
        // The line's cells, in column order.
        for (; next < cells.size() && Entries()[cells[next]].Y == i + 1; ++next) {
            const std::string_view text = EntryText(cells[next]);
            if (text.empty()) continue;
            const int j = static_cast<int>(Entries()[cells[next]].X) - 1;
            const std::string received(text);
            const std::string cleaned = RemoveAll(received, settings.thousandSeparator);
            if (ReadNumber(cleaned, settings))
                WriteCell(kNumberCell, static_cast<int>(row), j, cleaned);
            else
                WriteCell(kLabelCell, static_cast<int>(row), j, received);
        }
        ++row;
    }
    if (report) report->Formulas().SetConstant(kRowConstant, row);
}

void TRpXLSFilter::WriteCell(int kind, int row, int column, const std::string& text) {
    std::string data;
    AppendWord(data, row);
    AppendWord(data, column);
    data.append(3, '\0'); // cell attributes
    if (kind == kNumberCell) {
        const std::optional<double> value = ReadNumber(text, RegionalSettings::Current());
        if (!value) throw Error("'" + text + "' is not a valid floating point value");
        uint64_t bits;
        std::memcpy(&bits, &*value, sizeof bits);
        for (int b = 0; b < 8; ++b)
            data += static_cast<char>((bits >> (8 * b)) & 0xFF);
        WriteRecord(kNumber, data);
    } else {
        const size_t n = std::min(text.size(), kMaxLabel);
        data += static_cast<char>(n);
        data.append(text, 0, n);
        WriteRecord(kLabel, data);
    }
}

std::optional<double> TRpXLSFilter::ReadNumber(const std::string& text,
                                               const RegionalSettings& settings) {
    // Rewritten with a full stop, checked against the accepted form, then read locale-free.
    const std::string& decimal =
        settings.decimalSeparator.empty() ? "." : settings.decimalSeparator;
    std::string plain;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    bool digits = false, point = false;
    while (i < text.size()) {
        if (IsDigit(text[i])) {
            plain += text[i++];
            digits = true;
        } else if (!point && text.compare(i, decimal.size(), decimal) == 0) {
            plain += '.';
            i += decimal.size();
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        bool exponent = false;
        while (i < text.size() && IsDigit(text[i])) {
            plain += text[i++];
            exponent = true;
        }
        if (!exponent) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    double value = 0;
    const char* begin = plain.data();
    if (*begin == '+') ++begin;
    auto result = std::from_chars(begin, plain.data() + plain.size(), value);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) return std::nullopt;
    return value;
}

void TRpXLSFilter::WriteRecord(int identifier, const std::string& data) {
    std::string record;
    AppendWord(record, identifier);
    AppendWord(record, static_cast<long>(data.size()));
    record += data;
    WriteString(record);
}

TRpExcelFilter::TRpExcelFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpXLSFilter", FactoryOf<TRpXLSFilter>()) {}

} // namespace tracinor
