// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dragging the borderless main window by its surface, with snapping to the screen's edges and to
// the taskbar; where only the compositor may move windows (Wayland), the drag is its own move.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <optional>
#include <vector>

class QWidget;

namespace tracinor {

// A rectangle in screen pixels, right and bottom exclusive.
struct TSnapRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Where a window of `width` x `height` dragged to (left, top) lands: first onto the taskbar's
// edges within `distance` pixels, then onto the screen's edges, never leaving the screen. A
// window wider or higher than the screen keeps its left or top on the screen's: its top-left never
// goes above or left of the screen's.
QPoint MagneticPosition(QPoint proposed, int width, int height, const TSnapRect& screen,
                        const std::optional<TSnapRect>& taskbar, int distance = 10);

// Whether the platform lets the program place its own windows: not on Wayland, where the
// compositor alone places them.
bool PlatformMovesWindows();

// The taskbar of a screen: the strip of its geometry outside its available geometry, if any.
std::optional<TSnapRect> TaskbarOf(const QRect& geometry, const QRect& available);

// `Magnetic1`: watches the left button on the window and on the children it is given; a press
// remembers the pointer, and once the pointer has gone the platform's drag distance from there
// with the button held, each move moves the window to the snapped place (where the platform does
// not move windows, the compositor's move starts there instead). Below that distance a press and
// a release are a click; the release that ends a drag is not passed on.
class TMagnetic : public QObject {
    Q_OBJECT

public:
    explicit TMagnetic(QWidget& window);

    bool Active = true;
    int SnapDistance = 10;
    bool SnapToTaskbar = true;
    // How far the pointer goes before a press becomes a drag (the platform's start drag distance).
    int DragDistance;
    // False where the platform does not move windows (PlatformMovesWindows): once a press becomes
    // a drag, the compositor is asked to move the window with the pointer (its own move, without
    // this snapping) and the window does not move itself.
    bool MovesWindow;

    // A child whose surface drags the window too.
    void AddSurface(QWidget* child);
    // A child window (the page area): a press on it or on what it holds never drags the window.
    void AddChildWindow(QWidget* child);

    // The drag, in the window's client coordinates.
    void Press(QPoint client);
    void Move(QPoint client);
    // True when the press had become a drag.
    bool Release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    bool dragging_ = false;
    bool started_ = false;
    QPoint remembered_;
    std::optional<TSnapRect> taskbar_;
    std::vector<const QObject*> childWindows_;
};

} // namespace tracinor
