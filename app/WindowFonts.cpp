#include "app/WindowFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <array>
#include <initializer_list>

namespace tracinor {
namespace {

struct WindowSubstitution {
    const char* family;
    std::array<const char*, 2> faces; // in order of preference; null when fewer
};

constexpr WindowSubstitution kWindowSubstitutions[] = {
    {"MS Sans Serif", {"DejaVu Sans", nullptr}},
    {"Sans Serif", {"DejaVu Sans", nullptr}},
    {"sans-serif", {"DejaVu Sans", nullptr}},
    {"Arial", {"Liberation Sans", "Arimo"}},
    {"Times New Roman", {"Liberation Serif", "Tinos"}},
    {"Courier New", {"Liberation Mono", "Cousine"}},
};

// Installed: a family of Qt's font database itself, never one fontconfig would alias to it.
bool Installed(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace

QString WindowFamily(const QString& family) {
    if (Installed(family)) return family;
    for (const WindowSubstitution& substitution : kWindowSubstitutions) {
        if (family.compare(QLatin1String(substitution.family), Qt::CaseInsensitive) != 0) continue;
        for (const char* face : substitution.faces)
            if (face && Installed(QLatin1String(face))) return QLatin1String(face);
        break;
    }
    return family;
}

void UseWindowFaces() {
    QFont font = QApplication::font();
    const QString family = WindowFamily(font.family());
    if (family == font.family()) return;
    font.setFamilies({family});
    QApplication::setFont(font);
}

} // namespace tracinor
