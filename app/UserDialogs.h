// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the commands ask of the user behind one interface, which tests can answer in place
// of a person, and the real dialogs that answer it in the program.
#include <QString>
#include <optional>

#include "app/CenteredMessage.h"
#include "app/SaveDialog.h"

class QWidget;

namespace tracinor {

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

} // namespace tracinor
