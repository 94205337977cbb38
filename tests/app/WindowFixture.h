// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window whose dialogs answer from a script, whose printer records its documents and
// whose end is a counter, for the window tests.
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordingPrintDevice.h"
#include "ScriptedDialogs.h"
#include "app/Programme.h"
#include "platform/Errors.h"
#include "tests/support/LineFilter.h"
#include "tests/support/TestFiles.h"

namespace tracinor {

// Asks the window system to give WINDOW the keyboard, as a click on its frame does, and waits
// until the application has made it the active window. (A help window counts as active in Qt
// while its main window is, so waiting for the window itself to be active is not enough.)
inline bool Activated(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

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
            return std::make_unique<RecordingPrintDevice>(printerInstalled, printedDocuments);
        };
        form->Terminate = [this] { ++terminated; };
    }
    // Members are destroyed in reverse order, so a form left to its own destructor would outlive
    // printedDocuments and printTitles, which its callbacks refer to.
    void TearDown() override { form.reset(); }

    void ShowActive() {
        form->show();
        ASSERT_TRUE(Activated(form.get()));
    }

    TTableReports reports;
    std::unique_ptr<TProgramForm> form;
    ScriptedDialogs* dialogs = nullptr;
    bool printerInstalled = true;
    std::vector<RecordingPrintDevice::Document> printedDocuments;
    std::vector<QString> printTitles;
    int terminated = 0;
    test_support::TempFolder folder;
};

} // namespace tracinor
