// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its layout, the page and colour table of the sidebar, the hover rules, the
// context menu and the help.
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>
#include <functional>
#include <set>

#include "WindowFixture.h"
#include "platform/Pictures.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;

const QColor kBlue(0, 0, 255); // a colour no handler sets, to see what a handler leaves alone

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Qt drops a filter object from a widget's filter list when that object is destroyed, so a
    // counter local to a test needs no explicit removal.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    // Returning false passes the event on, so the watched widget still paints itself normally;
    // returning true would swallow the event and leave the widget undrawn.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

// The event goes straight to the label and is handled before sendEvent returns, so a test can
// check the colour on its next line. The real pointer plays no part. The point (10, 10) lies well
// inside a sidebar entry of 144 x 25.
void MoveOnto(TJLabel* label) {
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), label->mapToGlobal(QPointF(10, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
}

// Leave carries no position, so a plain QEvent is enough.
void MoveAway(TJLabel* label) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
}

// A left-button press, a move with the button held or a release, at a point of the widget.
void SendLeftButton(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    // Qt separates the button that caused an event from the buttons held after it. A press has
    // Left in both, a move has no causing button but Left still held, and a release is caused by
    // Left with nothing held. The global point is worked out anew on each call, so it follows the
    // widget if an earlier event has moved the window.
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A press at a point of the widget, a move by `by` with the button held, and the release there.
void PressMoveRelease(QWidget* target, QPoint at, QPoint by) {
    // Both later points are local to the widget. If the move drags the window along, the release
    // at the same local point lands further away on the screen, just as the widget itself does.
    SendLeftButton(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendLeftButton(target, QEvent::MouseMove, at + by, Qt::LeftButton);
    SendLeftButton(target, QEvent::MouseButtonRelease, at + by, Qt::NoButton);
}

TEST_F(WindowTest, LayoutOfTheWindow) {
    EXPECT_EQ(form->size(), QSize(800, 600));
    // Equal minimum and maximum sizes are how a Qt widget is given a fixed size, so comparing the
    // two is enough to prove it.
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "not resizable";
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->windowTitle(), QStringLiteral(" TRACINOR 1.0"));
    EXPECT_EQ(form->windowIcon().availableSizes().value(0), QSize(32, 32));
    EXPECT_EQ(form->CurrentPage(), 0);
    EXPECT_EQ(form->Notebook1->geometry(), QRect(152, 16, 628, 522));
    EXPECT_EQ(form->Notebook1->count(), 6);
    const char* names[] = {"Index",  "Electrocardiogramme", "Holter",
                           "Effort", "Dictionnaire",        "Propos"};
    // The order of the pages is a contract: the other tests and the click handlers address them by
    // number, for instance 4 for "Dictionnaire" and 5 for "Propos".
    for (int page = 0; page < 6; ++page)
        EXPECT_EQ(form->Notebook1->widget(page)->objectName(), QString::fromLatin1(names[page]));

    struct Entry {
        TJLabel* label;
        const char* caption;
        int top;
    };
    // The entries stand in screen order, 32 pixels apart, which leaves a gap of 7 below each
    // height of 25. The label numbers do not follow that order: JLabel7 ("A propos") sits above
    // JLabel6 ("Aide").
    const Entry sidebar[] = {{form->JLabel1, "Index", 176},        {form->JLabel2, "Copier", 208},
                             {form->JLabel3, "Enregistrer", 240},  {form->JLabel4, "Imprimer", 272},
                             {form->JLabel5, "Dictionnaire", 304}, {form->JLabel7, "A propos", 336},
                             {form->JLabel6, "Aide", 368},         {form->JLabel8, "Quitter", 400}};
    for (const Entry& e : sidebar) {
        EXPECT_EQ(e.label->Caption(), QString::fromLatin1(e.caption));
        EXPECT_EQ(e.label->geometry(), QRect(1, e.top, 144, 25)) << e.caption;
        EXPECT_EQ(e.label->font().pixelSize(), 16);
        EXPECT_TRUE(e.label->font().bold());
        EXPECT_EQ(e.label->Color(), e.label == form->JLabel1 ? kRed : kMaroon) << e.caption;
        EXPECT_EQ(e.label->FontColor(), QColor(Qt::white));
    }
    EXPECT_EQ(form->JLabel9->geometry(), QRect(74, 424, 480, 25));
    EXPECT_EQ(form->JLabel10->geometry(), QRect(74, 456, 480, 25));
    EXPECT_EQ(form->JLabel11->geometry(), QRect(74, 488, 480, 25));
    EXPECT_EQ(form->JLabel10->Caption(), QStringLiteral("Les diff\u00E9rents intervalles"));
    EXPECT_EQ(form->IndexBanner->geometry(), QRect(83, 24, 463, 71));
    // A pixmap's size() counts device pixels, so it equals the label's size at a device pixel
    // ratio of 1. The test of the screen's ratio further down compares device independent sizes
    // instead.
    EXPECT_EQ(form->IndexBanner->pixmap().size(), QSize(463, 71));
    EXPECT_EQ(form->IndexDiagram->geometry(), QRect(163, 112, 303, 300));
    EXPECT_EQ(form->IndexDiagram->pixmap().size(), QSize(303, 300));
    EXPECT_EQ(form->AboutWatermark->geometry(), QRect(33, 128, 561, 352));
    EXPECT_EQ(form->AboutWatermark->pixmap().size(), QSize(561, 352));
    EXPECT_EQ(form->CreditLine->geometry(), QRect(248, 542, 434, 22));
    EXPECT_EQ(form->MailLink->geometry(), QRect(340, 562, 249, 22));
    EXPECT_TRUE(form->MailLink->Address().toString().endsWith(QStringLiteral("example.org")));

    QLabel* titles[] = {form->TitleLabel1, form->TitleLabel2, form->TitleLabel3, form->TitleLabel4};
    const char* titleTexts[] = {"Les d\u00E9flexions", "Les diff\u00E9rents intervalles",
                                "Les indices", "Le dictionnaire"};
    // Pages 1 to 4 hold the tables, and the page number is also the table number, while the two
    // arrays start at 0. Page 2, for example, is checked against titles[1].
    for (int table = 1; table <= 4; ++table) {
        EXPECT_EQ(titles[table - 1]->geometry(), QRect(14, 16, 600, 25));
        EXPECT_EQ(titles[table - 1]->text(), QString::fromUtf8(titleTexts[table - 1]));
        EXPECT_EQ(form->GridOfPage(table)->pos(), QPoint(14, 56));
        EXPECT_EQ(form->GridOfPage(table)->parentWidget(), form->Notebook1->widget(table));
        EXPECT_EQ(form->GridOfPage(table)->TableNumber(), table);
    }
    // The first and last pages have no grid. Callers must expect null there, as the right-click
    // test does when it chooses which widget receives the event.
    EXPECT_EQ(form->GridOfPage(0), nullptr);
    EXPECT_EQ(form->GridOfPage(5), nullptr);
}

TEST_F(WindowTest, PaintsTheFrameTheStripsAndTheSidebar) {
    // grab() renders the window with its children into a pixmap without showing it. The
    // coordinates below are window coordinates, which match image pixels when the image is 800 x
    // 600, hence the assertion before any pixel is read.
    const QImage image = form->grab().toImage();
    ASSERT_EQ(image.size(), QSize(800, 600));
    auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    // Each channel may differ by up to 23, so an expected 128 accepts 105 to 151. The black frame
    // below is compared exactly instead.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    };
    for (QPoint edge : {QPoint(0, 0), QPoint(400, 0), QPoint(799, 300), QPoint(400, 599),
                        QPoint(0, 300), QPoint(799, 599)})
        EXPECT_EQ(at(edge.x(), edge.y()), QColor(Qt::black))
            << "frame at " << edge.x() << "," << edge.y();
    // The sample points follow from the layout: y = 100 is above the first sidebar entry, which
    // starts at 176, so it shows the bare strip. The samples at 188 and 220 fall inside "Index"
    // (176 to 200) and "Copier" (208 to 232).
    EXPECT_TRUE(near(at(20, 100), kMaroon)) << "left strip";
    EXPECT_TRUE(near(at(160, 300), Qt::white)) << "the left strip's white band";
    EXPECT_TRUE(near(at(790, 300), kMaroon)) << "right strip";
    EXPECT_TRUE(near(at(10, 188), kRed)) << "Index starts red";
    EXPECT_TRUE(near(at(10, 220), kMaroon)) << "Copier";
    EXPECT_TRUE(near(at(500, 30), Qt::white)) << "page area";
}

// The banner, the diagram and the watermark are those drawn for the screen's device pixel ratio:
// at 1 the committed pictures, at 2 those drawn at twice the size, with their ratio set so that
// they fill the same labels. CTest runs it at a scale of 2 too
// (WindowTest.PicturesAndSaveDialogAtAScaleOf2).
TEST_F(WindowTest, ThePicturesAreThoseDrawnForTheScreensRatio) {
    const qreal ratio = form->devicePixelRatioF();
    // There are pictures for these two ratios, so at any other the test stops here rather than
    // compare against the wrong set.
    ASSERT_TRUE(ratio == 1 || ratio == 2) << ratio;
    const fs::path resources = fs::path(TRACINOR_SOURCE_DIR) / "resources";
    // A committed picture as the window decodes it: JPEG through the picture layer, PNG by Qt.
    auto committed = [&](const std::string& name) {
        // Both branches end in Format_RGB32, the format the shown pixmap is converted to as well,
        // so the comparison is between pixels and not between storage formats.
        if (name.ends_with(".png"))
            return QImage(QString::fromStdString((resources / name).string()))
                .convertToFormat(QImage::Format_RGB32);
        const Bitmap bitmap = DecodeJpeg(test_support::ReadBytes(resources / name));
        // This QImage borrows the bitmap's memory, and the conversion to another format makes the
        // copy that outlives it; returning the borrowed image would leave it pointing at freed
        // pixels. The stride has to be given because the rows are packed: a picture 303 wide has
        // rows of 909 bytes, while QImage would otherwise assume rows aligned to 4 bytes, 912.
        return QImage(bitmap.rgb.data(), bitmap.width, bitmap.height, bitmap.width * 3,
                      QImage::Format_RGB888)
            .convertToFormat(QImage::Format_RGB32);
    };
    struct Case {
        QLabel* label;
        const char* natural;
        const char* sharp;
    };
    const Case cases[] = {{form->IndexBanner, "Banner.png", "Banner@2x.png"},
                          {form->IndexDiagram, "EcgDiagram.jpg", "EcgDiagram@2x.png"},
                          {form->AboutWatermark, "AboutWatermark.jpg", "AboutWatermark@2x.png"}};
    for (const Case& c : cases) {
        const QPixmap shown = c.label->pixmap();
        EXPECT_EQ(shown.devicePixelRatio(), ratio) << c.natural;
        // At a ratio of 2 the banner has 926 x 142 pixels and still measures 463 x 71 here, the
        // size of its label. Without the ratio set on the pixmap it would measure twice that.
        EXPECT_EQ(shown.deviceIndependentSize().toSize(), c.label->size()) << c.natural;
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_RGB32),
                  committed(ratio == 1 ? c.natural : c.sharp))
            << c.natural;
    }
}

// The start-up probe's signal comes once, when the first frame is complete: the window and
// every child widget that shows are painted by then.
TEST_F(WindowTest, FirstPaintedComesOnceTheWholeFrameIsPainted) {
    struct PaintLog : QObject {
        std::set<const QObject*> painted;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) painted.insert(watched);
            return false;
        }
    } log;
    // A filter on the application sees the events of all its widgets before they do. It has to be
    // in place before the window is shown, or the first paints would be missed and reported as
    // unpainted.
    qApp->installEventFilter(&log);
    int fired = 0;
    QStringList unpainted;
    QObject::connect(form.get(), &TProgramForm::FirstPainted, [&] {
        ++fired;
        // Widgets that cannot be expected to paint are left out: those on notebook pages not shown
        // are not visible, and one that is wholly covered or clipped has an empty visible region.
        // The check runs inside the signal's handler, so a widget painted after the signal still
        // counts as unpainted.
        for (QWidget* widget : form->findChildren<QWidget*>())
            if (widget->isVisible() && !widget->visibleRegion().isEmpty() &&
                !log.painted.count(widget))
                unpainted << QString::fromLatin1(widget->metaObject()->className()) + " " +
                                 widget->objectName();
    });
    ShowActive();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired > 0; }));
    EXPECT_TRUE(log.painted.count(form.get()));
    // A second full paint, to show that the signal is not sent again; fired must still be 1 after
    // it.
    form->repaint();
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&log);
    EXPECT_EQ(fired, 1);
    EXPECT_GT(log.painted.size(), 10u) << "the sidebar entries and the index page paint too";
    EXPECT_TRUE(unpainted.isEmpty()) << unpainted.join(", ").toStdString();
}

// Which page each handler shows and how it marks "Index", "Dictionnaire" and "A propos": an
// (off colour, current colour) pair, or nothing when the handler leaves the entry alone.
struct Marking {
    std::optional<QColor> off;
    std::optional<QColor> current;
};
struct PageCase {
    const char* handler;
    // A pointer to a member function fits here because std::function calls it on the form passed
    // as its argument: c.click(*form) runs (form->*handler)().
    std::function<void(TProgramForm&)> click;
    int page;
    Marking index, dictionary, about;
};

TEST_F(WindowTest, PageAndColourTableOfEveryHandler) {
    const Marking unchanged{};
    const Marking maroon{kMaroon, kMaroon};
    // In the first row "Index" gets red as its off colour while its current background is left
    // alone. Rows 2 and 3 do something else: the clicked entry's background becomes maroon and its
    // off colour red, so red appears once the pointer leaves. The three index links reset "Index"
    // and do not touch the other two entries.
    const PageCase cases[] = {
        {"JLabel1Click", &TProgramForm::JLabel1Click, 0, {kRed, std::nullopt}, maroon, maroon},
        {"JLabel5Click", &TProgramForm::JLabel5Click, 4, maroon, {kRed, kMaroon}, maroon},
        {"JLabel7Click", &TProgramForm::JLabel7Click, 5, maroon, maroon, {kRed, kMaroon}},
        {"JLabel9Click", &TProgramForm::JLabel9Click, 1, maroon, unchanged, unchanged},
        {"JLabel10Click", &TProgramForm::JLabel10Click, 2, maroon, unchanged, unchanged},
        {"JLabel11Click", &TProgramForm::JLabel11Click, 3, maroon, unchanged, unchanged},
    };
    for (const PageCase& c : cases) {
        // Both colours of the three entries are set to blue before each click, so nothing carries
        // over from the previous row and an untouched colour can be told from one set to maroon.
        for (TJLabel* entry : {form->JLabel1, form->JLabel5, form->JLabel7}) {
            entry->OffMoveBColor = kBlue;
            entry->SetColor(kBlue);
        }
        // Each row starts on a page other than the one it expects, 5 for the row that expects 0
        // and 0 for the rest, so a handler that changes no page cannot pass.
        form->SetCurrentPage(c.page == 0 ? 5 : 0);
        c.click(*form);
        EXPECT_EQ(form->CurrentPage(), c.page) << c.handler;
        const std::pair<TJLabel*, const Marking*> entries[] = {
            {form->JLabel1, &c.index}, {form->JLabel5, &c.dictionary}, {form->JLabel7, &c.about}};
        for (const auto& [entry, marking] : entries) {
            // An empty optional means the handler leaves that colour alone, so the blue set before
            // the click must still be there.
            EXPECT_EQ(entry->OffMoveBColor, marking->off.value_or(kBlue))
                << c.handler << " off colour of " << entry->Caption().toStdString();
            EXPECT_EQ(entry->Color(), marking->current.value_or(kBlue))
                << c.handler << " current colour of " << entry->Caption().toStdString();
        }
    }
}

TEST_F(WindowTest, SidebarAndIndexLinksClickThroughTheMouse) {
    ShowActive();
    QTest::mouseClick(form->JLabel11, Qt::LeftButton);
    EXPECT_EQ(form->CurrentPage(), 3);
    EXPECT_EQ(form->JLabel1->Color(), kMaroon) << "Index turns maroon";
    QTest::mouseClick(form->JLabel5, Qt::LeftButton);
    EXPECT_EQ(form->CurrentPage(), 4);
    QTest::mouseClick(form->JLabel7, Qt::LeftButton);
    EXPECT_EQ(form->CurrentPage(), 5);
    QTest::mouseClick(form->JLabel1, Qt::LeftButton);
    EXPECT_EQ(form->CurrentPage(), 0);
    // The three links lie on the index page, so the window goes back to page 0 before each of them
    // is clicked.
    form->SetCurrentPage(0);
    QTest::mouseClick(form->JLabel9, Qt::LeftButton);
    EXPECT_EQ(form->CurrentPage(), 1);
    form->SetCurrentPage(0);
    QTest::mouseClick(form->JLabel10, Qt::LeftButton);
    EXPECT_EQ(form->CurrentPage(), 2);
    EXPECT_EQ(dialogs->Asked(), 0u);
}

TEST_F(WindowTest, HoverRules) {
    ShowActive();
    // At start "Index" is red with a maroon off colour: passing over it turns it maroon.
    MoveOnto(form->JLabel1);
    EXPECT_TRUE(form->JLabel1->Captured());
    EXPECT_EQ(form->JLabel1->Color(), kRed);
    MoveAway(form->JLabel1);
    EXPECT_FALSE(form->JLabel1->Captured());
    EXPECT_EQ(form->JLabel1->Color(), kMaroon);

    // A plain entry is red under the pointer and maroon once it has left.
    MoveOnto(form->JLabel2);
    EXPECT_EQ(form->JLabel2->Color(), kRed);
    EXPECT_EQ(form->JLabel2->FontColor(), QColor(Qt::white));
    MoveAway(form->JLabel2);
    EXPECT_EQ(form->JLabel2->Color(), kMaroon);

    // "Dictionnaire" clicked, then the pointer moves away: it stays red, the others maroon.
    MoveOnto(form->JLabel5);
    // The handler is called directly, with no press or release, so the label stays captured from
    // the move before. It sets the background to maroon and the off colour to red, and the leave
    // that follows then paints the off colour.
    form->JLabel5Click();
    EXPECT_EQ(form->JLabel5->Color(), kMaroon) << "painted maroon by the click itself";
    MoveAway(form->JLabel5);
    EXPECT_EQ(form->JLabel5->Color(), kRed);
    EXPECT_EQ(form->JLabel1->Color(), kMaroon);
    EXPECT_EQ(form->JLabel7->Color(), kMaroon);

    // A move that leaves the label's rectangle while captured counts as leaving it.
    MoveOnto(form->JLabel3);
    // The label is 144 wide, so x = 200 is outside it while y = 10 is still within its height. A
    // widget that has captured the mouse goes on receiving such moves, so the label has to check
    // the position itself instead of waiting for a Leave.
    QMouseEvent outside(QEvent::MouseMove, QPointF(200, 10),
                        form->JLabel3->mapToGlobal(QPointF(200, 10)), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(form->JLabel3, &outside);
    EXPECT_FALSE(form->JLabel3->Captured());
    EXPECT_EQ(form->JLabel3->Color(), kMaroon);
}

// The button's release ends the pointer capture: a clicked "Dictionnaire" or "A propos", painted
// maroon by the click, shows red again from the pointer's next move over it or away from it.
TEST_F(WindowTest, AClickedEntryShowsRedAgainFromTheNextMove) {
    ShowActive();
    MoveOnto(form->JLabel5);
    // Unlike the direct handler call in HoverRules, this sends a press and a release through the
    // label, so the capture has ended by the time the colour is checked.
    QTest::mouseClick(form->JLabel5, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(form->CurrentPage(), 4);
    EXPECT_EQ(form->JLabel5->Color(), kMaroon) << "painted maroon by the click itself";
    MoveOnto(form->JLabel5);
    EXPECT_EQ(form->JLabel5->Color(), kRed) << "the next move over it";
    MoveAway(form->JLabel5);
    EXPECT_EQ(form->JLabel5->Color(), kRed);

    MoveOnto(form->JLabel7);
    QTest::mouseClick(form->JLabel7, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(form->CurrentPage(), 5);
    EXPECT_EQ(form->JLabel7->Color(), kMaroon);
    // The leave comes straight after the click here, with no move over the label in between as
    // there was for "Dictionnaire"; the off colour must be applied even though the capture is
    // already gone.
    MoveAway(form->JLabel7);
    EXPECT_EQ(form->JLabel7->Color(), kRed) << "the next move away from it";
    EXPECT_EQ(form->JLabel5->Color(), kMaroon);

    // "Quitter", maroon after Non, is red again under the pointer's next move.
    MoveOnto(form->JLabel8);
    QTest::mouseClick(form->JLabel8, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(form->JLabel8->Color(), kMaroon);
    MoveOnto(form->JLabel8);
    EXPECT_EQ(form->JLabel8->Color(), kRed);
    MoveAway(form->JLabel8);
    // "Quitter" shows no page, so its off colour remains maroon and leaving it does not turn it
    // red as it does the two entries above.
    EXPECT_EQ(form->JLabel8->Color(), kMaroon);
}

TEST_F(WindowTest, ChangingOffMoveBColorRepaintsNothing) {
    ShowActive();
    // Lets the paints caused by showing the window finish before the counter is installed, so that
    // they are not taken for a repaint caused by the assignment.
    QTest::qWait(20);
    PaintCounter paints(form->JLabel4);
    form->JLabel4->OffMoveBColor = kBlue;
    QApplication::processEvents();
    EXPECT_EQ(paints.Count, 0);
    EXPECT_EQ(form->JLabel4->Color(), kMaroon);
    // grab() makes the label paint itself, which the counter would record, so the count of zero
    // has to be checked before this line.
    EXPECT_TRUE(QColor(form->JLabel4->grab().toImage().pixel(5, 5)) == kMaroon);

    // It takes effect the next time the pointer leaves.
    MoveOnto(form->JLabel4);
    MoveAway(form->JLabel4);
    EXPECT_EQ(form->JLabel4->Color(), kBlue);

    // Setting the current background colour repaints at once.
    paints.Count = 0;
    // The label is blue at this point, so maroon is a real change of colour. processEvents then
    // delivers a paint that was merely scheduled.
    form->JLabel4->SetColor(kMaroon);
    QApplication::processEvents();
    EXPECT_GT(paints.Count, 0);
}

TEST_F(WindowTest, HoverNeedsAnActiveWindowAndAnEnabledLabel) {
    ShowActive();
    form->JLabel2->setEnabled(false);
    // QWidget discards mouse events while it is disabled, so the label never starts the hover,
    // even though the event is sent to it directly.
    MoveOnto(form->JLabel2);
    EXPECT_EQ(form->JLabel2->Color(), kMaroon) << "a disabled label keeps its colour";
    form->JLabel2->setEnabled(true);
    MoveAway(form->JLabel2);
}

TEST_F(WindowTest, RightClickInThePageAreaAsksWhetherToQuit) {
    for (int page : {0, 1, 4, 5}) {
        form->SetCurrentPage(page);
        QWidget* target = form->Notebook1->widget(page);
        // A grid is a scroll area, and the mouse's events on its cells arrive at its viewport.
        // Pages 0 and 5 have no grid, so there the page widget itself is the target.
        if (TStringAlignGrid* grid = form->GridOfPage(page)) target = grid->viewport();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(20, 20),
                               target->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(target, &menu);
        ASSERT_EQ(dialogs->Messages.size(), 1u) << "page " << page;
        EXPECT_EQ(dialogs->Messages[0].Text, QuitQuestion());
        EXPECT_EQ(terminated, 0) << "answered Non";
        // Cleared in each round, so that the count of 1 means exactly one question for this page.
        dialogs->Messages.clear();
    }
    dialogs->Answers = {mrYes};
    form->PopupMenu1Popup();
    EXPECT_EQ(terminated, 1);
}

TEST_F(WindowTest, DraggingSnapsToTheScreenEdges) {
    ShowActive();
    form->move(300, 100);
    form->Magnetic1->Press(QPoint(50, 50));
    // The pointer goes 295 to the left of the press, which would put the window at 300 - 295 = 5;
    // that is close enough to the screen's edge to snap to 0.
    form->Magnetic1->Move(QPoint(50 - 295, 50)); // the window's left would be 5
    EXPECT_EQ(form->pos().x(), 0);
    // Points are relative to the window where it now stands. From x = 0 a further 100 to the left
    // gives -100, which is held at 0; measured from the starting position it would have been 200,
    // with no snap.
    form->Magnetic1->Move(QPoint(50 - 100, 50)); // further left
    EXPECT_EQ(form->pos().x(), 0);
    EXPECT_TRUE(form->Magnetic1->Release());
    EXPECT_FALSE(form->Magnetic1->Release()) << "no drag without a press";
}

TEST_F(WindowTest, ADragThatStartsOnASidebarLabelMovesTheWindowAndClicksNothing) {
    ShowActive();
    form->move(200, 100);
    TJLabel* quit = form->JLabel8;
    SendLeftButton(quit, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    SendLeftButton(quit, QEvent::MouseMove, QPoint(60, 40), Qt::LeftButton);
    // The position is read before the release, so it shows what the move alone did. The release
    // then comes at (10, 10), inside the label, where without a drag it would count as a click.
    const QPoint moved = form->pos();
    SendLeftButton(quit, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    // Where the snapping puts (250, 130) on this screen (the offscreen one is only 800 x 600).
    const QRect screen = form->screen()->geometry();
    // The move by (50, 30) from (200, 100) asks for (250, 130). The right and bottom edges are
    // computed as left + width and top + height because QRect::right() is one less: 799 on a
    // screen 800 wide.
    EXPECT_EQ(moved, MagneticPosition(QPoint(250, 130), 800, 600,
                                      TSnapRect{screen.left(), screen.top(),
                                                screen.left() + screen.width(),
                                                screen.top() + screen.height()},
                                      TaskbarOf(screen, form->screen()->availableGeometry())));
    EXPECT_TRUE(dialogs->Messages.empty()) << "the drag's release is no click on Quitter";

    // A press and release without a move is a click.
    SendLeftButton(quit, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    SendLeftButton(quit, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(dialogs->Messages[0].Text, QuitQuestion());
}

// Where the compositor alone moves windows (Wayland), a drag is the compositor's move: the window
// does not move itself, and the drag's release is no click; a click stays a click.
TEST_F(WindowTest, WhereTheCompositorMovesWindowsADragLeavesTheWindowToItAndClicksNothing) {
    ShowActive();
    form->Magnetic1->MovesWindow = false;
    form->move(200, 100);
    TJLabel* quit = form->JLabel8;
    SendLeftButton(quit, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    SendLeftButton(quit, QEvent::MouseMove, QPoint(60, 40), Qt::LeftButton);
    SendLeftButton(quit, QEvent::MouseMove, QPoint(90, 70), Qt::LeftButton);
    SendLeftButton(quit, QEvent::MouseButtonRelease, QPoint(90, 70), Qt::NoButton);
    EXPECT_EQ(form->pos(), QPoint(200, 100));
    EXPECT_TRUE(dialogs->Messages.empty()) << "the drag's release is no click on Quitter";

    SendLeftButton(quit, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    SendLeftButton(quit, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(dialogs->Messages[0].Text, QuitQuestion());
}

// A press and a release with the pointer moved by less than the drag distance are a click, and
// the window stays; from the drag distance on, the press starts a drag.
TEST_F(WindowTest, AHandMovementBelowTheDragDistanceIsAClick) {
    ShowActive();
    const int distance = form->Magnetic1->DragDistance;
    // The loop below moves by one pixel and by distance - 1 and expects a click both times; with a
    // distance of 1 the first would already be a drag.
    ASSERT_GT(distance, 1);
    TJLabel* dictionary = form->JLabel5;
    for (QPoint by : {QPoint(1, 0), QPoint(0, -1), QPoint(distance - 1, 0)}) {
        // Position and page are reset in each round. Otherwise page 4 from the previous round
        // would satisfy the check even if this press did not click.
        form->move(200, 100);
        form->SetCurrentPage(0);
        PressMoveRelease(dictionary, QPoint(20, 10), by);
        EXPECT_EQ(form->CurrentPage(), 4) << "moved by " << by.x() << "," << by.y();
        EXPECT_EQ(form->pos(), QPoint(200, 100));
    }
    form->move(200, 100);
    form->SetCurrentPage(0);
    // Exactly the drag distance already starts a drag, so the limit is inclusive: distance - 1
    // clicks, distance drags.
    PressMoveRelease(dictionary, QPoint(20, 10), QPoint(distance, 0));
    EXPECT_NE(form->pos(), QPoint(200, 100)) << "a drag from the drag distance on";
    EXPECT_EQ(form->CurrentPage(), 0) << "and no click";
}

// Closing the window from the desktop asks the quit question; only Oui ends the program.
TEST_F(WindowTest, ClosingTheWindowAsksWhetherToQuit) {
    ShowActive();
    // Closing the QWindow takes the same route as a request from the desktop. It returns false
    // when the widget refuses the close event, and the handle exists because the window has been
    // shown.
    EXPECT_FALSE(form->windowHandle()->close()) << "the window stays while it asks";
    QApplication::processEvents();
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(dialogs->Messages[0].Text, QuitQuestion());
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->JLabel8->Color(), kMaroon) << "as after Non to Quitter";
    dialogs->Answers = {mrYes};
    form->close();
    QApplication::processEvents();
    EXPECT_EQ(dialogs->Messages.size(), 2u);
    EXPECT_EQ(terminated, 1);
}

// The page area is a child window: a press there, on any page, does not drag the window; the
// window's own surface (here the credit line) does.
TEST_F(WindowTest, APressInThePageAreaDragsNothing) {
    ShowActive();
    auto drag = [](QWidget* target, QPoint at) { PressMoveRelease(target, at, QPoint(50, 30)); };
    struct Place {
        int page;
        QWidget* target;
        QPoint at;
    };
    const Place places[] = {{0, form->Notebook1->widget(0), QPoint(20, 200)},
                            {1, form->TitleLabel1, QPoint(10, 10)},
                            {5, form->AboutLink1, QPoint(10, 10)},
                            {5, form->Notebook1->widget(5), QPoint(20, 20)}};
    // The places cover bare page surface as well as labels on a page, since a press ignored by a
    // child widget could otherwise travel up to the window and start a drag.
    for (const Place& place : places) {
        form->move(100, 50);
        form->SetCurrentPage(place.page);
        drag(place.target, place.at);
        EXPECT_EQ(form->pos(), QPoint(100, 50)) << place.target->objectName().toStdString();
    }
    form->move(100, 50);
    // The events go to the window itself, at the credit line's position plus 10: (258, 552). That
    // is below the page area, which ends at 16 + 522 = 538.
    drag(form.get(), form->CreditLine->geometry().topLeft() + QPoint(10, 10));
    EXPECT_NE(form->pos(), QPoint(100, 50)) << "the credit line drags the window";
    EXPECT_TRUE(dialogs->Messages.empty());
}

// The help pages copied into a program folder of the test's own.
QString ProgramFolderWithHelp(const fs::path& folder) {
    // Returns the program folder, not the help folder inside it. copy_file throws if the target
    // exists, so a second call for the same folder fails unless the pages have been moved away.
    const fs::path program = folder / "program";
    fs::create_directories(program / "help");
    for (const auto& page :
         fs::directory_iterator(fs::path(TRACINOR_SOURCE_DIR) / "resources/help"))
        fs::copy_file(page.path(), program / "help" / page.path().filename());
    return QString::fromStdString(program.string());
}

TEST_F(WindowTest, AideOpensTheIndexFromTheProgramFolderWhateverTheCurrentFolder) {
    form->ProgramFolder = ProgramFolderWithHelp(folder);
    const QString previous = QDir::currentPath();
    fs::create_directories(folder / "elsewhere");
    QDir::setCurrent(QString::fromStdString((folder / "elsewhere").string()));
    form->JLabel6Click();
    // The current folder belongs to the whole process, so it is restored before the first ASSERT,
    // which would leave the test early on failure and pass the changed folder on to later tests.
    QDir::setCurrent(previous);
    ASSERT_NE(form->HelpWindow(), nullptr);
    EXPECT_TRUE(form->HelpWindow()->isVisible());
    EXPECT_EQ(form->HelpWindow()->CurrentTab(), QStringLiteral("Index"));
    EXPECT_EQ(form->HelpWindow()->CurrentPage(), QStringLiteral("index.html"));
    EXPECT_TRUE(form->HelpWindow()->ShownText().contains(QStringLiteral("Aide de TRACINOR")));
    EXPECT_EQ(dialogs->Asked(), 0u);
}

TEST_F(WindowTest, AnInstalledProgramOpensTheHelpOfItsPrefix) {
    // prefix/bin/tracinor and prefix/share/tracinor/help, under a prefix that was moved.
    const fs::path prefix = folder / "moved" / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/tracinor");
    // The pages are moved, not copied, so no help folder remains beside the program. The target's
    // parent has to exist before the rename, hence the folders created above.
    fs::rename(fs::path(ProgramFolderWithHelp(folder).toStdString()) / "help",
               prefix / "share/tracinor/help");
    form->ProgramFolder = QString::fromStdString((prefix / "bin").string());
    EXPECT_EQ(fs::path(HelpFolderOf(form->ProgramFolder).toStdString()),
              prefix / "share/tracinor/help");
    form->JLabel6Click();
    ASSERT_NE(form->HelpWindow(), nullptr);
    EXPECT_EQ(form->HelpWindow()->CurrentPage(), QStringLiteral("index.html"));
    EXPECT_TRUE(form->HelpWindow()->ShownText().contains(QStringLiteral("Aide de TRACINOR")));
}

TEST_F(WindowTest, F1AnywhereOpensTheMainTopicOfContext0) {
    form->ProgramFolder = ProgramFolderWithHelp(folder);
    ShowActive();
    form->SetCurrentPage(2);
    // The key goes to a grid inside a page, not to the window, to show that F1 works from
    // whichever widget has the focus.
    form->IntervalsGrid->setFocus();
    EXPECT_EQ(form->HelpContext(), 0);
    QTest::keyClick(form->IntervalsGrid, Qt::Key_F1);
    ASSERT_NE(form->HelpWindow(), nullptr);
    EXPECT_TRUE(form->HelpWindow()->isVisible());
    EXPECT_EQ(form->HelpWindow()->CurrentPage(), THelpWindow::TopicOfContext(0));
    // Closed first, so that the last check can tell whether Shift+F1 opened it again. The window
    // object survives being closed, and HelpWindow() still returns it.
    form->HelpWindow()->close();

    // With Shift held F1 is an ordinary key.
    QTest::keyClick(form->IntervalsGrid, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_FALSE(form->HelpWindow()->isVisible());
}

TEST_F(WindowTest, AMissingHelpFolderIsReportedInTheHelpWindow) {
    // This folder is never created, so no help can be found from it. The help window must still
    // open, with an empty page name and its own message, and without going through the error
    // dialog.
    form->ProgramFolder = QString::fromStdString((folder / "no-such-program").string());
    form->JLabel6Click();
    ASSERT_NE(form->HelpWindow(), nullptr);
    EXPECT_TRUE(form->HelpWindow()->isVisible());
    EXPECT_TRUE(form->HelpWindow()->CurrentPage().isEmpty());
    EXPECT_TRUE(form->HelpWindow()->ShownText().contains(QStringLiteral("Aide introuvable")));
    EXPECT_TRUE(dialogs->Errors.empty()) << "not a program error";
}

} // namespace
} // namespace tracinor
