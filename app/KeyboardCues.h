// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keyboard cues: the focus marks of the window's labels and grids, and the mark of the entry of
// the page shown, stay hidden until a key is used in their window, so the window looks the same
// as long as only the pointer drives it.
#include <QVariant>
#include <QWidget>

namespace tracinor {

inline constexpr const char* kKeyboardCuesProperty = "KeyboardCues";

// Whether a key has been used in the widget's window.
inline bool ShowsKeyboardCues(const QWidget& widget) {
    return widget.window()->property(kKeyboardCuesProperty).toBool();
}

// Marks the widget's window as driven by the keyboard; repaints it with its marks.
inline void UseKeyboardCues(QWidget& widget) {
    QWidget* window = widget.window();
    if (window->property(kKeyboardCuesProperty).toBool()) return;
    window->setProperty(kKeyboardCuesProperty, true);
    window->update();
}

} // namespace tracinor
