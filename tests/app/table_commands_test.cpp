// SPDX-License-Identifier: GPL-3.0-or-later
// Copier, Enregistrer and Imprimer run as TTableCommands with no window: scripted dialogs, a
// clipboard that keeps what it is given, the build's own filters saving into a temporary folder
// and a print device that records its documents. No widget is created.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "ExpectedCopy.h"
#include "RecordingPrintDevice.h"
#include "ScriptedDialogs.h"
#include "app/TableCommands.h"
#include "platform/CodePages.h"
#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

using test_support::ReadFile;

std::set<QWidget*> Widgets() {
    const QWidgetList widgets = QApplication::allWidgets();
    return {widgets.begin(), widgets.end()};
}

class TableCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { widgetsBefore = Widgets(); }
    void TearDown() override { EXPECT_EQ(Widgets(), widgetsBefore) << "no widget created"; }

    // The commands on this test's dialogs, clipboard, filters and printer; `templates` null: none.
    TTableCommands Commands(TTableReports* templates) {
        return TTableCommands(
            dialogs, templates,
            [this](const SaveFileType& type, const std::string& file) {
                filterFiles.push_back(file);
                return CreateTypeFilter(type, file);
            },
            [this](const QString& title) {
                deviceTitles.push_back(title);
                return std::make_unique<RecordingPrintDevice>(printerInstalled, documents);
            },
            [this](const QString& text) { clipboard.push_back(text); });
    }
    QString InFolder(const std::string& name) const {
        return QString::fromStdString((folder / name).string());
    }

    std::set<QWidget*> widgetsBefore;
    ScriptedDialogs dialogs;
    TTableReports reports;
    std::vector<QString> clipboard;
    std::vector<std::string> filterFiles;
    std::vector<QString> deviceTitles;
    bool printerInstalled = true;
    std::vector<RecordingPrintDevice::Document> documents;
    test_support::TempFolder folder;
};

TEST_F(TableCommandsTest, CopierCopiesTheTableOnlyWhenAnsweredOui) {
    struct Case {
        int answer;
        bool copied;
    };
    for (const Case c : {Case{mrYes, true}, Case{mrNo, false}, Case{mrCancel, false}}) {
        SCOPED_TRACE(c.answer);
        for (int page : {2, 4}) {
            dialogs.Messages.clear();
            clipboard.clear();
            dialogs.Answers = {c.answer};
            Commands(&reports).Copy(TableOfPage(page));
            ASSERT_EQ(dialogs.Messages.size(), 1u);
            EXPECT_EQ(dialogs.Messages[0].Text, CopyQuestion());
            EXPECT_EQ(dialogs.Messages[0].Type, TMsgDlgType::mtConfirmation);
            EXPECT_EQ(dialogs.Messages[0].Buttons, mbYes | mbNo);
            if (c.copied)
                EXPECT_EQ(clipboard, std::vector<QString>{ExpectedCopy(Table(page))});
            else
                EXPECT_TRUE(clipboard.empty());
        }
    }
    EXPECT_TRUE(dialogs.Errors.empty());
}

TEST_F(TableCommandsTest, EnregistrerSavesTheChosenTypeAndNamesTheFileItWrote) {
    TSaveDialog dialog(QStringLiteral("SaveDialogFICHIERS"), TableFileTypes());
    dialogs.SaveAnswers = {TSaveAnswer{InFolder("notes"), 1}}; // CSV
    Commands(&reports).Save(TableOfPage(2), dialog);

    ASSERT_EQ(dialogs.Saves.size(), 1u);
    EXPECT_EQ(dialogs.Saves[0].FileName, QStringLiteral("TRACINOR_Les intervalles"));
    EXPECT_EQ(dialogs.Saves[0].FilterIndex, 1);
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0].toStdString();
    EXPECT_EQ(filterFiles, std::vector<std::string>{(folder / "notes.csv").string()});
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"notes.csv"});
    const std::string written = ReadFile(folder / "notes.csv");
    EXPECT_EQ(written.rfind("\"\",\"\",\"\",\"Les intervalles\",\"\",\"\"\r\n", 0), 0u) << written;
    EXPECT_NE(written.find("\"Segment ST\",\"< 120 ms \""), std::string::npos);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(
        dialogs.Messages[0].Text,
        QStringLiteral("Le fichier notes.csv a bien \u00E9t\u00E9 cr\u00E9\u00E9 !         "));
    EXPECT_EQ(dialogs.Messages[0].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(dialogs.Messages[0].Buttons, mbOK);

    // Cancelled: nothing written, nothing said; the dialog keeps the type of the last save.
    dialogs.SaveAnswers = {std::nullopt};
    dialog.FileName.clear();
    Commands(&reports).Save(TableOfPage(2), dialog);
    ASSERT_EQ(dialogs.Saves.size(), 2u);
    EXPECT_EQ(dialogs.Saves[1].FileName, QStringLiteral("TRACINOR_Les intervalles"));
    EXPECT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(filterFiles.size(), 1u);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"notes.csv"});
}

// A save or print that cannot run shows the error and no success, and asks nothing else.
TEST_F(TableCommandsTest, WithoutTheTemplatesTheErrorIsShown) {
    TSaveDialog dialog(QStringLiteral("SaveDialogFICHIERSBIS"), DictionaryFileTypes());
    dialogs.SaveAnswers = {TSaveAnswer{InFolder("dictionnaire"), 1}};
    Commands(nullptr).Save(TableOfPage(4), dialog);
    dialogs.Answers = {mrYes};
    Commands(nullptr).Print(TableOfPage(4));
    EXPECT_EQ(dialogs.Errors,
              (std::vector<QString>{QStringLiteral("The report templates are missing"),
                                    QStringLiteral("The report templates are missing")}));
    EXPECT_TRUE(dialogs.Saves.empty());
    ASSERT_EQ(dialogs.Messages.size(), 1u) << "the print question only";
    EXPECT_EQ(dialogs.Messages[0].Text, PrintQuestion());
    EXPECT_TRUE(filterFiles.empty());
    EXPECT_TRUE(deviceTitles.empty());
    EXPECT_TRUE(folder.Files().empty());
}

// A save that runs out of memory says so in the error dialog, as the command line does.
TEST_F(TableCommandsTest, OutOfMemoryIsShownAsSuch) {
    TSaveDialog dialog(QStringLiteral("SaveDialogFICHIERSBIS"), DictionaryFileTypes());
    dialogs.SaveAnswers = {TSaveAnswer{InFolder("dictionnaire"), 1}};
    TTableCommands(
        dialogs, &reports,
        [](const SaveFileType&, const std::string&) -> std::unique_ptr<TRpExportFilter> {
            throw std::bad_alloc();
        },
        nullptr, nullptr)
        .Save(TableOfPage(4), dialog);
    EXPECT_EQ(dialogs.Errors, std::vector<QString>{QStringLiteral("Out of memory")});
    EXPECT_TRUE(folder.Files().empty());
}

TEST_F(TableCommandsTest, ImprimerPrintsOnOuiAndSaysWhenThereIsNoPrinter) {
    // Non: no printer is even looked for.
    dialogs.Answers = {mrNo};
    Commands(&reports).Print(TableOfPage(1));
    EXPECT_TRUE(deviceTitles.empty());
    EXPECT_TRUE(documents.empty());

    // Oui: one whole document on the printer, every cursor back at the first row first.
    reports.Feed.RowCursor1 = reports.Feed.RowCursor3 = 9;
    dialogs.Answers = {mrYes};
    Commands(&reports).Print(TableOfPage(1));
    EXPECT_EQ(deviceTitles, std::vector<QString>{QStringLiteral(" Aper\u00E7u avant impression")});
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_GE(documents[0].Pages, 1);
    EXPECT_TRUE(documents[0].Ended);
    EXPECT_EQ(reports.Feed.RowCursor3, 1);
    EXPECT_EQ(dialogs.Messages.size(), 2u) << "no message after the print";

    // No printer: nothing printed, and the information that there is none.
    printerInstalled = false;
    dialogs.Answers = {mrYes};
    Commands(&reports).Print(TableOfPage(1));
    EXPECT_EQ(documents.size(), 1u);
    ASSERT_EQ(dialogs.Messages.size(), 4u);
    EXPECT_EQ(dialogs.Messages[2].Text, PrintQuestion());
    EXPECT_EQ(dialogs.Messages[3].Text, QStringLiteral("Aucune imprimante n'est install\u00E9e."));
    EXPECT_EQ(dialogs.Messages[3].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(dialogs.Messages[3].Buttons, mbOK);
    EXPECT_TRUE(dialogs.Errors.empty());
}

} // namespace
} // namespace tracinor
