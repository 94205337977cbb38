// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a screen smaller than it: at a large scale factor the window's 800 x 600
// pixels can be larger than the screen's available area. The window is then made as large as the
// area, and what it shows, its surface, scrolls under it: by its scroll bars, by the wheel, and
// by itself so that the control with the keyboard's focus, and the grid's cell, are seen.
#include "app/Programme.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tracinor {
namespace {

// What is seen around the focused control, so that a line beside it shows with it (the credit
// line above the mail link).
constexpr int kFocusMargin = 24;

// One axis of BringIntoView: the offset at which [first, last] is seen in `seen` pixels, its
// first pixel where it is longer.
int OffsetShowing(int offset, int first, int last, int seen) {
    if (last >= offset + seen) offset = last - seen + 1;
    if (first < offset) offset = first;
    return offset;
}

} // namespace

void TProgramForm::FitTo(const QRect& available) {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool across = kSurfaceWidth > available.width();
    bool down = kSurfaceHeight > available.height();
    // A bar along one edge takes room from the other direction.
    if (across && !down) down = kSurfaceHeight + bar > available.height();
    if (down && !across) across = kSurfaceWidth + bar > available.width();
    if (!across && !down) {
        delete horizontalBar_;
        delete verticalBar_;
        horizontalBar_ = verticalBar_ = nullptr;
        ScrollSurfaceTo({0, 0});
        setFixedSize(kSurfaceWidth, kSurfaceHeight);
        return;
    }
    const auto makeBar = [this](QScrollBar*& made, Qt::Orientation orientation) {
        if (made) return;
        made = new QScrollBar(orientation, this);
        made->setObjectName(orientation == Qt::Horizontal ? QStringLiteral("HorizontalBar")
                                                          : QStringLiteral("VerticalBar"));
        made->setFocusPolicy(Qt::NoFocus); // the keyboard scrolls by moving the focus
        connect(made, &QScrollBar::valueChanged, this, [this, made](int value) {
            QPoint offset = offset_;
            (made->orientation() == Qt::Horizontal ? offset.rx() : offset.ry()) = value;
            ScrollSurfaceTo(offset);
        });
        made->show();
    };
    if (across) {
        makeBar(horizontalBar_, Qt::Horizontal);
    } else {
        delete horizontalBar_;
        horizontalBar_ = nullptr;
    }
    if (down) {
        makeBar(verticalBar_, Qt::Vertical);
    } else {
        delete verticalBar_;
        verticalBar_ = nullptr;
    }
    setFixedSize(across ? available.width() : kSurfaceWidth + bar,
                 down ? available.height() : kSurfaceHeight + bar);
    PlaceScrollBars();
}

QSize TProgramForm::SeenSize() const {
    return QSize(width() - (verticalBar_ ? verticalBar_->width() : 0),
                 height() - (horizontalBar_ ? horizontalBar_->height() : 0));
}

void TProgramForm::PlaceScrollBars() {
    const QSize seen = SeenSize();
    if (horizontalBar_) {
        horizontalBar_->setGeometry(0, seen.height(), seen.width(), height() - seen.height());
        horizontalBar_->setRange(0, kSurfaceWidth - seen.width());
        horizontalBar_->setPageStep(seen.width());
        horizontalBar_->setSingleStep(20);
        horizontalBar_->raise();
    }
    if (verticalBar_) {
        verticalBar_->setGeometry(seen.width(), 0, width() - seen.width(), seen.height());
        verticalBar_->setRange(0, kSurfaceHeight - seen.height());
        verticalBar_->setPageStep(seen.height());
        verticalBar_->setSingleStep(20);
        verticalBar_->raise();
    }
    ScrollSurfaceTo(offset_);
}

void TProgramForm::ScrollSurfaceTo(QPoint offset) {
    const QSize seen = SeenSize();
    offset.setX(std::clamp(offset.x(), 0, std::max(0, kSurfaceWidth - seen.width())));
    offset.setY(std::clamp(offset.y(), 0, std::max(0, kSurfaceHeight - seen.height())));
    if (horizontalBar_) horizontalBar_->setValue(offset.x());
    if (verticalBar_) verticalBar_->setValue(offset.y());
    if (offset == offset_) return;
    const QPoint step = offset_ - offset;
    offset_ = offset;
    // Every control of the surface moves; the bars and the windows the window owns stay.
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child == horizontalBar_ || child == verticalBar_)
            continue;
        child->move(child->pos() + step);
    }
    update();
}

void TProgramForm::BringIntoView(const QRect& area) {
    const QSize seen = SeenSize();
    ScrollSurfaceTo({OffsetShowing(offset_.x(), area.left(), area.right(), seen.width()),
                     OffsetShowing(offset_.y(), area.top(), area.bottom(), seen.height())});
}

// The focused control, or the grid's cell, with a margin around it.
void TProgramForm::BringFocusIntoView() {
    if (!horizontalBar_ && !verticalBar_) return;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != this || !focused->isVisible()) return;
    QRect area(focused->mapTo(this, QPoint(0, 0)), focused->size());
    if (auto* grid = qobject_cast<TStringAlignGrid*>(focused)) {
        const QRect cell = grid->CellRect(grid->CurrentColumn(), grid->CurrentRow());
        if (!cell.isEmpty())
            area = QRect(grid->viewport()->mapTo(this, cell.topLeft()), cell.size());
    }
    area.translate(offset_);
    area.adjust(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin);
    BringIntoView(area.intersected(QRect(0, 0, kSurfaceWidth, kSurfaceHeight)));
}

QRect WholeAvailableArea(const QScreen& screen) {
    QRect area = screen.availableGeometry();
    // At a fractional scale Qt rounds the area's size to whole pixels, up as well as down: one
    // pixel less keeps the window inside it.
    const qreal ratio = screen.devicePixelRatio();
    if (ratio != std::floor(ratio)) area.setSize(area.size() - QSize(1, 1));
    return area;
}

void TProgramForm::FitToScreen() {
    if (const QScreen* screen = this->screen()) FitTo(WholeAvailableArea(*screen));
}

// The wheel over any part of the surface that does not take it itself (a grid scrolled to its
// end passes it on) scrolls the surface.
void TProgramForm::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    QScrollBar* bar =
        std::abs(delta.x()) > std::abs(delta.y()) || !verticalBar_ ? horizontalBar_ : verticalBar_;
    if (!bar) {
        event->ignore();
        return;
    }
    QApplication::sendEvent(bar, event);
}

} // namespace tracinor
