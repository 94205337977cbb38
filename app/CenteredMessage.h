// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal message dialogs of the main window: their types, buttons and answers, and the
// dialog centred on its owner.
#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace tracinor {

enum class TMsgDlgType { mtInformation, mtConfirmation, mtError };

// Buttons of a message dialog, combined with |.
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4 };
using TMsgDlgButtons = unsigned;

// The button a dialog was closed with (the platform's numbers: yes is 6).
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The message dialog for a text, type and buttons: caption "Confirmation" with a question icon,
// "Information" with an information icon, or the application's title with an error icon;
// buttons "&Oui" (the default) and "&Non" (Escape), or "OK".
std::unique_ptr<QMessageBox> CreateMessageDialog(QWidget* owner, const QString& text,
                                                 TMsgDlgType type, TMsgDlgButtons buttons);

// Shows a dialog modally with its centre on the owner's centre; the button pressed (mrNo for a
// confirmation closed any other way, mrOk for an information).
int ExecCentered(QWidget* owner, QMessageBox& dialog);

// Makes the owner's window the active one again once a dialog of its has closed.
void GiveFocusBack(QWidget* owner);

// The application's title, the caption of its error dialog.
extern const char* const kApplicationTitle; // "TRACINOR 1.0"

} // namespace tracinor
