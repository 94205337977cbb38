// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's style: the platform's own, each of its standard icons made once.
#include <QIcon>
#include <QProxyStyle>
#include <map>
#include <utility>

namespace tracinor {

// Qt's pixmap cache keeps a key for every pixmap an icon has drawn, for as long as the program
// runs, even once the pixmap itself is gone (Qt 6.4); a standard icon made anew draws new
// pixmaps. So every file dialog and message box, which ask the style for their icons again,
// left keys behind: about 2.5 KB a save. Made once, the icons draw the same pixmaps, whose keys
// are found again.
class TStableIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable std::map<std::pair<StandardPixmap, Qt::LayoutDirection>, QIcon> icons_;
};

// Makes TStableIconStyle, over the platform's style, the application's style, before any widget
// is made.
void UseStableIcons();

} // namespace tracinor
