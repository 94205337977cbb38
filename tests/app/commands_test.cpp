// SPDX-License-Identifier: GPL-3.0-or-later
// The table commands: Copier, Enregistrer, Imprimer, Quitter, with the dialogs answered by a
// script, and the real message and save dialogs answered through their keys and fields.
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "ExpectedCopy.h"
#include "WindowFixture.h"
#include "app/PrintCanvas.h"
#include "export/sheet/XlsxPackage.h"
#include "platform/CodePages.h"
#include "tests/support/ProcessLocale.h"
#include "tests/support/Programs.h"
#include "tests/support/SavedFiles.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;

QString Clipboard() {
    return QGuiApplication::clipboard()->text();
}

// Each round seeds the clipboard, answers Oui and compares the result twice: against literal
// numbers, then cell by cell against ExpectedCopy. The second part looks for blanks that a
// trimming or simplifying step would lose.
TEST_F(WindowTest, CopierPutsTheWholeTableOnTheClipboard) {
    struct CopyCase {
        int page;
        int lines;
        const char* firstLine;
    };
    // The line counts include the header row: table 1 has 38 data rows and so gives 39 line ends,
    // table 2 has 7 and gives 8. The tab before each line end follows the last cell, as it follows
    // the others.
    const CopyCase cases[] = {
        {1, 39, "Param\u00E8tres\tEnfants\tHommes\tFemmes\t\r\n"},
        {2, 8, "Param\u00E8tres\tEnfants\tHommes\tFemmes\t\r\n"},
    };
    for (const CopyCase& c : cases) {
        // Known text goes in first, so that what the previous round copied cannot pass for this
        // round's result.
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        form->SetCurrentPage(c.page);
        // The assignment replaces the whole queue. With an empty queue ScriptedDialogs would
        // answer a confirmation with mrNo, and the clipboard would still hold "avant".
        dialogs->Answers = {mrYes};
        form->JLabel2Click();
        // This has to stop the test on failure, since the next lines index Messages[0].
        ASSERT_EQ(dialogs->Messages.size(), 1u);
        EXPECT_EQ(dialogs->Messages[0].Text, CopyQuestion());
        EXPECT_EQ(dialogs->Messages[0].Type, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(dialogs->Messages[0].Buttons, mbYes | mbNo);
        const QString text = Clipboard();
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), c.lines);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.firstLine)));
        EXPECT_EQ(text, ExpectedCopy(Table(c.page)));
        // Messages accumulate over the clicks of a test. Clearing them keeps the count at 1 and
        // index 0 on this round's question in the next round.
        dialogs->Messages.clear();
    }
    // The blanks are kept: the single blank of table 1's children column, the trailing blanks.
    form->SetCurrentPage(1);
    dialogs->Answers = {mrYes};
    form->JLabel2Click();
    EXPECT_TRUE(Clipboard().contains(
        QStringLiteral("Amplitude de l' onde R en VF\t \t< 21 mm\t< 21 mm\t\r\n")));
    // The blank before a tab belongs to the stored cell, so the copy must not trim cells.
    EXPECT_TRUE(Clipboard().contains(QStringLiteral("\t< 7 mm \t< 3 mm \t< 3 mm \t\r\n")));
    // Two blanks follow "l'" in this cell. The accessible name folds them into one, but the copied
    // text keeps both.
    EXPECT_TRUE(Clipboard().contains(QStringLiteral("Amplitude de l'  onde P en DII\t")));
    form->SetCurrentPage(2);
    dialogs->Answers = {mrYes};
    form->JLabel2Click();
    EXPECT_TRUE(
        Clipboard().contains(QStringLiteral("Segment ST\t< 120 ms \t< 160 ms\t< 160 ms\t\r\n")));
}

// These two pages have no table, so the three clicks must end before any dialog. The queues are
// nevertheless filled with consents: a command that did go ahead would then leave a trace in the
// clipboard, the printed documents or the folder.
TEST_F(WindowTest, TableCommandsDoNothingOnTheIndexAndAboutPages) {
    for (int page : {0, 5}) {
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        form->SetCurrentPage(page);
        dialogs->Answers = {mrYes, mrYes, mrYes};
        dialogs->SaveAnswers = {TSaveAnswer{QString::fromStdString((folder / "x").string()), 6}};
        form->JLabel2Click();
        form->JLabel3Click();
        form->JLabel4Click();
        // Asked adds up messages, save dialogs and errors, so zero excludes all three kinds at
        // once.
        EXPECT_EQ(dialogs->Asked(), 0u) << "page " << page;
        EXPECT_EQ(Clipboard(), QStringLiteral("avant"));
        EXPECT_EQ(printedDocuments.size(), 0u);
        EXPECT_TRUE(folder.Files().empty());
        EXPECT_EQ(form->CurrentPage(), page);
    }
}

TEST_F(WindowTest, NonLeavesEverythingUnchanged) {
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    form->SetCurrentPage(2);
    // The answers are taken in the order of the clicks: mrNo for Copier, mrNo for Imprimer,
    // mrCancel for Quitter. The last shows that an answer other than mrYes also counts as a
    // refusal.
    dialogs->Answers = {mrNo, mrNo, mrCancel};
    form->JLabel2Click();          // Copier
    form->JLabel4Click();          // Imprimer
    // Setting red first makes the maroon check below meaningful: the click itself has to put the
    // colour back.
    form->JLabel8->SetColor(kRed); // under the pointer
    form->JLabel8Click();          // Quitter, dialog closed another way
    ASSERT_EQ(dialogs->Messages.size(), 3u);
    EXPECT_EQ(dialogs->Messages[1].Text, PrintQuestion());
    EXPECT_EQ(dialogs->Messages[2].Text, QuitQuestion());
    EXPECT_EQ(Clipboard(), QStringLiteral("avant"));
    EXPECT_EQ(printedDocuments.size(), 0u);
    // An empty list means that the PrintDevice factory was not even called, so the refusal takes
    // effect before a device is made.
    EXPECT_TRUE(printTitles.empty());
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(form->JLabel8->Color(), kMaroon) << "Quitter maroon after the refusal";
    EXPECT_EQ(form->CurrentPage(), 2);

    // The same click with consent shows that the refusal above was what kept the counter at 0.
    // Terminate is the fixture's counter here, so the test process goes on.
    dialogs->Answers = {mrYes};
    form->JLabel8Click();
    EXPECT_EQ(terminated, 1);
}

TEST_F(WindowTest, ImprimerPrintsThePageTableOnTheDefaultPrinter) {
    form->SetCurrentPage(4);
    // The cursors start at a value other than 1, so that the checks below can tell that the
    // command reset them.
    reports.Feed.RowCursor1 = reports.Feed.RowCursor2 = 7;
    dialogs->Answers = {mrYes};
    form->JLabel4Click();
    EXPECT_EQ(printedDocuments.size(), 1u);
    // The factory notes a title at each call, so one title means that one device was made for the
    // click.
    ASSERT_EQ(printTitles.size(), 1u);
    EXPECT_EQ(printTitles[0], QStringLiteral(" Aper\u00E7u avant impression"));
    EXPECT_EQ(reports.Feed.RowCursor1, 1) << "every cursor set to 1";
    EXPECT_EQ(reports.Feed.RowCursor2, 1);
    EXPECT_EQ(dialogs->Messages.size(), 1u) << "no message follows";
    EXPECT_TRUE(dialogs->Errors.empty());

    // No printer: nothing printed, and the information that there is none.
    printerInstalled = false;
    // The fixture's factory reads printerInstalled when it is called, so the device made for this
    // click reports that it is not available.
    dialogs->Answers = {mrYes};
    form->JLabel4Click();
    EXPECT_EQ(printedDocuments.size(), 1u) << "no printer: nothing";
    // The three are the first click's question, this click's question and the information after
    // it. The script holds one answer for this click; the information gets mrOk, the default of
    // ScriptedDialogs when its queue is empty.
    ASSERT_EQ(dialogs->Messages.size(), 3u);
    EXPECT_EQ(dialogs->Messages[1].Text, PrintQuestion());
    EXPECT_EQ(dialogs->Messages[2].Text, QStringLiteral("Aucune imprimante n'est install\u00E9e."));
    EXPECT_EQ(dialogs->Messages[2].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(dialogs->Messages[2].Buttons, mbOK);
    EXPECT_TRUE(dialogs->Errors.empty());

    // Non: nothing, whether or not a printer is installed.
    dialogs->Answers = {mrNo};
    form->JLabel4Click();
    // Only the question is added, although there is still no printer: after Non the command does
    // not go on to the information.
    EXPECT_EQ(dialogs->Messages.size(), 4u);
    EXPECT_EQ(printedDocuments.size(), 1u);
}

// Adds to the window fixture a filter factory that notes each file name it is given and can make
// the text export fail. A test that assigns CreateTypeFilter to the form replaces this factory,
// and then failAt and createdFiles no longer play a part.
class SaveTest : public WindowTest {
protected:
    // The base SetUp has to run first, because it creates the form whose CreateFilter is set here.
    void SetUp() override {
        WindowTest::SetUp();
        // The text type writes its lines; every other type writes its own format.
        form->CreateFilter = [this](const SaveFileType& type,
                                    const std::string& file) -> std::unique_ptr<TRpExportFilter> {
            // The name is noted before the type is looked at, so an empty createdFiles proves that
            // no filter of any type was asked for.
            createdFiles.push_back(file);
            if (type.Pattern == "*.txt") return std::make_unique<LineFilter>(file, failAt);
            return type.Create(file);
        };
    }
    // An empty name gives the folder's path with a separator at its end, which the refusal test
    // uses as a name that stands for the folder itself.
    QString InFolder(const std::string& name) const {
        return QString::fromStdString((folder / name).string());
    }
    // Handed to LineFilter when the filter is made, so a test sets it before the click. With -1
    // the text saves here succeed; with 12 the run ends in the disk-full error.
    int failAt = -1;
    std::vector<std::string> createdFiles;
};

TEST_F(SaveTest, ScriptedSaveWritesTheFileAndShowsTheSuccessText) {
    form->SetCurrentPage(2);
    // Filter indexes count from 1, so 6 is the sixth type of the table dialog, Texte. The name has
    // no dot and therefore gets ".txt".
    dialogs->SaveAnswers = {TSaveAnswer{InFolder("TRACINOR_Les intervalles"), 6}};
    form->JLabel3Click();

    ASSERT_EQ(dialogs->Saves.size(), 1u);
    EXPECT_EQ(dialogs->Saves[0].Name, QStringLiteral("SaveDialogFICHIERS"));
    EXPECT_EQ(dialogs->Saves[0].Title, QStringLiteral(" Enregistrer les valeurs"));
    EXPECT_EQ(dialogs->Saves[0].FileName, QStringLiteral("TRACINOR_Les intervalles"));
    EXPECT_EQ(dialogs->Saves[0].FilterIndex, 1) << "the first type at first opening";
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"TRACINOR_Les intervalles.txt"});
    const std::string written = ReadFile(folder / "TRACINOR_Les intervalles.txt");
    // The text file holds single-byte Windows-1252, where the byte E9 is the accented e, so the
    // search uses that byte and not its UTF-8 form.
    EXPECT_NE(written.find("Intervalle QT corrig\xE9"), std::string::npos);
    EXPECT_NE(written.find("Rapport QT/Qtc"), std::string::npos) << "every row, the last too";
    // The text after << is evaluated only when the check fails, that is when Errors has at least
    // one entry, so Errors[0] is within range.
    ASSERT_TRUE(dialogs->Errors.empty()) << dialogs->Errors[0].toStdString();
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    // The comparison is exact, so the blanks at the end of the message are part of what is
    // checked.
    EXPECT_EQ(dialogs->Messages[0].Text,
              QStringLiteral("Le fichier TRACINOR_Les intervalles.txt a bien \u00E9t\u00E9 "
                             "cr\u00E9\u00E9 !         "));
    EXPECT_EQ(dialogs->Messages[0].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(dialogs->Messages[0].Buttons, mbOK);

    // The dialog remembers the type; the name goes back to the default.
    dialogs->SaveAnswers = {std::nullopt};
    form->JLabel3Click();
    // ScriptedDialogs records the settings before it takes an answer, so a cancelled opening still
    // shows what the dialog would have offered.
    ASSERT_EQ(dialogs->Saves.size(), 2u);
    EXPECT_EQ(dialogs->Saves[1].FilterIndex, 6);
    EXPECT_EQ(dialogs->Saves[1].FileName, QStringLiteral("TRACINOR_Les intervalles"));
    // The other dialog keeps its own.
    form->SetCurrentPage(4);
    // The queue is empty by now, so this save is cancelled too; what counts is the state in which
    // the dialog opens. Page 4 uses its own TSaveDialog, which still has index 1 although the
    // other one has moved to 6.
    form->JLabel3Click();
    EXPECT_EQ(dialogs->Saves[2].Name, QStringLiteral("SaveDialogFICHIERSBIS"));
    EXPECT_EQ(dialogs->Saves[2].FilterIndex, 1);
    EXPECT_EQ(dialogs->Saves[2].FileName, QStringLiteral("TRACINOR_Le dictionnaire"));
}

TEST_F(SaveTest, ANameWithAnExtensionKeepsIt) {
    form->SetCurrentPage(3);
    // The chosen type is Texte, but the name already contains a dot, so ".txt" is not added and
    // "indices.texte" is the file written.
    dialogs->SaveAnswers = {TSaveAnswer{InFolder("indices.texte"), 6}};
    form->JLabel3Click();
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"indices.texte"});
    EXPECT_EQ(dialogs->Messages.back().Text, SavedMessage(QStringLiteral("indices.texte")));
}

// The command line's rule: a name that names a folder or a device is refused, nothing written,
// and the window says why in French, the name as chosen.
TEST_F(SaveTest, ANameThatNamesNoFileIsRefused) {
    form->SetCurrentPage(2);
    const auto quoted = [](const QString& name) {
        return QStringLiteral("\u00AB ") + name + QStringLiteral(" \u00BB");
    };
    // The first two names are the folder itself, once through a trailing separator and once
    // through ".". The third exists but is a device, and the fourth is empty. Each pairs with the
    // exact sentence the window must show.
    const std::pair<QString, QString> cases[] = {
        {InFolder(""), quoted(InFolder("")) + QStringLiteral(" est un dossier.")},
        {InFolder("."), quoted(InFolder(".")) + QStringLiteral(" est un dossier.")},
        {QStringLiteral("/dev/null"),
         quoted(QStringLiteral("/dev/null")) + QStringLiteral(" n'est pas un fichier ordinaire.")},
        {QString(), QStringLiteral("Aucun nom de fichier n'est donn\u00E9.")},
    };
    for (const auto& [name, said] : cases) {
        dialogs->Errors.clear();
        dialogs->SaveAnswers = {TSaveAnswer{name, 6}};
        form->JLabel3Click();
        // Comparing the whole vector checks the count as well: exactly one error for each refused
        // name.
        EXPECT_EQ(dialogs->Errors, std::vector<QString>{said}) << name.toStdString();
    }
    EXPECT_TRUE(dialogs->Messages.empty());
    // No filter was made, so the refusal comes before the export starts.
    EXPECT_TRUE(createdFiles.empty());
    EXPECT_TRUE(folder.Files().empty());
    // The name must be judged as chosen. With the extension added first, "/dev/null" would turn
    // into "/dev/null.txt", which names no device.
    EXPECT_FALSE(fs::exists("/dev/null.txt"));
}

TEST_F(SaveTest, CancelledSaveWritesNothingAndShowsNothing) {
    form->SetCurrentPage(1);
    dialogs->SaveAnswers = {std::nullopt};
    form->JLabel3Click();
    // The dialog was opened once, which shows that the empty results below come from the
    // cancellation and not from a click that did nothing.
    EXPECT_EQ(dialogs->Saves.size(), 1u);
    EXPECT_TRUE(dialogs->Messages.empty());
    EXPECT_TRUE(dialogs->Errors.empty());
    EXPECT_TRUE(createdFiles.empty());
    EXPECT_TRUE(folder.Files().empty());
}

TEST_F(SaveTest, ReadOnlyFolderShowsTheErrorAndNoSuccessMessage) {
    // A folder this process cannot write into: a mode-0555 folder for an ordinary user; as root,
    // who writes anywhere on disk, a folder of the process file system, where nobody can create
    // a file.
    fs::path readOnly = folder / "lecture-seule";
    fs::create_directories(readOnly);
    chmod(readOnly.c_str(), 0555);
    // access returns 0 when the folder can be written despite its mode, as it can for root; the
    // test then moves to a folder where creating a file fails for root as well.
    if (access(readOnly.c_str(), W_OK) == 0) readOnly = "/proc/self";
    form->SetCurrentPage(2);
    dialogs->SaveAnswers = {
        TSaveAnswer{QString::fromStdString((readOnly / "TRACINOR_Les intervalles").string()), 6}};
    form->JLabel3Click();
    // The permission goes back on the folder made above, whichever folder the save used, and
    // before the next ASSERT can leave the test.
    chmod((folder / "lecture-seule").c_str(), 0755);
    ASSERT_EQ(dialogs->Errors.size(), 1u);
    // The error must name the file with the extension that was added, although the chosen name had
    // none.
    EXPECT_TRUE(dialogs->Errors[0].contains(QStringLiteral("TRACINOR_Les intervalles.txt")))
        << dialogs->Errors[0].toStdString();
    EXPECT_TRUE(dialogs->Messages.empty()) << "no success message";
    EXPECT_FALSE(fs::exists(readOnly / "TRACINOR_Les intervalles.txt"));

    // The program goes on: the next save works.
    dialogs->SaveAnswers = {TSaveAnswer{InFolder("TRACINOR_Les intervalles"), 6}};
    form->JLabel3Click();
    EXPECT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_TRUE(fs::exists(folder / "TRACINOR_Les intervalles.txt"));
}

TEST_F(SaveTest, AFailedRunKeepsTheExistingFileAndWritesNothing) {
    {
        // The inner block closes the stream, so the old content is on disk before the save begins.
        std::ofstream old(folder / "TRACINOR_Les intervalles.txt", std::ios::binary);
        old << "the previous save";
    }
    // Has to be set before the click, because the factory passes it on when it makes the filter.
    failAt = 12;
    form->SetCurrentPage(2);
    dialogs->SaveAnswers = {TSaveAnswer{InFolder("TRACINOR_Les intervalles"), 6}};
    form->JLabel3Click();
    ASSERT_EQ(dialogs->Errors.size(), 1u);
    EXPECT_EQ(dialogs->Errors[0], QStringLiteral("Write error: the disk is full"));
    EXPECT_TRUE(dialogs->Messages.empty());
    // The list must hold the old file alone: a partly written file under another name would show
    // up here.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"TRACINOR_Les intervalles.txt"})
        << "no temporary file left";
    EXPECT_EQ(ReadFile(folder / "TRACINOR_Les intervalles.txt"), "the previous save");
    // The report object is shared by the saves of a window, so a failed run too has to bring it
    // out of its exporting state.
    EXPECT_FALSE(reports.ReportFiches.Exporting());
}

// The workbook is the table of the page the save was asked on, whichever table the previous
// save wrote.
TEST_F(SaveTest, TheWorkbookHoldsThePagesTable) {
    form->CreateFilter = CreateTypeFilter;
    // Both saves go through the same form and reports, so anything left over from table 2 would
    // show in the second workbook, which is the one examined below.
    for (int page : {2, 3}) {
        form->SetCurrentPage(page);
        // Type 9 is the last of the nine table types, the .xlsx workbook.
        dialogs->SaveAnswers = {TSaveAnswer{InFolder("table" + std::to_string(page)), 9}};
        form->JLabel3Click();
    }
    ASSERT_TRUE(dialogs->Errors.empty()) << dialogs->Errors[0].toStdString();
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"table2.xlsx", "table3.xlsx"}));
    std::string fault;
    for (const TXlsxMember& member : ReadXlsxPackage(ReadFile(folder / "table3.xlsx"), fault)) {
        if (member.Name == "xl/workbook.xml") {
            EXPECT_NE(member.Content.find("<sheet name=\"Les indices\""), std::string::npos);
        } else if (member.Name == "xl/sharedStrings.xml") {
            // The workbook's XML is UTF-8, so the accented letter is the two bytes C3 A8. The hex
            // escape ends there because the next letter, g, is not a hex digit; a letter from a to
            // f would be read as part of it.
            EXPECT_NE(member.Content.find("<t>Indice de Len\xC3\xA8gre</t>"), std::string::npos);
        }
    }
    // ReadXlsxPackage reports through this string, so it is looked at once the package has been
    // read.
    EXPECT_EQ(fault, "");
}

TEST_F(SaveTest, TheBuildsOwnFilterWritesTheChosenType) {
    form->CreateFilter = CreateTypeFilter; // the build's own filters
    form->SetCurrentPage(2);
    dialogs->SaveAnswers = {TSaveAnswer{InFolder("TRACINOR_Les intervalles"), 1}}; // CSV
    form->JLabel3Click();
    EXPECT_TRUE(dialogs->Errors.empty());
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"TRACINOR_Les intervalles.csv"});
    EXPECT_EQ(dialogs->Messages.back().Text,
              SavedMessage(QStringLiteral("TRACINOR_Les intervalles.csv")));
}

// The toolkit sets the process's locale from the user's: under a French one, which writes
// decimal commas, the window saves every table as every type with the bytes of the command's
// saves, which set no locale (their moments masked).
TEST_F(SaveTest, UnderAFrenchLocaleEveryTypeSavesWhatTheCommandSaves) {
    form->CreateFilter = CreateTypeFilter;
    const fs::path saves = folder / "saves", window = folder / "window";
    fs::create_directory(saves);
    {
        // The surrounding block limits the life of this object to the window's saves; the command
        // is run after it has ended.
        const test_support::ProcessLocale french("fr_FR.UTF-8");
        ASSERT_TRUE(french.Set()) << "generate the locale: localedef -i fr_FR -f UTF-8 fr_FR.UTF-8";
        char number[8];
        // Without this probe the test could pass under a locale that writes a decimal point and
        // prove nothing: 0.7 must come out as "0,7".
        std::snprintf(number, sizeof number, "%.1f", 0.7);
        ASSERT_STREQ(number, "0,7") << "the process's locale does not write decimal commas";
        for (int page = 1; page <= 4; ++page) {
            form->SetCurrentPage(page);
            const TableDescriptor& table = TableOfPage(page);
            const std::string name = Utf8FromCp1252(table.DefaultFileName);
            // Types count from 1, as in the dialog's answer. The bare name is the same for all
            // types of a table, and the extension each type adds keeps the files apart.
            for (int type = 1; type <= static_cast<int>(table.FileTypes.size()); ++type) {
                dialogs->SaveAnswers = {
                    TSaveAnswer{QString::fromStdString((saves / name).string()), type}};
                form->JLabel3Click();
            }
        }
    }
    ASSERT_TRUE(dialogs->Errors.empty()) << dialogs->Errors[0].toStdString();
    // The command saves into the same folder, which the HTML pages name.
    fs::rename(saves, window);
    // The rename has left nothing at the old path, so what is found there afterwards comes from
    // the command. Its error output is kept apart, to be shown if the run fails.
    const test_support::ProgramResult run = test_support::RunProgram(
        "'" TRACINOR_EXPORT_EXE "' --all '" + saves.string() + "'", test_support::Errors::Apart);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::map<std::string, std::string> saved = test_support::Contents(window),
                                             expected = test_support::Contents(saves);
    // Pages 1 to 3 have nine types and the dictionary five: 3 x 9 + 5 = 32 saves, and one picture
    // makes 33.
    EXPECT_EQ(saved.size(), 33u) << "32 saves and the picture of the HTML pages";
    for (const auto& [name, bytes] : expected) {
        ASSERT_EQ(saved.count(name), 1u) << name;
        // Comparing inside EXPECT_TRUE makes a failure print the file's name; EXPECT_EQ would
        // print the contents of both files.
        EXPECT_TRUE(saved.at(name) == bytes) << name;
    }
    // Each expected name was found above, so equal sizes mean that the window wrote no extra file.
    EXPECT_EQ(saved.size(), expected.size());
}

TEST_F(SaveTest, TheDictionaryOffersFiveTypesAndTheTablesNine) {
    // The order matters as much as the texts: a filter index n stands for entry n - 1 here, so CSV
    // is 1, Texte 6 and XLSX 9.
    const char* nine[] = {" Fichiers Comma Separated Values [*.CSV)",
                          " Fichiers Microsoft Word (*.DOC)",
                          " Fichiers HyperText Markup Language (*.HTML)  ",
                          " Fichiers Acrobat Format (*.PDF)",
                          " Fichiers Rich Text Format (*.RTF)",
                          " Fichiers Texte (*.TXT)",
                          " Fichiers Microsoft Excel (*.XLS)",
                          " Fichiers Extensible Markup Language (*.XML)",
                          " Fichiers Microsoft Excel 2007 et plus (*.XLSX)"};
    QStringList tables;
    for (const char* d : nine)
        tables << QString::fromLatin1(d);
    // The dictionary leaves out CSV, XLS, XML and XLSX. Its indexes shift by one against the
    // tables: Texte is 5 here and 6 there.
    const QStringList dictionary = {tables[1], tables[2], tables[3], tables[4], tables[5]};
    for (int page : {1, 2, 3, 4}) {
        form->SetCurrentPage(page);
        // No save answer is queued, so each dialog is cancelled; its descriptions have been
        // recorded by then.
        form->JLabel3Click();
        EXPECT_EQ(dialogs->Saves.back().Descriptions, page == 4 ? dictionary : tables)
            << "page " << page;
    }
    // The file dialog shows the same lists.
    EXPECT_EQ(TFileSaveDialog(form.get(), form->SaveDialogFICHIERS).ShownTypes(), tables);
    EXPECT_EQ(TFileSaveDialog(form.get(), form->SaveDialogFICHIERSBIS).ShownTypes(), dictionary);
}

// Runs `check` on the modal dialog once it is up.
void WhenModalShown(const std::function<void(QWidget*)>& check) {
    // Call this before the call that blocks: the timer fires inside the modal dialog's own event
    // loop. The function is copied into the timer, but whatever it captures by reference must
    // still exist when it runs.
    QTimer::singleShot(0, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            // There is one retry, after 20 ms, and it passes on whatever it finds. The check can
            // therefore receive a null pointer and has to allow for it.
            QTimer::singleShot(20, [check] { check(QApplication::activeModalWidget()); });
            return;
        }
        check(modal);
    });
}

TEST_F(WindowTest, TheFileSaveDialogAsTheCommandsShowIt) {
    ShowActive();
    form->move(100, 80);
    TSaveDialog& settings = form->SaveDialogFICHIERS;
    settings.FileName = QStringLiteral("TRACINOR_Les intervalles");
    QString title, typed;
    QPoint place;
    // placesShown starts with the value the test does not want, so a callback that did not run
    // cannot pass for a hidden list of places.
    bool placesShown = true, resizable = true;
    // ExecuteSaveDialog returns once the dialog is closed, so the callback must end in accept or
    // reject. An ASSERT in here leaves the lambda, not the test, which is why the values are
    // carried out and checked afterwards.
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<TFileSaveDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        place = dialog->frameGeometry().topLeft();
        // A dialog of fixed size has equal minimum and maximum sizes.
        resizable = dialog->minimumSize() != dialog->maximumSize();
        // "sidebar", "fileNameEdit" and "fileTypeCombo" are the object names Qt gives the parts of
        // its own file dialog, so these lookups depend on Qt's widget dialog and not a native one.
        // A sidebar that is not found counts as hidden.
        if (QWidget* places = dialog->findChild<QWidget*>(QStringLiteral("sidebar")))
            placesShown = places->isVisible();
        else
            placesShown = false;
        // The name is read before it is overwritten below, since it shows what the dialog was
        // opened with.
        typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // The combo box counts from 0 and the answer from 1: entry 5 here comes back as
        // FilterIndex 6.
        types->setCurrentIndex(5); // texte
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString((folder / "essai").string()));
        dialog->accept();
    });
    const std::optional<TSaveAnswer> answer = ExecuteSaveDialog(form.get(), settings);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(title, QStringLiteral(" Enregistrer les valeurs"));
    EXPECT_EQ(typed, QStringLiteral("TRACINOR_Les intervalles"));
    EXPECT_EQ(place, SaveDialogPlace(*form));
    // The literal offset pins down what SaveDialogPlace computes: with the window's frame at 100,
    // 80 the dialog belongs at 246, 230.
    EXPECT_EQ(place, form->frameGeometry().topLeft() + QPoint(146, 150));
    EXPECT_FALSE(placesShown);
    EXPECT_TRUE(resizable);
    EXPECT_EQ(answer->FilterIndex, 6);
    EXPECT_EQ(answer->FileName, QString::fromStdString((folder / "essai.txt").string()))
        << "the selected type's extension added to a bare name";

    // Next time the remembered type is selected first.
    settings.FilterIndex = 6;
    // Zero is no filter index, so it would reveal a callback that did not run.
    int selected = 0;
    WhenModalShown([&](QWidget* modal) {
        selected = qobject_cast<TFileSaveDialog*>(modal)->SelectedFilterIndex();
        qobject_cast<QDialog*>(modal)->reject();
    });
    EXPECT_FALSE(ExecuteSaveDialog(form.get(), settings).has_value()) << "cancelled";
    EXPECT_EQ(selected, 6);
}

// The file dialog opens wide enough for its file list, in French: every column at least as wide
// as its header needs and as the sizes, types and dates of files from a few bytes to gigabytes
// (sparse files), side by side within the list. CTest runs it at a scale of 2 too
// (WindowTest.PicturesAndSaveDialogAtAScaleOf2).
TEST_F(WindowTest, TheFileSaveDialogOpensWideEnoughForItsColumns) {
    QTranslator french;
    ASSERT_TRUE(french.load(QStringLiteral("qtbase_fr"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        << "Qt's French translation (qt6-translations-l10n)";
    QCoreApplication::installTranslator(&french);
    struct Listed {
        const char* name;
        off_t size;
    };
    // The sizes are 10 bytes, 1500 bytes, 3 MiB and 5 GiB, so that the size column shows different
    // units. The shift is done in off_t because 5 << 30 does not fit a 32-bit int.
    for (const Listed& file : {Listed{"a.csv", 10}, Listed{"b.csv", 1500},
                               Listed{"c.csv", off_t{3} << 20}, Listed{"d.csv", off_t{5} << 30}}) {
        test_support::WriteFile(folder / file.name, "");
        // truncate lengthens the empty file without writing data, so even the 5 GiB one takes
        // almost no disk space.
        ASSERT_EQ(truncate((folder / file.name).c_str(), file.size), 0);
    }
    fs::create_directory(folder / "dossier");
    ShowActive();
    QStringList headers;
    std::vector<int> widths, headerNeeds, contentNeeds;
    int length = 0, room = 0, rows = 0;
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<TFileSaveDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        dialog->setDirectory(QString::fromStdString(folder.Path().string()));
        // The model lists the folder on a thread of its own.
        static_cast<void>(
            QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 5; }));
        // The count is read whether or not the wait succeeded, and is checked after the dialog has
        // closed.
        rows = list->model()->rowCount(list->rootIndex());
        QHeaderView* header = list->header();
        for (int column = 0; column < header->count(); ++column) {
            const QString text = list->model()->headerData(column, Qt::Horizontal).toString();
            headers << text;
            widths.push_back(header->sectionSize(column));
            // A header needs the larger of its size hint and the plain width of its text in the
            // header's font.
            headerNeeds.push_back(std::max(header->sectionSizeHint(column),
                                           header->fontMetrics().horizontalAdvance(text)));
            // QTreeView makes sizeHintForColumn protected while its base class has it public,
            // hence the cast. The call is virtual and still reaches the tree view's own
            // calculation.
            contentNeeds.push_back(
                static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column));
        }
        length = header->length();
        room = list->viewport()->width();
        dialog->reject();
    });
    ExecuteSaveDialog(form.get(), form->SaveDialogFICHIERS);
    // Removed before the next ASSERT can leave the test, so that later tests do not run with
    // French texts from Qt.
    QCoreApplication::removeTranslator(&french);
    ASSERT_EQ(rows, 5) << "the folder's four files and its folder listed";
    ASSERT_EQ(headers.size(), 4);
    EXPECT_EQ(headers[3], QStringLiteral("Derni\u00E8re modification"));
    for (int column = 0; column < headers.size(); ++column) {
        EXPECT_GE(widths[column], headerNeeds[column]) << headers[column].toStdString();
        if (column > 0) { // the names are elided in the middle, as the dialog means them to be
            EXPECT_GE(widths[column], contentNeeds[column]) << headers[column].toStdString();
        }
    }
    // The header's length is the sum of its column widths. If it went beyond the viewport, the
    // list would need scrolling sideways.
    EXPECT_LE(length, room) << "the columns side by side within the list";
}

// The save writes the very file the dialog accepted and asked about before replacing it: the
// dialog adds the selected type's extension only to a name without a dot, and so does the save.
TEST_F(WindowTest, TheSaveWritesTheNameTheDialogAccepted) {
    ShowActive();
    TSaveDialog& settings = form->SaveDialogFICHIERS;
    settings.FilterIndex = 6; // texte
    struct Case {
        const char* typed;
        const char* accepted;
    };
    // "essai" has no dot and gets the type's extension. "essai." and "v1.2" each contain one and
    // stay as typed, even though neither ends in a known extension.
    const Case cases[] = {{"essai", "essai.txt"}, {"essai.", "essai."}, {"v1.2", "v1.2"}};
    for (const Case& c : cases) {
        const QString typed = QString::fromStdString((folder / c.typed).string());
        WhenModalShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<TFileSaveDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            dialog->accept();
        });
        const std::optional<TSaveAnswer> answer = ExecuteSaveDialog(form.get(), settings);
        ASSERT_TRUE(answer.has_value()) << c.typed;
        const QString accepted = QString::fromStdString((folder / c.accepted).string());
        EXPECT_EQ(answer->FileName.toStdString(), accepted.toStdString());
        // The save applies the extension rule again to the name the dialog returned. That second
        // pass must change nothing, or the file written would not be the one the user was asked
        // about.
        EXPECT_EQ(WithExtension(answer->FileName, QStringLiteral("*.txt")).toStdString(),
                  accepted.toStdString());
    }
    EXPECT_EQ(WithExtension(QStringLiteral("/tmp/a.b/essai"), QStringLiteral("*.csv")),
              QStringLiteral("/tmp/a.b/essai.csv"))
        << "a dot in a folder's name is no extension";
}

TEST(SaveDialogFolder, StartsInTracinorUnderHomeOrHome) {
    const QString home = QDir::homePath();
    // The expected folder depends on the machine, so the test looks for it in the same way before
    // comparing.
    const bool hasFolder = QFileInfo(home + QStringLiteral("/Tracinor")).isDir();
    EXPECT_EQ(TSaveDialog::InitialDir(), hasFolder ? home + QStringLiteral("/Tracinor") : home);
}

// Every save makes its file dialog and messages anew; they draw the icon pixmaps the first ones
// drew, found again in Qt's pixmap cache, rather than new pixmaps each leaving a key there.
TEST(SaveDialogIcons, EachSavesDialogsDrawTheIconPixmapsOfTheFirst) {
    auto messageIcon = [] {
        // The dialog is gone when the lambda returns and just the key is kept. Equal cache keys
        // from two dialogs mean that both use the same pixmap data.
        const auto message = CreateMessageDialog(nullptr, QStringLiteral("Le fichier a bien"),
                                                 TMsgDlgType::mtInformation, mbOK);
        return message->iconPixmap().cacheKey();
    };
    EXPECT_EQ(messageIcon(), messageIcon());
    const TSaveDialog settings(QStringLiteral("SaveDialogFICHIERS"), TableFileTypes());
    auto backIcon = [&] {
        const TFileSaveDialog dialog(nullptr, settings);
        const auto* back = dialog.findChild<QToolButton*>(QStringLiteral("backButton"));
        return back ? back->icon().pixmap(16).cacheKey() : 0;
    };
    const qint64 first = backIcon();
    // A missing button gives 0 both times, and two zeros would pass the comparison below, so the
    // key must first be shown to be real.
    EXPECT_NE(first, 0) << "the file dialog's back button";
    EXPECT_EQ(backIcon(), first);
}

TEST_F(WindowTest, TheRealMessageDialogs) {
    ShowActive();
    // These first dialogs are inspected without being run, so no callback is needed until
    // ExecCentered below.
    auto confirm =
        CreateMessageDialog(form.get(), QuitQuestion(), TMsgDlgType::mtConfirmation, mbYes | mbNo);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Confirmation"));
    EXPECT_EQ(confirm->icon(), QMessageBox::Question);
    EXPECT_EQ(confirm->text(), QuitQuestion());
    ASSERT_NE(confirm->defaultButton(), nullptr);
    EXPECT_EQ(confirm->defaultButton()->text(), QStringLiteral("&Oui"));
    ASSERT_NE(confirm->escapeButton(), nullptr);
    EXPECT_EQ(confirm->escapeButton()->text(), QStringLiteral("&Non"));
    EXPECT_EQ(confirm->buttons().size(), 2);

    auto info = CreateMessageDialog(form.get(), SavedMessage(QStringLiteral("a.txt")),
                                    TMsgDlgType::mtInformation, mbOK);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Information"));
    EXPECT_EQ(info->icon(), QMessageBox::Information);
    ASSERT_EQ(info->buttons().size(), 1);
    EXPECT_EQ(info->buttons()[0]->text(), QStringLiteral("OK"));

    auto error =
        CreateMessageDialog(form.get(), QStringLiteral("Disque plein"), TMsgDlgType::mtError, mbOK);
    EXPECT_EQ(error->windowTitle(), QStringLiteral("TRACINOR 1.0"));
    EXPECT_EQ(error->icon(), QMessageBox::Critical);

    // Escape answers Non; Return answers the default, Oui; the dialog is centred on the window.
    QPoint centre;
    // Set up before ExecCentered, which does not return until the dialog is closed by the key.
    WhenModalShown([&](QWidget* modal) {
        centre = modal->frameGeometry().center();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(ExecCentered(form.get(), *confirm), mrNo);
    // Two pixels are allowed because the centre of a rectangle is rounded to whole pixels, for the
    // window and for the dialog.
    EXPECT_LE((centre - form->frameGeometry().center()).manhattanLength(), 2);
    auto again =
        CreateMessageDialog(form.get(), QuitQuestion(), TMsgDlgType::mtConfirmation, mbYes | mbNo);
    WhenModalShown([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(ExecCentered(form.get(), *again), mrYes);
}

// Imprimer with the real CUPS client and the real message dialogs, the client pointed at a
// scheduler of the test's own that has no queue. The client keeps the server it first reached
// for the whole process, so the command runs in a child process of this program that sees only
// that scheduler.
TEST_F(WindowTest, ImprimerWithNoPrinterInstalledSaysSo) {
    // The variable tells the two processes apart. Without it this is the parent, which starts the
    // scheduler, runs this same test in a child and judges the outcome; with it the code after
    // this block runs.
    if (!std::getenv("TRACINOR_NO_PRINTER_CHILD")) {
        const std::string script =
            std::string(TRACINOR_SOURCE_DIR) + "/tests/support/empty_print_server.sh";
        const std::string server = (folder / "cups").string();
        const test_support::ProgramResult started = test_support::RunProgram(
            "bash '" + script + "' start '" + server + "'", test_support::Errors::Joined);
        ASSERT_EQ(started.status, 0) << started.output;
        // The first line the script prints is the socket's address; the rest of its output is
        // dropped.
        const std::string socket = started.output.substr(0, started.output.find('\n'));
        const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
        // The child gets the server's address in its environment before its CUPS client starts.
        // The filter restricts it to this one test, and timeout ends it after 120 seconds if a
        // dialog is left waiting.
        const test_support::ProgramResult child = test_support::RunProgram(
            "TRACINOR_NO_PRINTER_CHILD=1 CUPS_SERVER='" + socket + "' timeout 120 " +
                fs::read_symlink("/proc/self/exe").string() +
                " --gtest_filter=" + test.test_suite_name() + "." + test.name(),
            test_support::Errors::Joined);
        // The scheduler is stopped before the child's result is checked, so it goes away whether
        // the child passed or failed.
        test_support::RunProgram("bash '" + script + "' stop '" + server + "'");
        EXPECT_EQ(child.status, 0) << child.output;
        // The exit status is not enough: a filter that matches no test also ends with 0. This line
        // proves that one test did run and pass.
        EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
        return;
    }

    // From here on this is the child. A queue on the server would send a real print job on
    // consent, so the test stops unless there is none.
    ASSERT_TRUE(QPrinterInfo::availablePrinters().isEmpty()) << "the server has a queue";
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull());
    form->PrintDevice = [](const QString& title) { return DefaultPrintDevice(title); };
    // The form now uses the real dialogs, so the fixture's dialogs pointer no longer tells what is
    // asked and must not be used in the rest of this test.
    form->SetDialogs(std::make_unique<TQtDialogs>());
    ShowActive();
    form->SetCurrentPage(2);
    struct Shown {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        int offCentre = -1;
    };
    std::vector<Shown> shown;
    // Each dialog noted, then answered with Return (Oui for the question, OK for the message).
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // This ends the chain: after the last message the re-armed callback finds no message box
        // and does not arm itself again.
        if (!box) return;
        Shown s{box->windowTitle(), box->text(), box->icon(), {}, 0};
        for (QAbstractButton* button : box->buttons())
            s.buttons << button->text();
        s.offCentre =
            (box->frameGeometry().center() - form->frameGeometry().center()).manhattanLength();
        shown.push_back(s);
        // Armed before the key press, because Return closes this box and the command may open the
        // next one straight away. The function refers to itself by reference, so it has to exist
        // until the click below has returned.
        WhenModalShown(answer);
        QTest::keyClick(box, Qt::Key_Return);
    };
    WhenModalShown(answer);
    form->JLabel4Click();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, PrintQuestion());
    EXPECT_EQ(shown[1].text, QStringLiteral("Aucune imprimante n'est install\u00E9e."));
    EXPECT_EQ(shown[1].title, QStringLiteral("Information"));
    EXPECT_EQ(shown[1].icon, QMessageBox::Information);
    EXPECT_EQ(shown[1].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_LE(shown[1].offCentre, 2) << "centred on the main window";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WindowTest, EscapeToTheRealQuitQuestionKeepsTheProgram) {
    ShowActive();
    form->SetDialogs(std::make_unique<TQtDialogs>());
    // As if the pointer were on the entry; the maroon at the end must then come from the refused
    // click.
    form->JLabel8->SetColor(kRed);
    QString asked;
    // Escape has to reach the real message box as mrNo, so the check covers the path from the key
    // to the command, where the scripted test starts from the answer.
    WhenModalShown([&](QWidget* modal) {
        asked = qobject_cast<QMessageBox*>(modal)->text();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    form->JLabel8Click();
    EXPECT_EQ(asked, QuitQuestion());
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(form->JLabel8->Color(), kMaroon);
}

} // namespace
} // namespace tracinor
