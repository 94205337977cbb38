// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text Copier is to give a table, built here from its cells, independently of the program's
// own builder: every cell followed by a tab, every row ended by a carriage return and line feed.
#include <QString>
#include <string>

#include "catalog/ReferenceTables.h"
#include "platform/CodePages.h"

namespace tracinor {

inline QString ExpectedCopy(const ReferenceTable& table) {
    std::string text;
    for (int row = 0; row < table.RowCount(); ++row) {
        for (int column = 0; column < table.ColCount(); ++column)
            text += table.Cell(column, row) + "\t";
        text += "\r\n";
    }
    return QString::fromStdString(Utf8FromCp1252(text));
}

} // namespace tracinor
