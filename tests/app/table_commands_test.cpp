// SPDX-License-Identifier: GPL-3.0-or-later
// Copier, Enregistrer and Imprimer run as TTableCommands with no window: scripted dialogs, a
// clipboard that keeps what it is given, the build's own filters saving into a temporary folder
// and a print device that records its documents. No widget is created.
#include <QApplication>
#include <cerrno>
#include <clocale>
#include <cstring>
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
#include "tests/support/CaseNames.h"
#include "tests/support/ProcessLocale.h"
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
    EXPECT_EQ(dialogs.Errors, (std::vector<QString>{
                                  QStringLiteral("Les mod\u00E8les d'impression sont absents."),
                                  QStringLiteral("Les mod\u00E8les d'impression sont absents.")}));
    EXPECT_TRUE(dialogs.Saves.empty());
    ASSERT_EQ(dialogs.Messages.size(), 1u) << "the print question only";
    EXPECT_EQ(dialogs.Messages[0].Text, PrintQuestion());
    EXPECT_TRUE(filterFiles.empty());
    EXPECT_TRUE(deviceTitles.empty());
    EXPECT_TRUE(folder.Files().empty());
}

// A save that runs out of memory says so in the error dialog, in the C library's French.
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
    EXPECT_EQ(dialogs.Errors,
              std::vector<QString>{QStringLiteral("Ne peut allouer de la m\u00E9moire.")});
    EXPECT_TRUE(folder.Files().empty());
}

// The C library's own French words for a system error, as this release has them: Debian 12 says
// "Aucun fichier ou dossier de ce type" for ENOENT, Debian 13 words it otherwise.
static std::string LibraryWordsInFrench(int error) {
    const locale_t french = ::newlocale(LC_ALL_MASK, "fr_FR.UTF-8", locale_t(0));
    if (french == locale_t(0)) return "(no fr_FR.UTF-8 locale)";
    std::string words = ::strerror_l(error, french);
    ::freelocale(french);
    return words;
}

// A save into a folder where no file can be created: the error dialog says it in French, the
// system's reason included, whatever the process's own locale.
TEST_F(TableCommandsTest, AFileThatCannotBeCreatedIsShownInFrench) {
    for (const char* processLocale : {"C", "fr_FR.UTF-8"}) {
        const test_support::ProcessLocale locale(processLocale);
        ASSERT_TRUE(locale.Set()) << processLocale;
        TSaveDialog dialog(QStringLiteral("SaveDialogFICHIERS"), TableFileTypes());
        dialogs.SaveAnswers = {TSaveAnswer{QStringLiteral("/proc/tracinor-test"), 9}};
        dialogs.Errors.clear();
        Commands(&reports).Save(TableOfPage(2), dialog);
        EXPECT_EQ(
            dialogs.Errors,
            std::vector<QString>{QString::fromStdString(
                "Impossible de cr\u00E9er le fichier \u00AB /proc/tracinor-test.xlsx \u00BB. " +
                LibraryWordsInFrench(ENOENT) + ".")})
            << processLocale;
        EXPECT_TRUE(dialogs.Messages.empty()) << "no success message";
    }
}

// Each file error the window may show, worded in French from its data, while its own text stays
// the English line of the command line.
struct FileErrorCase {
    FileFault fault;
    const char* path;
    int systemError;
    const char* english;
    const char* french; // UTF-8
};

class FileErrorWords : public ::testing::TestWithParam<FileErrorCase> {};

TEST_P(FileErrorWords, InFrenchForTheWindowInEnglishForTheCommandLine) {
    const FileErrorCase& c = GetParam();
    const FileError error(c.fault, c.path, c.systemError);
    EXPECT_STREQ(error.what(), c.english);
    // "{reason}": the C library's words, which differ between releases.
    std::string french = c.french;
    if (const auto at = french.find("{reason}"); at != std::string::npos)
        french.replace(at, 8, LibraryWordsInFrench(c.systemError));
    EXPECT_EQ(FileErrorMessage(error).toStdString(), french);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileErrorWords,
    ::testing::Values(
        FileErrorCase{FileFault::Create, "/proc/x.csv", ENOENT,
                      "Cannot create file \"/proc/x.csv\". No such file or directory",
                      "Impossible de cr\u00E9er le fichier \u00AB /proc/x.csv \u00BB. {reason}."},
        FileErrorCase{
            FileFault::Create, "/srv/d\u00E9j\u00E0/x.pdf", EACCES,
            "Cannot create file \"/srv/d\u00E9j\u00E0/x.pdf\". Permission denied",
            "Impossible de cr\u00E9er le fichier \u00AB /srv/d\u00E9j\u00E0/x.pdf \u00BB. "
            "Permission non accord\u00E9e."},
        FileErrorCase{
            FileFault::CreateNotRegular, "/dev/null", 0,
            "Cannot create file \"/dev/null\". Not a regular file",
            "Impossible de cr\u00E9er le fichier \u00AB /dev/null \u00BB. Ce n'est pas un "
            "fichier ordinaire."},
        FileErrorCase{
            FileFault::TemporaryInFolder, "/media/cd", EROFS,
            "Cannot create a temporary file in the folder \"/media/cd\". Read-only file "
            "system",
            "Impossible de cr\u00E9er un fichier temporaire dans le dossier \u00AB "
            "/media/cd \u00BB. Syst\u00E8me de fichiers accessible en lecture seulement."},
        FileErrorCase{FileFault::Write, "/tmp/x.htm", ENOSPC,
                      "Cannot write file \"/tmp/x.htm\". No space left on device",
                      "Impossible d'\u00E9crire le fichier \u00AB /tmp/x.htm \u00BB. Aucun espace "
                      "disponible sur le p\u00E9riph\u00E9rique."},
        FileErrorCase{FileFault::Write, "/tmp/x.xls", EFBIG,
                      "Cannot write file \"/tmp/x.xls\". File too large",
                      "Impossible d'\u00E9crire le fichier \u00AB /tmp/x.xls \u00BB. Fichier trop "
                      "gros."}),
    [](const ::testing::TestParamInfo<FileErrorCase>& info) {
        const int error = info.param.systemError;
        return test_support::CaseName(std::string(info.param.path) + "_" +
                                      (error ? ::strerrorname_np(error) : "no_reason"));
    });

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
