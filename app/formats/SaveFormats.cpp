/*
 * Maps a page number and a file extension to the export filter that writes that type, and gives
 * each page its default file name. SaveFileTypes holds two fixed tables whose entries carry a
 * factory, and FindSaveFileType searches the one for the page. A page outside 1 to 4 raises Error,
 * while an extension the page lacks gives null.
 */
#include "app/formats/SaveFormats.h"

#include <cctype>

#include "export/html_xml/HtmlFilter.h"
#include "export/html_xml/XmlFilter.h"
#include "export/pdf/PdfFilter.h"
#include "export/text/TextFilters.h"
#include "platform/Errors.h"

namespace tracinor {

const char* const kFormatNotAvailable = "format not available yet";

namespace {

const char* const kCsv = " Fichiers Comma Separated Values [*.CSV)";
const char* const kDoc = " Fichiers Microsoft Word (*.DOC)";
const char* const kHtm = " Fichiers HyperText Markup Language (*.HTML)  ";
const char* const kPdf = " Fichiers Acrobat Format (*.PDF)";
const char* const kRtf = " Fichiers Rich Text Format (*.RTF)";
const char* const kTxt = " Fichiers Texte (*.TXT)";
const char* const kXls = " Fichiers Microsoft Excel (*.XLS)";
const char* const kXml = " Fichiers Extensible Markup Language (*.XML)";

// The filters each type creates; a type stays listed without a filter until its filter exists.

// Text-item filters.
TRpExportFilterFactory CsvFilter() {
    return [](const std::string& file) { return std::make_unique<TRpCommaSeparatedFilter>(file); };
}
// Serves both the doc and the rtf entries, which differ only in description and pattern.
TRpExportFilterFactory RtfFilter() {
    return [](const std::string& file) { return std::make_unique<TRpRTFExportFilter>(file); };
}
TRpExportFilterFactory TextFilter() {
    return [](const std::string& file) { return std::make_unique<TRpAsciiExportFilter>(file); };
}
TRpExportFilterFactory ExcelFilter() {
    return [](const std::string& file) { return std::make_unique<TRpXLSFilter>(file); };
}

// PDF.
TRpExportFilterFactory PdfFilter() {
    return TRpPDFFilter::Factory();
}

// HTML and XML.
TRpExportFilterFactory HtmlFilter() {
    return [](const std::string& file) { return std::make_unique<TRpGHTMLDocumentFilter>(file); };
}
TRpExportFilterFactory XmlFilter() {
    return [](const std::string& file) { return std::make_unique<TRpXDocumentFilter>(file); };
}

// The cast to unsigned char matters: where char is signed, a byte such as 0xE9 would reach tolower
// as a negative value, which is undefined.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

const std::vector<SaveFileType>& SaveFileTypes(int page) {
    // Built once, on the first call, and kept until the program exits, so the pointers
    // FindSaveFileType returns into it stay valid.
    static const std::vector<SaveFileType> fichiers = {
        {kCsv, "*.csv", CsvFilter()},   {kDoc, "*.doc", RtfFilter()}, {kHtm, "*.htm", HtmlFilter()},
        {kPdf, "*.pdf", PdfFilter()},   {kRtf, "*.rtf", RtfFilter()}, {kTxt, "*.txt", TextFilter()},
        {kXls, "*.xls", ExcelFilter()}, {kXml, "*.xml", XmlFilter()},
    };
    static const std::vector<SaveFileType> fichiersBis = {
        {kDoc, "*.doc", RtfFilter()}, {kHtm, "*.htm", HtmlFilter()}, {kPdf, "*.pdf", PdfFilter()},
        {kRtf, "*.rtf", RtfFilter()}, {kTxt, "*.txt", TextFilter()},
    };
    if (page >= 1 && page <= 3) return fichiers;
    if (page == 4) return fichiersBis;
    throw Error("No table on page " + std::to_string(page));
}

const SaveFileType* FindSaveFileType(int page, const std::string& extension) {
    // Only the argument is lowered, so patterns must be written in lower case: "PDF" becomes "pdf"
    // and matches "*.pdf" without its first two characters.
    for (const SaveFileType& type : SaveFileTypes(page))
        if (type.Extension() == Lower(extension)) return &type;
    return nullptr;
}

std::string DefaultFileName(int page) {
    switch (page) {
    case 1:
        // The literal is split because a hex escape takes every hex digit after it: joined, the
        // "f" of "flexions" would be read as part of \xE9.
        return "TRACINOR_Les d\xE9"
               "flexions";
    case 2:
        return "TRACINOR_Les intervalles";
    case 3:
        return "TRACINOR_Les indices";
    case 4:
        return "TRACINOR_Le dictionnaire";
    default:
        throw Error("No table on page " + std::to_string(page));
    }
}

} // namespace tracinor
