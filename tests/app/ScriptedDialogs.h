// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialogs that answer the commands from a script, for the window and command tests.
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "app/UserDialogs.h"

namespace tracinor {

// Answers the commands' dialogs from queues and records what they were asked.
class ScriptedDialogs : public TUserDialogs {
public:
    struct Shown {
        QString Text;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
    };
    struct SaveShown {
        QString Name;
        QString Title;
        QString FileName;
        int FilterIndex;
        QStringList Descriptions;
    };

    std::deque<int> Answers;                            // button per message; mrNo when empty
    std::deque<std::optional<TSaveAnswer>> SaveAnswers; // cancelled when empty
    std::vector<Shown> Messages;
    std::vector<SaveShown> Saves;
    std::vector<QString> Errors;

    int Message(QWidget*, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override {
        Messages.push_back({text, type, buttons});
        if (Answers.empty()) return type == TMsgDlgType::mtInformation ? mrOk : mrNo;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    std::optional<TSaveAnswer> Save(QWidget*, TSaveDialog& dialog) override {
        Saves.push_back({dialog.Name, dialog.Title, dialog.FileName, dialog.FilterIndex,
                         dialog.Descriptions()});
        if (SaveAnswers.empty()) return std::nullopt;
        auto answer = SaveAnswers.front();
        SaveAnswers.pop_front();
        return answer;
    }
    void Error(QWidget*, const QString& text) override { Errors.push_back(text); }

    size_t Asked() const { return Messages.size() + Saves.size() + Errors.size(); }
};

} // namespace tracinor
