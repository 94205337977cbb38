#pragma once
// The file types of the two save dialogs, in list order, with the filter each one creates.
#include <memory>
#include <string>
#include <vector>

#include "report_run/ExportFilter.h"

namespace tracinor {

struct SaveFileType {
    std::string Description; // as the dialog shows it, Windows-1252, blanks included
    std::string Pattern;     // "*.csv"
    // Creates the filter for a file name; empty while this build has no filter for the type.
    TRpExportFilterFactory Create;

    std::string Extension() const { return Pattern.substr(2); } // "csv"
    bool Available() const { return static_cast<bool>(Create); }
};

// The types offered for the table of a page: eight for tables 1 to 3, five for the dictionary.
const std::vector<SaveFileType>& SaveFileTypes(int page);

// The file type of a page with the given extension (without "*.", any case); null when the
// page's dialog does not offer it.
const SaveFileType* FindSaveFileType(int page, const std::string& extension);

// "TRACINOR_Les déflexions" ... (Windows-1252, no extension).
std::string DefaultFileName(int page);

// The text of the error raised for a type whose filter this build does not have.
extern const char* const kFormatNotAvailable;

} // namespace tracinor
