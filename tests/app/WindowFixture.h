#pragma once
// A main window whose dialogs answer from a script, whose printer is a counter and whose end is
// a flag, for the window tests.
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "app/Programme.h"
#include "platform/Errors.h"
#include "tests/support/LineFilter.h"
#include "tests/support/TestFiles.h"

namespace tracinor {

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
