#include "app/JLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

#include "app/KeyboardCues.h"

namespace tracinor {

bool IsActivationKey(const QKeyEvent& event) {
    const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier || event.isAutoRepeat()) return false;
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ||
           event.key() == Qt::Key_Space;
}

namespace {

// Enter or Space on a focused label: accepted, for the label's click.
bool TakeActivationKey(QKeyEvent& event) {
    if (!IsActivationKey(event)) return false;
    event.accept();
    return true;
}

// The focus mark: a dotted rectangle just inside the label, in its text colour. QWidget's own
// focus handlers repaint a label that takes or loses the focus.
void DrawFocusMark(QPainter& painter, const QWidget& label, const QColor& colour) {
    if (!label.hasFocus() || !ShowsKeyboardCues(label)) return;
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(label.rect().adjusted(2, 2, -3, -3));
}

} // namespace

TJLabel::TJLabel(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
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
    DrawFocusMark(painter, *this, fontColor_);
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

void TJLabel::keyPressEvent(QKeyEvent* event) {
    if (TakeActivationKey(*event))
        emit Click();
    else
        QWidget::keyPressEvent(event);
}

TLinkLabel::TLinkLabel(const QString& caption, const QUrl& address, QWidget* parent)
    : QWidget(parent), TextColor(Qt::black), caption_(caption), address_(address) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &TLinkLabel::Click, this, [this] { QDesktopServices::openUrl(address_); });
}

void TLinkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(hovered_ ? HoverColor : TextColor);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
    DrawFocusMark(painter, *this, hovered_ ? HoverColor : TextColor);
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

void TLinkLabel::keyPressEvent(QKeyEvent* event) {
    if (TakeActivationKey(*event))
        emit Click();
    else
        QWidget::keyPressEvent(event);
}

} // namespace tracinor
