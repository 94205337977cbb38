// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table as Copier puts it on the clipboard, and the clipboard it goes to.
#include <QString>

#include "catalog/ReferenceTables.h"

namespace tracinor {

// Every cell of every row followed by a tab, each line ended by CR LF, header row first;
// Windows-1252 texts as their Unicode characters.
QString TableClipboardText(const ReferenceTable& table);

// Empties the clipboard and gives it `text` as plain text; reports nothing.
void PutOnClipboard(const QString& text);

} // namespace tracinor
