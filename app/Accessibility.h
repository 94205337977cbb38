// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader learns of the window: the sidebar entries as buttons (those of the pages as
// radio buttons, checked while their page is shown) and the links as links, each named by its
// caption, each grid as a table with its header row, rows, columns and cell texts, and the help's
// pages as documents read line by line.
#include <QAccessible>
#include <QWidget>

namespace tracinor {

// Installs the accessibility of the window's own widgets (once; later calls do nothing). The main
// window installs it before it creates them.
void InstallAccessibility();

// Tells a screen reader, while `widget` has the keyboard, of `object` (its `child`, if not -1) as
// if the focus had moved there: readers say the object the focus comes to, and few changes of the
// object that has it (a list's new type, a page shown). The reader follows the keyboard again at
// its next move.
void TellAsFocus(const QWidget& widget, QObject& object, int child = -1);

} // namespace tracinor
