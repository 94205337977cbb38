// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window `ProgramForm`: the picture strips and frame, the sidebar of hover labels, the
// page area `Notebook1` with its six pages, and the commands on the table of the current page.
// Its sources: Programme.cpp (the window, the pages shown, the commands and the help),
// ProgrammePages.cpp (building the sidebar, the pages, their pictures and labels),
// ProgrammeKeys.cpp (the keyboard) and ProgrammeView.cpp (the window on a screen smaller than it);
// Copier, Enregistrer and Imprimer run as TTableCommands.
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/HelpWindow.h"
#include "app/JLabel.h"
#include "app/Magnetic.h"
#include "app/StringAlignGrid.h"
#include "app/TableCommands.h"
#include "catalog/TableReports.h"

class QLabel;
class QMenu;
class QScreen;
class QScrollBar;
class QStackedWidget;

namespace tracinor {

// The main window's caption (" TRACINOR 1.0", with its leading blank).
extern const char* const kMainCaption;

// The quit question (the trailing blanks belong to it).
QString QuitQuestion();
// The message of Enter on the mail link when no application took the address.
QString NoMailApplicationMessage();

// A screen's available area in whole pixels of the screen, where a window of that size fits.
QRect WholeAvailableArea(const QScreen& screen);

class TProgramForm : public QWidget {
    Q_OBJECT

public:
    // Builds the window, centred on the screen, with page 0 shown; `FormCreate` fills the
    // tables. The commands need `Reports` set before they run.
    explicit TProgramForm(QWidget* parent = nullptr);
    ~TProgramForm() override;

    // The two templates and their row feed, created after the window (not owned).
    TTableReports* Reports = nullptr;

    // The dialogs the commands show: real dialogs unless a test answers them.
    void SetDialogs(std::unique_ptr<TUserDialogs> dialogs) { dialogs_ = std::move(dialogs); }
    TUserDialogs& Dialogs() { return *dialogs_; }

    // The printer a print run uses: the system's default printer unless replaced.
    TPrintDeviceFactory PrintDevice;
    // The filter a save creates for its type and file (CreateTypeFilter unless replaced).
    TFilterFactory CreateFilter;
    // Ends the program (the event loop ends, the help window closes).
    std::function<void()> Terminate;
    // The program's own folder, where its help lies.
    QString ProgramFolder;

    // The window's surface, everything it shows, in pixels of a 96 dots-per-inch screen.
    static constexpr int kSurfaceWidth = 800;
    static constexpr int kSurfaceHeight = 600;

    // Sizes the window for a screen's available area (ProgrammeView.cpp): the whole surface where
    // the area holds it; else no larger than the area, with scroll bars at its right and bottom
    // edges over the part of the surface that is seen.
    void FitTo(const QRect& available);
    // The point of the surface seen at the window's top-left corner: (0, 0) unless scrolled.
    QPoint SurfaceOffset() const { return offset_; }
    void ScrollSurfaceTo(QPoint offset);
    // Scrolls the surface so that `area` (surface coordinates) is seen, its top-left corner first
    // where the window is smaller than it.
    void BringIntoView(const QRect& area);
    // The scroll bars of a window smaller than its surface; null where it holds the surface.
    QScrollBar* HorizontalBar() const { return horizontalBar_; }
    QScrollBar* VerticalBar() const { return verticalBar_; }

    // Page shown in the page area, 0 to 5.
    int CurrentPage() const;
    void SetCurrentPage(int page);

    // The window's own question (the quit question), asked through its dialogs; the table
    // commands ask theirs through the same dialogs (TTableCommands).
    int CenteredMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons);

    // Click handlers of the sidebar and the index page.
    void JLabel1Click();  // Index
    void JLabel2Click();  // Copier
    void JLabel3Click();  // Enregistrer
    void JLabel4Click();  // Imprimer
    void JLabel5Click();  // Dictionnaire
    void JLabel6Click();  // Aide
    void JLabel7Click();  // A propos
    void JLabel8Click();  // Quitter
    void JLabel9Click();  // Les déflexions
    void JLabel10Click(); // Les différents intervalles
    void JLabel11Click(); // Les indices
    // The opening handler of the page area's context menu: the quit command.
    void PopupMenu1Popup();
    // The F1 key: the help topic of the focused control's context.
    void HelpKey();

    // The help context of the focused control, its owner's, or the window's (all 0).
    int HelpContext() const;
    THelpWindow* HelpWindow() const { return help_; }

    // The grid of a table page (1 to 4); null for pages 0 and 5.
    TStringAlignGrid* GridOfPage(int page) const;
    // The save dialog that offers the file types of a table page's table; raises Error for a
    // page without a table.
    TSaveDialog& SaveDialogOfPage(int page);

    // The window's widgets. The sidebar and index labels keep their numbered names: their click
    // handlers are named after them.
    TJLabel* JLabel1;
    TJLabel* JLabel2;
    TJLabel* JLabel3;
    TJLabel* JLabel4;
    TJLabel* JLabel5;
    TJLabel* JLabel6;
    TJLabel* JLabel7;
    TJLabel* JLabel8;
    TJLabel* JLabel9;
    TJLabel* JLabel10;
    TJLabel* JLabel11;
    QLabel* CreditLine;
    TLinkLabel* MailLink;
    QStackedWidget* Notebook1;
    QLabel* IndexBanner;
    QLabel* IndexDiagram;
    QLabel* TitleLabel1;
    QLabel* TitleLabel2;
    QLabel* TitleLabel3;
    QLabel* TitleLabel4;
    // The grids of pages 1 to 4 (objects named StringGrid1 to StringGrid3 and stringgrid4).
    TStringAlignGrid* DeflectionsGrid = nullptr;
    TStringAlignGrid* IntervalsGrid = nullptr;
    TStringAlignGrid* IndicesGrid = nullptr;
    TStringAlignGrid* DictionaryGrid = nullptr;
    QLabel* AboutWatermark;
    QLabel* AboutHeading;
    QLabel* AboutTitles;
    QLabel* AboutNotes;
    TLinkLabel* AboutLink1;
    TLinkLabel* AboutLink2;
    QMenu* PopupMenu1;
    TMagnetic* Magnetic1;
    TSaveDialog SaveDialogFICHIERS;
    TSaveDialog SaveDialogFICHIERSBIS;

    // The sidebar's eight entries in their order, top to bottom.
    const std::vector<TJLabel*>& SidebarEntries() const { return sidebar_; }
    // What Tab reaches after the sidebar, in order: the current page's links or grid, then the
    // mail link.
    std::vector<QWidget*> PageFocusChain() const;

signals:
    // The window's first complete frame, the window and every child widget painted and the frame
    // shown, for start-up measurements.
    void FirstPainted();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the window (ProgrammePages.cpp): its own look, its strips, the sidebar, the credit
    // and mail lines, the page area and its menu, then FormCreate.
    void BuildWindow();
    void BuildSidebar();
    QWidget* AddPage(const QString& name);
    void FormCreate();
    void BuildIndexPage(QWidget* page);
    void BuildTablePage(QWidget* page, int table);
    void BuildAboutPage(QWidget* page);
    // Shows the strips, the banner, the diagram and the watermark drawn for a screen of `ratio`
    // device pixels a pixel (ProgrammePages.cpp): as built at 1, else at the ratio.
    void ShowPicturesAt(qreal ratio);

    // The window on a screen smaller than it (ProgrammeView.cpp): the part of the surface seen,
    // which follows the keyboard's focus.
    QSize SeenSize() const;
    void PlaceScrollBars();
    void BringFocusIntoView();
    void FitToScreen();

    // The keyboard (ProgrammeKeys.cpp).
    void AddShortcuts();
    // Up and Down on a sidebar entry: the focus to the entry above or below, wrapping.
    bool MoveInSidebar(TJLabel* entry, int step);

    // Shows a page and sets the marking of the sidebar's three page entries.
    void ShowPage(int page, TJLabel* marked);
    // The table commands on this window's dialogs, templates, filters, printer and clipboard.
    TTableCommands Commands();

    std::unique_ptr<TUserDialogs> dialogs_;
    QPixmap leftStrip_;
    QPixmap rightStrip_;
    qreal picturesRatio_ = 1; // the device pixel ratio the pictures are drawn for
    THelpWindow* help_ = nullptr;
    bool painted_ = false;
    bool terminating_ = false;
    std::vector<TJLabel*> sidebar_;
    TJLabel* lastEntry_ = nullptr; // the sidebar entry Tab left, where the chain comes back
    QScrollBar* horizontalBar_ = nullptr;
    QScrollBar* verticalBar_ = nullptr;
    QPoint offset_;
};

} // namespace tracinor
