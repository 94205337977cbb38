#pragma once
// The file types of the two save dialogs, in list order, with the filter each one creates.
#include <string>
#include <vector>

#include "report_run/ExportFilter.h"

namespace tracinor {

struct SaveFileType {
    std::string Description;       // as the dialog shows it, Windows-1252, blanks included
    std::string Pattern;           // "*.csv"
    TRpExportFilterFactory Create; // the filter for a file name

    std::string Extension() const { return Pattern.substr(2); } // "csv"
};

// The eight types of the four-column tables' dialog.
const std::vector<SaveFileType>& TableFileTypes();
// The five types of the dictionary's dialog.
const std::vector<SaveFileType>& DictionaryFileTypes();

// The type of a list with the given extension (without "*.", any case); null when the list has
// none.
const SaveFileType* FindFileType(const std::vector<SaveFileType>& types,
                                 const std::string& extension);

} // namespace tracinor
