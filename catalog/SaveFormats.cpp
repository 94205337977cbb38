#include "catalog/SaveFormats.h"

#include <cctype>

#include "export/html_xml/HtmlFilter.h"
#include "export/html_xml/XmlFilter.h"
#include "export/pdf/PdfFilter.h"
#include "export/text/TextFilters.h"

namespace tracinor {

namespace {

const char* const kCsv = " Fichiers Comma Separated Values [*.CSV)";
const char* const kDoc = " Fichiers Microsoft Word (*.DOC)";
const char* const kHtm = " Fichiers HyperText Markup Language (*.HTML)  ";
const char* const kPdf = " Fichiers Acrobat Format (*.PDF)";
const char* const kRtf = " Fichiers Rich Text Format (*.RTF)";
const char* const kTxt = " Fichiers Texte (*.TXT)";
const char* const kXls = " Fichiers Microsoft Excel (*.XLS)";
const char* const kXml = " Fichiers Extensible Markup Language (*.XML)";

// The filters each type creates.

// Text-item filters.
TRpExportFilterFactory CsvFilter() {
    return [](const std::string& file) { return std::make_unique<TRpCommaSeparatedFilter>(file); };
}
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

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

const std::vector<SaveFileType>& TableFileTypes() {
    static const std::vector<SaveFileType> fichiers = {
        {kCsv, "*.csv", CsvFilter()},   {kDoc, "*.doc", RtfFilter()}, {kHtm, "*.htm", HtmlFilter()},
        {kPdf, "*.pdf", PdfFilter()},   {kRtf, "*.rtf", RtfFilter()}, {kTxt, "*.txt", TextFilter()},
        {kXls, "*.xls", ExcelFilter()}, {kXml, "*.xml", XmlFilter()},
    };
    return fichiers;
}

const std::vector<SaveFileType>& DictionaryFileTypes() {
    static const std::vector<SaveFileType> fichiersBis = {
        {kDoc, "*.doc", RtfFilter()}, {kHtm, "*.htm", HtmlFilter()}, {kPdf, "*.pdf", PdfFilter()},
        {kRtf, "*.rtf", RtfFilter()}, {kTxt, "*.txt", TextFilter()},
    };
    return fichiersBis;
}

const SaveFileType* FindFileType(const std::vector<SaveFileType>& types,
                                 const std::string& extension) {
    const std::string wanted = Lower(extension);
    for (const SaveFileType& type : types)
        if (type.Extension() == wanted) return &type;
    return nullptr;
}

} // namespace tracinor
