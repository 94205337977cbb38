// SPDX-License-Identifier: GPL-3.0-or-later
// Every text escaper of the filters, fed any bytes: its output must read back, by the rules of
// its format's readers, as the input less what the format cannot hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzChecks.h"
#include "export/html_xml/HtmlFilter.h"
#include "export/html_xml/XmlFilter.h"
#include "export/pdf/PdfFilter.h"
#include "export/text/CsvFilter.h"
#include "export/text/RtfFilter.h"

using namespace tracinor;
using namespace tracinor::fuzz;

namespace {

// The input without the bytes `dropped` says a format cannot hold.
template <class Dropped> std::string Without(const std::string& text, Dropped dropped) {
    std::string out;
    for (const char c : text)
        if (!dropped(static_cast<uint8_t>(c))) out += c;
    return out;
}

bool OtherControl(uint8_t c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

void Compare(const std::optional<std::string>& read, const std::string& expected,
             const std::string& why, const char* escaper) {
    Check(read.has_value(), std::string(escaper) + ": " + why);
    Check(*read == expected, std::string(escaper) + " does not read back as its input");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;

    Compare(ReadXmlText(XmlEscape(text), why), Without(text, OtherControl), why, "XmlEscape");

    const auto notHtml = [](uint8_t c) {
        return OtherControl(c) || c == 0x7F || UndefinedInCp1252(c);
    };
    Compare(ReadHtmlText(HtmlEscapeMarkup(text), false, why), Without(text, notHtml), why,
            "HtmlEscapeMarkup");
    Compare(ReadHtmlText(HtmlEscapeText(text), true, why), Without(text, notHtml), why,
            "HtmlEscapeText");

    // The escaped text between the parentheses of a string operand: no raw line end, and the
    // string ends exactly at the closing parenthesis.
    const std::string pdf = PdfEscape(text);
    Check(pdf.find_first_of("\r\n") == std::string::npos, "PdfEscape leaves a raw line end");
    const auto string = ReadPdfString(pdf + ")", why);
    Check(string.has_value(), "PdfEscape: " + why);
    Check(string->second == pdf.size() + 1, "PdfEscape: the string ends early");
    Check(string->first == text, "PdfEscape does not read back as its input");

    // Line ends (CR LF as one) read back as one line break, tabs as tabs.
    std::string rtfExpected;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            rtfExpected += '\n';
        } else if (c == '\t' || c >= 0x20) {
            rtfExpected += static_cast<char>(c);
        }
    }
    Compare(ReadRtfText(TRpRTFExportFilter::Escape(text), why), rtfExpected, why,
            "TRpRTFExportFilter::Escape");

    Compare(ReadCsvField(TRpCommaSeparatedFilter::Quoted(text), why), text, why,
            "TRpCommaSeparatedFilter::Quoted");
    return 0;
}
