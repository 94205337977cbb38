// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/SaveFormats.h"

#include <cctype>

#include <sys/stat.h>

#include "export/html_xml/HtmlFilter.h"
#include "export/html_xml/XmlFilter.h"
#include "export/pdf/PdfFilter.h"
#include "export/sheet/XlsxFilter.h"
#include "export/text/TextFilters.h"

namespace tracinor {

namespace {

// Builds the two lists of save types, looks a type up by extension, and completes and checks the
// file names a save is given. A lookup returns a pointer into the list it was passed; the two
// lists here are built on first use and never changed, so pointers into them stay good until the
// program exits. These texts are for display only: lookups go by the pattern beside them.
const char* const kCsv = " Fichiers Comma Separated Values [*.CSV)";
const char* const kDoc = " Fichiers Microsoft Word (*.DOC)";
const char* const kHtm = " Fichiers HyperText Markup Language (*.HTML)  ";
const char* const kPdf = " Fichiers Acrobat Format (*.PDF)";
const char* const kRtf = " Fichiers Rich Text Format (*.RTF)";
const char* const kTxt = " Fichiers Texte (*.TXT)";
const char* const kXls = " Fichiers Microsoft Excel (*.XLS)";
const char* const kXml = " Fichiers Extensible Markup Language (*.XML)";
const char* const kXlsx = " Fichiers Microsoft Excel 2007 et plus (*.XLSX)";

std::string Lower(std::string s) {
    // The cast to unsigned char matters for bytes above 0x7F, since tolower is undefined for
    // negative values other than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

const std::vector<SaveFileType>& TableFileTypes() {
    // Patterns must start with "*." and be in lower case: Extension() drops two characters, and
    // FindFileType lowers only the extension it is asked for. The doc and rtf entries create the
    // same filter and differ only in text and pattern.
    static const std::vector<SaveFileType> fichiers = {
        {kCsv, "*.csv", FactoryOf<TRpCommaSeparatedFilter>()},
        {kDoc, "*.doc", FactoryOf<TRpRTFExportFilter>()},
        {kHtm, "*.htm", FactoryOf<TRpGHTMLDocumentFilter>()},
        {kPdf, "*.pdf", FactoryOf<TRpPDFDocumentFilter>()},
        {kRtf, "*.rtf", FactoryOf<TRpRTFExportFilter>()},
        {kTxt, "*.txt", FactoryOf<TRpAsciiExportFilter>()},
        {kXls, "*.xls", FactoryOf<TRpXLSFilter>()},
        {kXml, "*.xml", FactoryOf<TRpXDocumentFilter>()},
        {kXlsx, "*.xlsx", FactoryOf<TRpXLSXFilter>()},
    };
    return fichiers;
}

const std::vector<SaveFileType>& DictionaryFileTypes() {
    static const std::vector<SaveFileType> fichiersBis = {
        {kDoc, "*.doc", FactoryOf<TRpRTFExportFilter>()},
        {kHtm, "*.htm", FactoryOf<TRpGHTMLDocumentFilter>()},
        {kPdf, "*.pdf", FactoryOf<TRpPDFDocumentFilter>()},
        {kRtf, "*.rtf", FactoryOf<TRpRTFExportFilter>()},
        {kTxt, "*.txt", FactoryOf<TRpAsciiExportFilter>()},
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

std::string SaveFileName(const std::string& name, const std::string& extension) {
    // Only the part after the last slash counts, so a dot in a folder's name does not stop the
    // extension: "a.b/notes" becomes "a.b/notes.csv".
    const size_t slash = name.find_last_of('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.find('.') != std::string::npos) return name;
    return name + "." + extension;
}

SaveNameFault SaveNameFaultOf(const std::string& name) {
    if (name.empty()) return SaveNameFault::NoName;
    const size_t slash = name.find_last_of('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    // Judged from the text alone, before the disk is asked, so "new/" is a folder even when
    // nothing of that name exists.
    if (last.empty() || last == "." || last == "..") return SaveNameFault::Folder;
    struct stat info;
    // stat follows symbolic links, so a link is judged by its target. When stat fails, as for a
    // file not yet created, the name passes and any other trouble is left to the save itself.
    if (::stat(name.c_str(), &info) == 0) {
        // Tested first because a folder is not a regular file either and would get the wrong
        // fault.
        if (S_ISDIR(info.st_mode)) return SaveNameFault::Folder;
        if (!S_ISREG(info.st_mode)) return SaveNameFault::NotRegular;
    }
    return SaveNameFault::None;
}

std::string SaveNameProblem(const std::string& name) {
    switch (SaveNameFaultOf(name)) {
    case SaveNameFault::NoName:
        return "no file name given";
    case SaveNameFault::Folder:
        return "\"" + name + "\" is a folder";
    case SaveNameFault::NotRegular:
        return "\"" + name + "\" is not a regular file";
    case SaveNameFault::None:
        break;
    }
    return {};
}

} // namespace tracinor
