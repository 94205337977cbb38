// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TableClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <string>

#include "app/QtText.h"
#include "platform/CodePages.h"

namespace tracinor {

// Builds a table's text as Windows-1252 bytes and converts it to Unicode once at the end, and
// separately replaces the clipboard's contents, doing nothing when Qt hands out no clipboard.
QString TableClipboardText(const ReferenceTable& table) {
    std::string text;
    for (int row = 0; row < table.RowCount(); ++row) {
        for (int column = 0; column < table.ColCount(); ++column) {
            text += table.Cell(column, row);
            text += '\t';
        }
        text += "\r\n";
    }
    return FromCp1252(text);
}

void PutOnClipboard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

} // namespace tracinor
