#include "app/JLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

namespace tracinor {

TJLabel::TJLabel(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TJLabel::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TJLabel::PointerMoved(const QPoint& position) {
    if (!rect().contains(position)) {
        if (captured_) PointerLeft();
        return;
    }
    if (captured_) return;
    captured_ = true;
    if (isEnabled() && isVisible() && window()->isActiveWindow()) {
        color_ = OnMoveBColor;
        fontColor_ = OnMoveFColor;
        update();
    }
}

void TJLabel::PointerLeft() {
    captured_ = false;
    color_ = OffMoveBColor;
    fontColor_ = OffMoveFColor;
    update();
}

void TJLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    painter.setFont(font());
    painter.setPen(fontColor_);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void TJLabel::mouseMoveEvent(QMouseEvent* event) {
    PointerMoved(event->position().toPoint());
}

void TJLabel::enterEvent(QEnterEvent* event) {
    PointerMoved(event->position().toPoint());
}

void TJLabel::leaveEvent(QEvent*) {
    PointerLeft();
}

void TJLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void TJLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    // The button's release ends the capture: the next move over the label takes the hover
    // colours again (a label that its click painted shows them from then on).
    if (event->button() == Qt::LeftButton) captured_ = false;
    if (click) emit Click();
}

TLinkLabel::TLinkLabel(const QString& caption, const QUrl& address, QWidget* parent)
    : QWidget(parent), TextColor(Qt::black), caption_(caption), address_(address) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &TLinkLabel::Click, this, [this] { QDesktopServices::openUrl(address_); });
}

void TLinkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(hovered_ ? HoverColor : TextColor);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void TLinkLabel::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void TLinkLabel::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

} // namespace tracinor
