// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <array>

namespace tracinor {
namespace {

struct WindowSubstitution {
    const char* family;
    std::array<const char*, 2> faces; // in order of preference; null when fewer
    // A generic name, no face's: Qt lists "Sans Serif" among its families but draws it in what
    // fontconfig's alias "sans-serif" picks, so it is always substituted.
    bool generic;
};

constexpr WindowSubstitution kWindowSubstitutions[] = {
    {"MS Sans Serif", {"DejaVu Sans", nullptr}, false},
    {"Sans Serif", {"DejaVu Sans", nullptr}, true},
    {"sans-serif", {"DejaVu Sans", nullptr}, true},
    {"Arial", {"Liberation Sans", "Arimo"}, false},
    {"Times New Roman", {"Liberation Serif", "Tinos"}, false},
    {"Courier New", {"Liberation Mono", "Cousine"}, false},
};

// Installed: a family of Qt's font database itself, never one fontconfig would alias to it.
bool Installed(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace

QString WindowFamily(const QString& family) {
    for (const WindowSubstitution& substitution : kWindowSubstitutions) {
        if (family.compare(QLatin1String(substitution.family), Qt::CaseInsensitive) != 0) continue;
        if (!substitution.generic && Installed(family)) return family;
        for (const char* face : substitution.faces)
            if (face && Installed(QLatin1String(face))) return QLatin1String(face);
        break;
    }
    return family;
}

QFont WindowFace(QFont font) {
    const QString family = WindowFamily(font.family());
    if (family != font.family()) font.setFamilies({family});
    return font;
}

void UseWindowFaces() {
    QFont font = QApplication::font();
    const QString family = WindowFamily(font.family());
    if (family == font.family()) return;
    font.setFamilies({family});
    QApplication::setFont(font);
}

} // namespace tracinor
