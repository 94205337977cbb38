// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CenteredMessage.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace tracinor {

// Builds the French message boxes, shows them centred on their owner and turns the button pressed
// into a TModalResult. CreateMessageDialog chooses caption, icon and buttons; ExecCentered then
// runs the box with a temporary event filter, returns the keyboard to the owner's window and reads
// the answer. The two meet in the button roles: a button with a role the final switch lacks comes
// back as mrCancel.
const char* const kApplicationTitle = "TRACINOR 1.0";

std::unique_ptr<QMessageBox> CreateMessageDialog(QWidget* owner, const QString& text,
                                                 TMsgDlgType type, TMsgDlgButtons buttons) {
    auto dialog = std::make_unique<QMessageBox>(owner);
    dialog->setText(text);
    // Plain text shows characters such as < as they are, where Qt would otherwise guess whether
    // the text is markup.
    dialog->setTextFormat(Qt::PlainText);
    switch (type) {
    case TMsgDlgType::mtConfirmation:
        dialog->setWindowTitle(QStringLiteral("Confirmation"));
        dialog->setIcon(QMessageBox::Question);
        break;
    case TMsgDlgType::mtInformation:
        dialog->setWindowTitle(QStringLiteral("Information"));
        dialog->setIcon(QMessageBox::Information);
        break;
    case TMsgDlgType::mtError:
        dialog->setWindowTitle(QString::fromLatin1(kApplicationTitle));
        dialog->setIcon(QMessageBox::Critical);
        break;
    }
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    // Each button is one bit: mbYes | mbNo is 3, which adds both and leaves OK out.
    if (buttons & mbYes) yes = dialog->addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    if (buttons & mbNo) no = dialog->addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    if (buttons & mbOK) {
        QPushButton* ok = dialog->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        dialog->setDefaultButton(ok);
        dialog->setEscapeButton(ok);
    }
    if (yes) dialog->setDefaultButton(yes);
    // Closing the box without a button then counts as this one, so a confirmation answers mrNo.
    if (no) dialog->setEscapeButton(no);
    return dialog;
}

namespace {

// Moves a dialog, once it has its final size on showing, so its centre is the owner's.
class CentreOnShow : public QObject {
public:
    explicit CentreOnShow(const QWidget& owner) : owner_(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QWidget*>(watched);
            // The frame's rectangle is used because move() also places the frame, so the title bar
            // needs no correction.
            QRect box = dialog->frameGeometry();
            box.moveCenter(owner_.frameGeometry().center());
            dialog->move(box.topLeft());
        }
        return false;
    }

private:
    // Only a reference, so the owner must outlive the filter.
    const QWidget& owner_;
};

} // namespace

void GiveFocusBack(QWidget* owner) {
    // Without a window manager nobody else hands the keyboard back once a dialog has gone.
    if (owner && owner->window()->isVisible()) owner->window()->activateWindow();
}

int ExecCentered(QWidget* owner, QMessageBox& dialog) {
    std::unique_ptr<CentreOnShow> centre;
    if (owner) {
        centre = std::make_unique<CentreOnShow>(*owner);
        dialog.installEventFilter(centre.get());
    }
    dialog.exec();
    if (centre) dialog.removeEventFilter(centre.get());
    GiveFocusBack(owner);
    const QAbstractButton* pressed = dialog.clickedButton();
    // Null means the box closed without a button Qt could take as the answer.
    if (!pressed) return mrCancel;
    switch (dialog.buttonRole(const_cast<QAbstractButton*>(pressed))) {
    case QMessageBox::YesRole:
        return mrYes;
    case QMessageBox::NoRole:
        return mrNo;
    case QMessageBox::AcceptRole:
        return mrOk;
    default:
        return mrCancel;
    }
}

} // namespace tracinor
