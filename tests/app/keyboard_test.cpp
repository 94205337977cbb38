// The window driven from the keyboard: the sidebar's focus order, Tab along the page, Enter and
// Space as clicks, the shortcuts, and the focus mark that shows once a key is used.
#include <QImage>
#include <QStackedWidget>
#include <functional>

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
    EXPECT_EQ(form->JLabel5->Color(), kMaroon) << "as after a click";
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
    QApplication::setActiveWindow(form->HelpWindow());
    ASSERT_EQ(Focused()->window(), form->HelpWindow());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(form->HelpWindow()->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get())) << "the main window has the keyboard";
}

// The window looks the same until a key is used; then the focused entry carries a dotted mark in
// its text colour, and its background keeps its colour.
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
    // The entry it left shows no mark.
    Press(Qt::Key_Down);
    EXPECT_EQ(form->JLabel1->grab().toImage(), before);
}

} // namespace
} // namespace tracinor
