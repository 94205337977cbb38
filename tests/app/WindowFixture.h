#pragma once
// A main window whose dialogs answer from a script, whose printer is a counter and whose end is
// a flag, for the window tests.
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Programme.h"
#include "platform/Errors.h"
#include "tests/support/LineFilter.h"
#include "tests/support/TestFiles.h"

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

// Counts the documents a print run begins.
class CountingPrintDevice : public TRpPrintDevice {
public:
    CountingPrintDevice(bool available, int* documents)
        : available_(available), documents_(documents) {}
    bool Available() override { return available_; }
    double LogicalDpiX() override { return 96; }
    double LogicalDpiY() override { return 96; }
    double PhysicalOffsetX() override { return 0; }
    double PhysicalOffsetY() override { return 0; }
    void BeginDoc(const std::string&, int) override { ++*documents_; }
    void NewPage() override {}
    void EndDoc() override {}
    void Abort() override {}
    TRpCanvas& Canvas() override { return canvas_; }

private:
    bool available_;
    int* documents_;
    TRpScreenCanvas canvas_;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TProgramForm>();
        form->Reports = &reports;
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        form->SetDialogs(std::move(scripted));
        form->PrintDevice = [this](const QString& title) {
            printTitles.push_back(title);
            return std::make_unique<CountingPrintDevice>(printerInstalled, &printedDocuments);
        };
        form->Terminate = [this] { ++terminated; };
    }
    void TearDown() override { form.reset(); }

    void ShowActive() {
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    TTableReports reports;
    std::unique_ptr<TProgramForm> form;
    ScriptedDialogs* dialogs = nullptr;
    bool printerInstalled = true;
    int printedDocuments = 0;
    std::vector<QString> printTitles;
    int terminated = 0;
    test_support::TempFolder folder;
};

} // namespace tracinor
