// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/JLabel.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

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

// The mark of the entry of the page shown, once a key has been used in the window: a bar at its
// left in its text colour, so that the page shown is told by more than the entry's red.
void DrawShownMark(QPainter& painter, const TJLabel& entry, const QColor& colour) {
    if (!entry.ShowsPage || !entry.Marked() || !ShowsKeyboardCues(entry)) return;
    painter.fillRect(QRect(5, 5, 3, entry.height() - 10), colour);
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

void TJLabel::SetMarked(bool marked) {
    if (marked == marked_) return;
    marked_ = marked;
    update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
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
    DrawShownMark(painter, *this, fontColor_);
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
    if (!TakeActivationKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The click of a pointer resting on the label: the capture ends, the next move takes the
    // hover colours. With no pointer on it, the label shows what a click leaves once the pointer
    // has left it: its off colours, which the click's handler may just have set.
    const bool pointerOn = captured_;
    captured_ = false;
    emit Click();
    if (!pointerOn) {
        color_ = OffMoveBColor;
        fontColor_ = OffMoveFColor;
        update();
    }
}

void OpenWithDefaultApplication(const QUrl& address, std::function<void(bool opened)> ended) {
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        ended(QDesktopServices::openUrl(address));
        return;
    }
    // Owned by nobody until it ends: an application that xdg-open waits for must outlive the
    // window, which a QProcess deleted with it would kill. Its messages go to standard error.
    auto* process = new QProcess;
    process->setProgram(launcher);
    process->setArguments({address.toString(QUrl::FullyEncoded)});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto end = std::make_shared<std::function<void(bool)>>(std::move(ended));
    QObject::connect(process, &QProcess::finished, process,
                     [process, end](int code, QProcess::ExitStatus status) {
                         (*end)(status == QProcess::NormalExit && code == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, end](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         (*end)(false);
                         process->deleteLater();
                     });
    process->start();
}

TLinkLabel::TLinkLabel(const QString& caption, const QUrl& address, QWidget* parent)
    : QWidget(parent), Opener(OpenWithDefaultApplication), TextColor(Qt::black), caption_(caption),
      address_(address) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &TLinkLabel::Click, this, [this] { Open(false); });
}

void TLinkLabel::Open(bool fromKeyboard) {
    QPointer<TLinkLabel> label(this);
    Opener(address_, [label, fromKeyboard](bool opened) {
        if (!opened && fromKeyboard && label && label->KeyboardOpenFailed)
            label->KeyboardOpenFailed();
    });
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
        Open(true);
    else
        QWidget::keyPressEvent(event);
}

} // namespace tracinor
