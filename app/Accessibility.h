// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader learns of the window: the sidebar entries as buttons and the links as
// links, each named by its caption, and each grid as a table with its header row, rows, columns
// and cell texts.
#include <QAccessible>

namespace tracinor {

// Installs the accessibility of the window's own widgets (once; later calls do nothing). The main
// window installs it before it creates them.
void InstallAccessibility();

} // namespace tracinor
