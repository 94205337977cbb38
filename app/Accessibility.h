#pragma once
// What a screen reader learns of the window: the sidebar entries as buttons and the links as
// links, each named by its caption, and each grid as a table with its header row, rows, columns
// and cell texts.
#include <QAccessible>

namespace tracinor {

// Installs the accessibility of the window's own widgets (once; later calls do nothing).
void InstallAccessibility();

// The child index of a grid cell in the grid's accessible table: the header row's cells first,
// then the data rows, row after row.
int AccessibleCellIndex(int columnCount, int row, int column);

} // namespace tracinor
