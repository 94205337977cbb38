// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One descriptor per reference table: everything the window, the commands and the command line
// need to know of a table, said once.
#include <string>
#include <vector>

#include "catalog/ReferenceTables.h"
#include "catalog/SaveFormats.h"

namespace tracinor {

// The template a table is laid out with.
enum class TTemplateKind {
    FourColumns, // `ReportFiches`: tables 1 to 3
    Dictionary,  // `ReportFichesBis`: the two-column dictionary
};

// Texts are Windows-1252 bytes, blanks included.
struct TableDescriptor {
    int Number;                  // 1 to 4, also the window's page of the table
    const char* Key;             // the command line's name: "deflexions"
    const char* PageTitle;       // above the grid on its page: "Les différents intervalles"
    const char* ReportTitle;     // the saved and printed title: "Les intervalles"
    const char* DefaultFileName; // the save dialog's file name: "TRACINOR_Les intervalles"
    TTemplateKind Template;
    const std::vector<SaveFileType>& FileTypes; // the save dialog's types, in list order

    const ReferenceTable& Cells() const { return Table(Number); }
    // The file type with the given extension (without "*.", any case); null when the table's
    // dialog does not offer it.
    const SaveFileType* FindFileType(const std::string& extension) const;
};

// The four tables, in page order.
const std::vector<TableDescriptor>& TableDescriptors();

// Whether a page of the window holds a table (1 to 4; 0 is the index, 5 the about page).
bool HasTable(int page);

// The table of a page; raises Error "No table on page N" for a page without one.
const TableDescriptor& TableOfPage(int page);

} // namespace tracinor
