// SPDX-License-Identifier: GPL-3.0-or-later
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

// The nine types of the four-column tables' dialog. The workbook's filter (*.xlsx) writes the
// table's own cells: the run gives it the table's sheet (TTableReports::Export).
const std::vector<SaveFileType>& TableFileTypes();
// The five types of the dictionary's dialog.
const std::vector<SaveFileType>& DictionaryFileTypes();

// The type of a list with the given extension (without "*.", any case); null when the list has
// none.
const SaveFileType* FindFileType(const std::vector<SaveFileType>& types,
                                 const std::string& extension);

// The file a save writes for the name the user chose, the same in the window and on the
// command line: a name whose last part has no dot gets the extension ("notes" becomes
// "notes.csv"); a name whose last part has a dot is kept as it stands ("notes.", ".hidden",
// "a.b"), which is the name the save dialog asked about before replacing a file.
std::string SaveFileName(const std::string& name, const std::string& extension);

// Why a chosen name cannot be saved to: no name at all, a name that ends in a slash or names a
// folder ("dir/", ".", "/", an existing folder), or a name of an existing file that is not a
// regular file (a device such as "/dev/null", a pipe).
enum class SaveNameFault { None, NoName, Folder, NotRegular };
SaveNameFault SaveNameFaultOf(const std::string& name);

// The same in the command line's words, empty when the name can be saved to: "no file name
// given", "\"<name>\" is a folder", "\"<name>\" is not a regular file".
std::string SaveNameProblem(const std::string& name);

} // namespace tracinor
