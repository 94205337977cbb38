#pragma once
// The modal message dialogs of the main window, and the user's answers behind one interface that
// tests can answer in place of a person.
#include <QString>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace tracinor {

class TSaveDialog;

enum class TMsgDlgType { mtInformation, mtConfirmation, mtError };

// Buttons of a message dialog, combined with |.
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4 };
using TMsgDlgButtons = unsigned;

// The button a dialog was closed with (the platform's numbers: yes is 6).
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// What the user chose in a save dialog: the full path as typed (an extension may be missing) and
// the file type, counted from 1 in the dialog's list.
struct TSaveAnswer {
    QString FileName;
    int FilterIndex = 1;
};

// Everything the commands ask of the user.
class TUserDialogs {
public:
    virtual ~TUserDialogs() = default;
    // A modal message dialog centred on `owner`; the button pressed.
    virtual int Message(QWidget* owner, const QString& text, TMsgDlgType type,
                        TMsgDlgButtons buttons) = 0;
    // A save dialog; nothing when the user cancels.
    virtual std::optional<TSaveAnswer> Save(QWidget* owner, TSaveDialog& dialog) = 0;
    // The application's default error dialog: the error's text; the program goes on.
    virtual void Error(QWidget* owner, const QString& text) = 0;
};

// The real dialogs, shown to the user.
class TQtDialogs : public TUserDialogs {
public:
    int Message(QWidget* owner, const QString& text, TMsgDlgType type,
                TMsgDlgButtons buttons) override;
    std::optional<TSaveAnswer> Save(QWidget* owner, TSaveDialog& dialog) override;
    void Error(QWidget* owner, const QString& text) override;
};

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
