// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UserDialogs.h"

#include <QMessageBox>
#include <memory>

namespace tracinor {

int TQtDialogs::Message(QWidget* owner, const QString& text, TMsgDlgType type,
                        TMsgDlgButtons buttons) {
    // The box lives only for this call: ExecCentered borrows it by reference, and it is destroyed
    // on return once the result is known.
    const std::unique_ptr<QMessageBox> dialog = CreateMessageDialog(owner, text, type, buttons);
    return ExecCentered(owner, *dialog);
}

std::optional<TSaveAnswer> TQtDialogs::Save(QWidget* owner, TSaveDialog& dialog) {
    return ExecuteSaveDialog(owner, dialog);
}

void TQtDialogs::Error(QWidget* owner, const QString& text) {
    // With mbOK as the sole button there is no choice to report, so the result is dropped.
    const std::unique_ptr<QMessageBox> dialog =
        CreateMessageDialog(owner, text, TMsgDlgType::mtError, mbOK);
    ExecCentered(owner, *dialog);
}

} // namespace tracinor
