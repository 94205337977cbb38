// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The faces the window draws in. A family the window asks for resolves by a list of our own,
// whatever fontconfig's aliases say, as the saves' faces do (platform/fonts/FontLookup.cpp): to the
// family itself when it is installed, else to the first installed face of its list, all of
// them in the fonts the package depends on. So the window looks the same on every system that
// has those fonts, a minimal one as a full desktop:
//   "MS Sans Serif" (the main window, its grids)   DejaVu Sans (fonts-dejavu-core)
//   "Arial" (the titles and links of the pages)     Liberation Sans, else Arimo (fonts-liberation2)
//   "Times New Roman", "Courier New"               Liberation Serif, Liberation Mono, else
//                                                  Tinos, Cousine
//   "Sans Serif", "sans-serif" (the application's   DejaVu Sans
//   font without a desktop of its own: the dialogs,
//   the file dialog, the help window, the messages)
// A family of neither kind, or one none of whose faces is installed, stays as it is: Qt then
// draws what fontconfig offers for it.
#include <QFont>
#include <QString>

namespace tracinor {

// The installed family the window draws `family` in.
QString WindowFamily(const QString& family);

// `font` with its family replaced by the one the window draws it in.
QFont WindowFace(QFont font);

// Sets the application's font (Qt's or the desktop's) to its family resolved so, before any
// widget is made.
void UseWindowFaces();

} // namespace tracinor
