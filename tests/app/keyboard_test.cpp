// SPDX-License-Identifier: GPL-3.0-or-later
// The window driven from the keyboard: the sidebar's focus order, Tab along the page, Enter and
// Space as clicks, the shortcuts, and the focus mark that shows once a key is used.
#include <QDeadlineTimer>
#include <QImage>
#include <QListWidget>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <filesystem>
#include <functional>
#include <optional>

#include "WindowFixture.h"
#include "tests/support/CaseNames.h"

namespace tracinor {
namespace {

class KeyboardTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ShowActive();
    }
    // A key pressed where the keyboard is.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
};

TEST_F(KeyboardTest, UpAndDownGoThroughTheEightEntriesInOrderAndWrap) {
    EXPECT_EQ(Focused(), form->JLabel1) << "the keyboard starts on Index";
    const std::vector<TJLabel*>& entries = form->SidebarEntries();
    ASSERT_EQ(entries.size(), 8u);
    const char* order[] = {"Index",        "Copier",   "Enregistrer", "Imprimer",
                           "Dictionnaire", "A propos", "Aide",        "Quitter"};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Focused(), entries[i]) << order[i];
        EXPECT_EQ(entries[i]->Caption(), QString::fromLatin1(order[i]));
        Press(Qt::Key_Down);
    }
    EXPECT_EQ(Focused(), form->JLabel1) << "Down on Quitter wraps to Index";
    Press(Qt::Key_Up);
    EXPECT_EQ(Focused(), form->JLabel8) << "Up on Index wraps to Quitter";
    EXPECT_EQ(dialogs->Asked(), 0u);
    EXPECT_EQ(form->CurrentPage(), 0);
}

TEST_F(KeyboardTest, DownFourTimesThenEnterShowsTheDictionaryAsAClickWould) {
    for (int i = 0; i < 4; ++i)
        Press(Qt::Key_Down);
    ASSERT_EQ(Focused(), form->JLabel5);
    Press(Qt::Key_Return);
    EXPECT_EQ(form->CurrentPage(), 4);
    EXPECT_EQ(form->JLabel5->OffMoveBColor, kRed);
    EXPECT_EQ(form->JLabel5->Color(), kRed) << "as a click leaves it";
    EXPECT_EQ(form->JLabel5->FontColor(), QColor(Qt::white));
    EXPECT_EQ(form->JLabel1->Color(), kMaroon);
    // Space on "Index" goes back; Enter on "Quitter" asks, Non leaves it maroon.
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    Press(Qt::Key_Space);
    EXPECT_EQ(form->CurrentPage(), 0);
    EXPECT_EQ(form->JLabel1->OffMoveBColor, kRed);
    Press(Qt::Key_Up);
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(dialogs->Messages[0].Text, QuitQuestion());
    EXPECT_EQ(form->JLabel8->Color(), kMaroon);
}

// Enter on an entry or link leaves every label in the colours a click on it leaves once the
// pointer has gone: the same steps clicked in one window and entered in another.
TEST_F(KeyboardTest, EnterLeavesTheColoursOfAClick) {
    TProgramForm keyboard;
    keyboard.show();
    ASSERT_TRUE(Activated(&keyboard));
    auto labels = [](TProgramForm& window) {
        return std::vector<TJLabel*>{window.JLabel1, window.JLabel5,  window.JLabel7,
                                     window.JLabel9, window.JLabel10, window.JLabel11};
    };
    const std::vector<TJLabel*> clicked = labels(*form), entered = labels(keyboard);
    // Dictionnaire, A propos, Index, Les indices, Index, Dictionnaire (labels' places above).
    for (const size_t step : {1u, 2u, 0u, 5u, 0u, 1u}) {
        SCOPED_TRACE(clicked[step]->Caption().toStdString());
        ASSERT_TRUE(Activated(form.get()));
        TJLabel* label = clicked[step];
        label->PointerMoved(label->rect().center());
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        label->PointerLeft();
        ASSERT_TRUE(Activated(&keyboard));
        entered[step]->setFocus();
        QTest::keyClick(entered[step], Qt::Key_Return);
        EXPECT_EQ(keyboard.CurrentPage(), form->CurrentPage());
        for (size_t i = 0; i < clicked.size(); ++i) {
            EXPECT_EQ(entered[i]->Color(), clicked[i]->Color()) << i;
            EXPECT_EQ(entered[i]->FontColor(), clicked[i]->FontColor()) << i;
        }
    }
    EXPECT_EQ(entered[1]->Color(), kRed) << "Dictionnaire marked";
}

// Enter on the mail link that no application takes says so; a click stays silent, as it was.
TEST_F(KeyboardTest, EnterOnTheMailLinkWithoutAMailProgramSaysSo) {
    std::vector<QUrl> opened;
    form->MailLink->Opener = [&opened](const QUrl& address, std::function<void(bool)> ended) {
        opened.push_back(address);
        ended(false);
    };
    form->MailLink->setFocus();
    Press(Qt::Key_Return);
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(dialogs->Messages[0].Text,
              QStringLiteral("Aucune application de messagerie n'est configur\u00E9e."));
    EXPECT_EQ(dialogs->Messages[0].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(dialogs->Messages[0].Buttons, mbOK);
    QTest::mouseClick(form->MailLink, Qt::LeftButton, {}, form->MailLink->rect().center());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("mailto:contact@example.org")));
    EXPECT_EQ(dialogs->Messages.size(), 1u) << "the click's failure says nothing";
    // An application that takes the address: no message.
    form->MailLink->Opener = [](const QUrl&, std::function<void(bool)> ended) { ended(true); };
    Press(Qt::Key_Space);
    EXPECT_EQ(dialogs->Messages.size(), 1u);
}

// The opening goes through xdg-open when it is on the path, and its exit status tells whether an
// application took the address.
TEST(DefaultApplication, XdgOpensExitStatusTellsWhetherTheAddressWasOpened) {
    test_support::TempFolder folder;
    const QByteArray path = qgetenv("PATH");
    for (const int status : {0, 3}) {
        SCOPED_TRACE(status);
        const std::filesystem::path script = folder.Path() / "xdg-open";
        test_support::WriteFile(script, "#!/bin/sh\necho \"$1\" > \"$0.address\"\nexit " +
                                            std::to_string(status) + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString(folder.Path().string()) + ":" + path);
        std::optional<bool> opened;
        OpenWithDefaultApplication(QUrl(QStringLiteral("mailto:contact@example.org")),
                                   [&opened](bool result) { opened = result; });
        qputenv("PATH", path);
        // Until the process has ended (the deadline only stops a test that would hang).
        for (QDeadlineTimer hang(60000); !opened && !hang.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(*opened, status == 0);
        EXPECT_EQ(test_support::ReadFile(folder.Path() / "xdg-open.address"),
                  "mailto:contact@example.org\n");
    }
}

// Tab goes from the sidebar along the page's links or grid and the mail link, then back to the
// entry it left; Shift+Tab the other way.
TEST_F(KeyboardTest, TabGoesAlongThePageAndBackToTheSidebar) {
    struct Case {
        int page;
        std::vector<QWidget*> chain;
    };
    const Case cases[] = {
        {0, {form->JLabel9, form->JLabel10, form->JLabel11, form->MailLink}},
        {2, {form->IntervalsGrid, form->MailLink}},
        {4, {form->DictionaryGrid, form->MailLink}},
        {5, {form->AboutLink1, form->AboutLink2, form->MailLink}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        form->SetCurrentPage(c.page);
        form->JLabel3->setFocus();
        for (QWidget* expected : c.chain) {
            Press(Qt::Key_Tab);
            EXPECT_EQ(Focused(), expected) << expected->objectName().toStdString();
        }
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focused(), form->JLabel3) << "back to the entry Tab left";
        for (auto it = c.chain.rbegin(); it != c.chain.rend(); ++it) {
            Press(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(Focused(), *it);
        }
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), form->JLabel3);
    }
    EXPECT_EQ(dialogs->Asked(), 0u);
}

TEST_F(KeyboardTest, EnterOnAnIndexLinkShowsItsTable) {
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), form->JLabel10);
    Press(Qt::Key_Return);
    EXPECT_EQ(form->CurrentPage(), 2);
    EXPECT_EQ(form->JLabel1->Color(), kMaroon);
    EXPECT_EQ(Focused(), form->IntervalsGrid) << "the keyboard follows the link to its table";
    // The grid scrolls from the keyboard once Tab has reached it.
    form->SetCurrentPage(1);
    form->JLabel1->setFocus();
    Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), form->DeflectionsGrid);
    Press(Qt::Key_End);
    EXPECT_EQ(form->DeflectionsGrid->CurrentRow(), 38);
    EXPECT_GT(form->DeflectionsGrid->TopRow(), 1);
}

struct ShortcutCase {
    const char* what;
    Qt::Key key;
    int page;
    bool asks; // a question or the save dialog
};

class Shortcuts : public KeyboardTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(Shortcuts, RunTheirCommandLikeTheirLabels) {
    const ShortcutCase& c = GetParam();
    form->SetCurrentPage(c.page);
    Press(c.key, Qt::ControlModifier);
    EXPECT_EQ(dialogs->Asked(), c.asks ? 1u : 0u);
    EXPECT_EQ(terminated, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Window, Shortcuts,
    ::testing::Values(ShortcutCase{"Ctrl C on table 2 asks to copy", Qt::Key_C, 2, true},
                      ShortcutCase{"Ctrl S on the dictionary saves", Qt::Key_S, 4, true},
                      ShortcutCase{"Ctrl P on table 1 asks to print", Qt::Key_P, 1, true},
                      ShortcutCase{"Ctrl Q asks to quit", Qt::Key_Q, 0, true},
                      ShortcutCase{"Ctrl C on the index does nothing", Qt::Key_C, 0, false},
                      ShortcutCase{"Ctrl S on the index does nothing", Qt::Key_S, 0, false},
                      ShortcutCase{"Ctrl P on the about page does nothing", Qt::Key_P, 5, false},
                      ShortcutCase{"Ctrl S on the about page does nothing", Qt::Key_S, 5, false}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) {
        return test_support::CaseName(info.param.what);
    });

TEST_F(KeyboardTest, TheShortcutsAskTheQuestionsOfTheirCommands) {
    form->SetCurrentPage(2);
    for (Qt::Key key : {Qt::Key_C, Qt::Key_P, Qt::Key_Q})
        Press(key, Qt::ControlModifier);
    ASSERT_EQ(dialogs->Messages.size(), 3u);
    EXPECT_EQ(dialogs->Messages[0].Text, CopyQuestion());
    EXPECT_EQ(dialogs->Messages[1].Text, PrintQuestion());
    EXPECT_EQ(dialogs->Messages[2].Text, QuitQuestion());
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs->Saves.size(), 1u);
    EXPECT_EQ(dialogs->Saves[0].Name, QStringLiteral("SaveDialogFICHIERS"));
}

TEST_F(KeyboardTest, EscapeClosesTheHelpWindow) {
    form->ProgramFolder = QString::fromStdString(folder.Path().string());
    Press(Qt::Key_F1);
    ASSERT_NE(form->HelpWindow(), nullptr);
    ASSERT_TRUE(form->HelpWindow()->isVisible());
    ASSERT_TRUE(Activated(form->HelpWindow()));
    ASSERT_EQ(Focused()->window(), form->HelpWindow());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(form->HelpWindow()->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get())) << "the main window has the keyboard";
}

// F1 and Aide open the help with the keyboard in the page, whose caret Down moves a line on, and
// the index marks the topic shown, also one reached by a link of the page.
TEST_F(KeyboardTest, TheHelpOpensWithTheKeyboardInItsPageAndItsTopicMarked) {
    form->ProgramFolder = QStringLiteral(TRACINOR_SOURCE_DIR "/resources");
    for (const bool aide : {false, true}) {
        SCOPED_TRACE(aide ? "Aide" : "F1");
        ASSERT_TRUE(Activated(form.get()));
        if (aide) {
            form->JLabel6->setFocus();
            Press(Qt::Key_Return);
        } else {
            Press(Qt::Key_F1);
        }
        THelpWindow* help = form->HelpWindow();
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(Activated(help));
        auto* browser = help->findChild<QTextBrowser*>();
        auto* index = help->findChild<QListWidget*>();
        ASSERT_TRUE(browser && index);
        EXPECT_EQ(Focused(), browser);
        EXPECT_EQ(browser->textCursor().position(), 0);
        Press(Qt::Key_Down);
        EXPECT_EQ(browser->textCursor().blockNumber(), 1) << "the second line";
        ASSERT_NE(index->currentItem(), nullptr);
        EXPECT_TRUE(index->currentItem()->isSelected());
        EXPECT_EQ(index->currentItem()->text(), QStringLiteral("Accueil"));
        browser->setSource(QUrl::fromLocalFile(help->Folder() + "/copier.html"));
        ASSERT_NE(index->currentItem(), nullptr);
        EXPECT_EQ(index->currentItem()->data(Qt::UserRole).toString(), "copier.html");
        EXPECT_EQ(help->CurrentPage(), "copier.html");
        Press(Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible());
    }
}

// The window looks the same until a key is used; then the focused entry carries a dotted mark in
// its text colour, and its background keeps its colour, and the entry of the page shown a bar.
TEST_F(KeyboardTest, TheFocusMarkShowsOnceAKeyIsUsedAndKeepsTheColours) {
    ASSERT_EQ(Focused(), form->JLabel1);
    const QImage before = form->JLabel1->grab().toImage();
    TJLabel unfocused(form->JLabel1->Caption());
    unfocused.setGeometry(form->JLabel1->geometry());
    unfocused.setFont(form->JLabel1->font());
    unfocused.SetColor(kRed);
    EXPECT_EQ(before, unfocused.grab().toImage()) << "no mark before a key";

    Press(Qt::Key_Down);
    Press(Qt::Key_Up);
    ASSERT_EQ(Focused(), form->JLabel1);
    const QImage marked = form->JLabel1->grab().toImage();
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (marked.pixel(x, y) != before.pixel(x, y)) {
                ++changed;
                EXPECT_EQ(QColor(marked.pixel(x, y)), QColor(Qt::white)) << x << "," << y;
            }
    EXPECT_GT(changed, 0) << "the mark shows";
    EXPECT_EQ(form->JLabel1->Color(), kRed);
    EXPECT_EQ(QColor(marked.pixel(1, 1)), kRed);
    // The entry it left shows no focus mark, and, its page shown, the bar of the page shown: a
    // white bar at its left, the rest as before.
    Press(Qt::Key_Down);
    const QImage left = form->JLabel1->grab().toImage();
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const bool bar = x >= 5 && x < 8 && y >= 5 && y < before.height() - 5;
            EXPECT_EQ(QColor(left.pixel(x, y)),
                      bar ? QColor(Qt::white) : QColor(before.pixel(x, y)))
                << x << "," << y;
        }
    // The entry of a page not shown has no bar.
    EXPECT_EQ(form->JLabel5->grab().toImage().pixel(6, 12), kMaroon.rgb());
}

} // namespace
} // namespace tracinor
