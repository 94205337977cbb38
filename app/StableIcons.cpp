// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StableIcons.h"

#include <QApplication>
#include <QWidget>

namespace tracinor {

QIcon TStableIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                     const QWidget* widget) const {
    // An option may ask for an icon of its own state; only the plain ones are kept.
    if (option) return QProxyStyle::standardIcon(icon, option, widget);
    // The arrows point the way the widget reads.
    const Qt::LayoutDirection direction =
        widget ? widget->layoutDirection() : QApplication::layoutDirection();
    const auto key = std::make_pair(icon, direction);
    const auto found = icons_.find(key);
    if (found != icons_.end()) return found->second;
    const QIcon made = QProxyStyle::standardIcon(icon, option, widget);
    icons_.emplace(key, made);
    return made;
}

void UseStableIcons() {
    QApplication::setStyle(new TStableIconStyle);
}

} // namespace tracinor
