// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Programme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <algorithm>

#include "app/Accessibility.h"
#include "app/PrintCanvas.h"
#include "app/TableClipboard.h"
#include "platform/Errors.h"

namespace tracinor {

const char* const kMainCaption = " TRACINOR 1.0";

QString QuitQuestion() {
    return QStringLiteral("Voulez vous vraiment quitter le programme ?           ");
}

QString NoMailApplicationMessage() {
    return QStringLiteral("Aucune application de messagerie n'est configur\u00E9e.");
}

TProgramForm::TProgramForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      SaveDialogFICHIERS(QStringLiteral("SaveDialogFICHIERS"), TableFileTypes()),
      SaveDialogFICHIERSBIS(QStringLiteral("SaveDialogFICHIERSBIS"), DictionaryFileTypes()),
      dialogs_(std::make_unique<TQtDialogs>()) {
    InstallAccessibility();
    PrintDevice = [](const QString& title) { return DefaultPrintDevice(title); };
    CreateFilter = CreateTypeFilter;
    Terminate = [this] {
        if (help_) help_->close();
        terminating_ = true; // the windows close as the application quits
        QCoreApplication::quit();
    };
    ProgramFolder = QCoreApplication::applicationDirPath();

    BuildWindow();
    if (devicePixelRatioF() != picturesRatio_) ShowPicturesAt(devicePixelRatioF());

    AddShortcuts();
    // The keyboard starts on "Index"; its mark shows once a key is used.
    lastEntry_ = JLabel1;
    JLabel1->setFocus(Qt::OtherFocusReason);
    QCoreApplication::instance()->installEventFilter(this);

    // Centred on the screen; on a screen whose available area is too small to hold it (a large
    // scale factor), as large as that area and on it, its surface scrolling.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QRect available = WholeAvailableArea(*screen);
        FitTo(available);
        if (!horizontalBar_ && !verticalBar_)
            move(area.left() + std::max(0, (area.width() - width()) / 2),
                 area.top() + std::max(0, (area.height() - height()) / 2));
        else
            move(available.left() + (available.width() - width()) / 2,
                 available.top() + (available.height() - height()) / 2);
    }
    // The keyboard's focus, and the cell of a grid, are seen wherever they go.
    connect(qApp, &QApplication::focusChanged, this, [this] { BringFocusIntoView(); });
    for (TStringAlignGrid* grid : {DeflectionsGrid, IntervalsGrid, IndicesGrid, DictionaryGrid})
        connect(grid, &TStringAlignGrid::CurrentCellChanged, this,
                [this] { BringFocusIntoView(); });
    Notebook1->setCurrentIndex(0);
}

// The controls go before the window: the focus leaving them moves nothing into view.
TProgramForm::~TProgramForm() {
    disconnect(qApp, nullptr, this, nullptr);
    for (TStringAlignGrid* grid : {DeflectionsGrid, IntervalsGrid, IndicesGrid, DictionaryGrid})
        disconnect(grid, nullptr, this, nullptr);
}

// Closing the window from the desktop (the window manager's close, Alt+F4) is the quit command:
// the window stays unless the question is answered Oui. The question is asked once the close
// request has been handled.
void TProgramForm::closeEvent(QCloseEvent* event) {
    if (terminating_) {
        event->accept();
        return;
    }
    event->ignore();
    QMetaObject::invokeMethod(this, &TProgramForm::JLabel8Click, Qt::QueuedConnection);
}

// On another screen the pictures are those of its device pixel ratio, and the window fits its
// available area.
bool TProgramForm::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal) {
        if (devicePixelRatioF() != picturesRatio_) ShowPicturesAt(devicePixelRatioF());
        FitToScreen();
    }
    return QWidget::event(event);
}

void TProgramForm::paintEvent(QPaintEvent*) {
    if (devicePixelRatioF() != picturesRatio_) ShowPicturesAt(devicePixelRatioF());
    QPainter painter(this);
    painter.translate(-offset_);
    painter.drawPixmap(0, 0, leftStrip_);
    painter.drawPixmap(760, 0, rightStrip_);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1);
    if (!painted_) {
        // The window is painted first, then its child widgets, and the frame is shown once all
        // are: the signal comes after that, from the event loop.
        painted_ = true;
        QMetaObject::invokeMethod(this, &TProgramForm::FirstPainted, Qt::QueuedConnection);
    }
}

int TProgramForm::CurrentPage() const {
    return Notebook1->currentIndex();
}

void TProgramForm::SetCurrentPage(int page) {
    Notebook1->setCurrentIndex(page);
}

TStringAlignGrid* TProgramForm::GridOfPage(int page) const {
    switch (page) {
    case 1:
        return DeflectionsGrid;
    case 2:
        return IntervalsGrid;
    case 3:
        return IndicesGrid;
    case 4:
        return DictionaryGrid;
    default:
        return nullptr;
    }
}

TSaveDialog& TProgramForm::SaveDialogOfPage(int page) {
    // The dialog that offers the file types of the page's table.
    const std::vector<SaveFileType>& types = TableOfPage(page).FileTypes;
    for (TSaveDialog* dialog : {&SaveDialogFICHIERS, &SaveDialogFICHIERSBIS})
        if (&dialog->Types() == &types) return *dialog;
    throw Error("No save dialog offers the file types of table " + std::to_string(page));
}

int TProgramForm::CenteredMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return dialogs_->Message(this, text, type, buttons);
}

// The marked entry gets red as its off colour and keeps it after the pointer leaves; the other
// two go maroon at once.
void TProgramForm::ShowPage(int page, TJLabel* marked) {
    SetCurrentPage(page);
    for (TJLabel* entry : {JLabel1, JLabel5, JLabel7}) {
        entry->OffMoveBColor = entry == marked ? kRed : kMaroon;
        if (entry != marked || entry != JLabel1) entry->SetColor(kMaroon);
    }
}

void TProgramForm::JLabel1Click() {
    ShowPage(0, JLabel1);
}

void TProgramForm::JLabel5Click() {
    ShowPage(4, JLabel5);
}

void TProgramForm::JLabel7Click() {
    ShowPage(5, JLabel7);
}

void TProgramForm::JLabel9Click() {
    SetCurrentPage(1);
    JLabel1->OffMoveBColor = kMaroon;
    JLabel1->SetColor(kMaroon);
}

void TProgramForm::JLabel10Click() {
    SetCurrentPage(2);
    JLabel1->OffMoveBColor = kMaroon;
    JLabel1->SetColor(kMaroon);
}

void TProgramForm::JLabel11Click() {
    SetCurrentPage(3);
    JLabel1->OffMoveBColor = kMaroon;
    JLabel1->SetColor(kMaroon);
}

TTableCommands TProgramForm::Commands() {
    return TTableCommands(*dialogs_, Reports, CreateFilter, PrintDevice, PutOnClipboard, this);
}

void TProgramForm::JLabel2Click() {
    const int page = CurrentPage();
    if (GridOfPage(page)) Commands().Copy(TableOfPage(page));
}

void TProgramForm::JLabel3Click() {
    const int page = CurrentPage();
    if (HasTable(page)) Commands().Save(TableOfPage(page), SaveDialogOfPage(page));
}

void TProgramForm::JLabel4Click() {
    const int page = CurrentPage();
    if (HasTable(page)) Commands().Print(TableOfPage(page));
}

// The help lies in the program's own folder, whatever the current folder is.
void TProgramForm::JLabel6Click() {
    if (!help_) help_ = new THelpWindow(HelpFolderOf(ProgramFolder), this);
    help_->ShowIndex();
}

void TProgramForm::HelpKey() {
    if (!help_) help_ = new THelpWindow(HelpFolderOf(ProgramFolder), this);
    help_->ShowContext(HelpContext());
}

int TProgramForm::HelpContext() const {
    const QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() == this) {
        const int own = focused->property("HelpContext").toInt();
        if (own != 0) return own;
        if (const QWidget* owner = focused->parentWidget()) {
            const int ownerContext = owner->property("HelpContext").toInt();
            if (ownerContext != 0) return ownerContext;
        }
    }
    return property("HelpContext").toInt();
}

void TProgramForm::JLabel8Click() {
    if (CenteredMessage(QuitQuestion(), TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes) {
        Terminate();
        return;
    }
    JLabel8->SetColor(kMaroon);
}

void TProgramForm::PopupMenu1Popup() {
    JLabel8Click();
}

} // namespace tracinor
