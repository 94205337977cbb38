// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Magnetic.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

namespace tracinor {

// Turns left-button drags on a window and its registered children into moves that stick to the
// taskbar and the screen's edges. The event filter converts pointer positions to the window's
// client coordinates and feeds Press, Move and Release, which share the remembered point, the drag
// flags and the taskbar strip read at the press. Move takes each place from MagneticPosition, or
// hands the drag to the compositor where the program cannot place windows. Release tells the
// filter whether to consume the event, so a press that never became a drag still ends as a click.
QPoint MagneticPosition(QPoint proposed, int width, int height, const TSnapRect& screen,
                        const std::optional<TSnapRect>& taskbar, int distance) {
    int left = proposed.x();
    int top = proposed.y();
    if (taskbar) {
        // The window's top is tried before its bottom. With the taskbar's top at 1040, a height of
        // 600 and a proposed top of 435, the bottom at 1035 is 5 away, so top becomes 440.
        if (std::abs(top - taskbar->Bottom) < distance)
            top = taskbar->Bottom;
        else if (std::abs(top + height - taskbar->Top) < distance)
            top = taskbar->Top - height;
        if (std::abs(left - taskbar->Right) < distance)
            left = taskbar->Right;
        else if (std::abs(left + width - taskbar->Left) < distance)
            left = taskbar->Left - width;
    }
    const int screenWidth = screen.Right - screen.Left;
    const int screenHeight = screen.Bottom - screen.Top;
    // Working from the screen's own origin keeps the limits right on a second screen: with Left
    // 1920, a left of 1925 gives x 5, which snaps back to 1920.
    int x = left - screen.Left;
    int y = top - screen.Top;
    if (x < distance) x = 0;
    // One-sided tests also catch positions beyond the edge. On a 1920 screen an 800 wide window
    // snaps to 1120 from any x above 1110.
    if (x > screenWidth - width - distance) x = screenWidth - width;
    if (y < distance) y = 0;
    if (y > screenHeight - height - distance) y = screenHeight - height;
    x = std::max(x, 0);
    y = std::max(y, 0);
    return {screen.Left + x, screen.Top + y};
}

bool PlatformMovesWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::optional<TSnapRect> TaskbarOf(const QRect& geometry, const QRect& available) {
    const int left = geometry.left(), top = geometry.top();
    // QRect::right() is one less than left plus width, so the exclusive edges are computed here.
    const int right = geometry.left() + geometry.width();
    const int bottom = geometry.top() + geometry.height();
    const int availableRight = available.left() + available.width();
    const int availableBottom = available.top() + available.height();
    if (availableBottom < bottom) return TSnapRect{left, availableBottom, right, bottom};
    if (available.top() > top) return TSnapRect{left, top, right, available.top()};
    if (available.left() > left) return TSnapRect{left, top, available.left(), bottom};
    if (availableRight < right) return TSnapRect{availableRight, top, right, bottom};
    return std::nullopt;
}

TMagnetic::TMagnetic(QWidget& window)
    : QObject(&window), DragDistance(QGuiApplication::styleHints()->startDragDistance()),
      MovesWindow(PlatformMovesWindows()), window_(window) {
    window_.installEventFilter(this);
}

void TMagnetic::AddSurface(QWidget* child) {
    child->installEventFilter(this);
}

void TMagnetic::AddChildWindow(QWidget* child) {
    childWindows_.push_back(child);
    child->installEventFilter(this);
}

void TMagnetic::Press(QPoint client) {
    // Checked only at the press: clearing Active during a drag does not stop it.
    if (!Active) return;
    dragging_ = true;
    started_ = false;
    remembered_ = client;
    taskbar_.reset();
    if (SnapToTaskbar)
        if (const QScreen* screen = window_.screen())
            taskbar_ = TaskbarOf(screen->geometry(), screen->availableGeometry());
}

void TMagnetic::Move(QPoint client) {
    if (!dragging_) return;
    // The window stays where it is until the drag starts, so the pointer's client position
    // tells how far it went.
    if (!started_) {
        if ((client - remembered_).manhattanLength() < DragDistance) return;
        started_ = true;
        // The compositor's move follows the pointer until the button is released; it starts
        // from the press, which the button still holds.
        if (!MovesWindow)
            if (QWindow* handle = window_.windowHandle()) handle->startSystemMove();
    }
    if (!MovesWindow) return;
    // The client position is relative to the window, so each difference is what remains to travel.
    // While an edge holds the window the difference grows, until the proposed place is far enough
    // away to break free.
    const QPoint proposed = window_.pos() + (client - remembered_);
    TSnapRect screen{0, 0, 0, 0};
    if (const QScreen* s = window_.screen()) {
        const QRect g = s->geometry();
        screen = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    const QPoint place = MagneticPosition(proposed, window_.width(), window_.height(), screen,
                                          taskbar_, SnapDistance);
    if (place != window_.pos()) window_.move(place);
}

bool TMagnetic::Release() {
    // Read before the flags are cleared, since both feed the answer.
    const bool dragged = dragging_ && started_;
    dragging_ = false;
    started_ = false;
    return dragged;
}

bool TMagnetic::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press that nothing inside a child window took ends there, not on the window.
        if (std::find(childWindows_.begin(), childWindows_.end(), watched) != childWindows_.end())
            return mouse->button() == Qt::LeftButton;
        if (mouse->button() == Qt::LeftButton)
            Press(widget->mapTo(&window_, mouse->position().toPoint()));
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The global position is mapped through the window's current place, because the window
        // itself moves between events.
        if (mouse->buttons() & Qt::LeftButton)
            Move(window_.mapFromGlobal(mouse->globalPosition().toPoint()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) return Release();
        return false;
    }
    default:
        return false;
    }
}

} // namespace tracinor
