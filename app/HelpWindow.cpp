// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HelpWindow.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>

#include "app/CenteredMessage.h"

namespace tracinor {

namespace {

const char* const kMainTopic = "index.html";

// Topics by context number. No control of the window sets a context, so F1 gives 0.
struct ContextTopic {
    int Context;
    const char* Page;
};
const ContextTopic kContextTopics[] = {
    {0, kMainTopic},         {1, "tables.html"},   {2, "copier.html"},
    {3, "enregistrer.html"}, {4, "imprimer.html"}, {5, "dictionnaire.html"},
};

// The viewer's page. Tab selects its next link (Shift+Tab the one before); a screen reader is told
// of the selection, and reads the link.
class HelpPage : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    bool focusNextPrevChild(bool next) override {
        const bool onLink = QTextBrowser::focusNextPrevChild(next);
        const QTextCursor cursor = textCursor();
        if (onLink && QAccessible::isActive() && hasFocus() && cursor.hasSelection()) {
            QAccessibleTextSelectionEvent selected(this, cursor.selectionStart(),
                                                   cursor.selectionEnd());
            QAccessible::updateAccessibility(&selected);
        }
        return onLink;
    }
};

} // namespace

QString HelpFolderOf(const QString& programFolder) {
    const QDir program(programFolder);
    const QString beside = program.filePath(QStringLiteral("help"));
    if (QFileInfo(beside).isDir()) return beside;
    const QString installed =
        QDir::cleanPath(program.filePath(QStringLiteral(TRACINOR_HELP_FROM_PROGRAM)));
    if (QFileInfo(installed).isDir()) return installed;
    return beside;
}

QString THelpWindow::TopicOfContext(int context) {
    for (const ContextTopic& topic : kContextTopics)
        if (topic.Context == context) return QString::fromLatin1(topic.Page);
    return QString::fromLatin1(kMainTopic);
}

THelpWindow::THelpWindow(QString folder, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(std::move(folder)) {
    setWindowTitle(QStringLiteral("Aide de TRACINOR 1.0"));
    resize(760, 520);
    auto* splitter = new QSplitter(this);
    tabs_ = new QTabWidget(splitter);
    index_ = new QListWidget;
    tabs_->addTab(index_, QStringLiteral("Index"));
    browser_ = new HelpPage(splitter);
    browser_->setOpenLinks(true);
    // A caret that the arrow keys move, so that a screen reader reads the page line by line.
    browser_->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    // The index marks the topic shown, also when a link of the page has led to it.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& source) {
        if (source.isLocalFile()) MarkTopic(QFileInfo(source.toLocalFile()).fileName());
    });
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 560});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    connect(index_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Open(item->data(Qt::UserRole).toString()); });
    connect(index_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Open(item->data(Qt::UserRole).toString()); });
    LoadIndex();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

// The main window has the keyboard again once the help has gone (without a window manager
// nobody else would hand it back).
void THelpWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    GiveFocusBack(parentWidget());
}

// The index lists the links of the main topic, in its order.
void THelpWindow::LoadIndex() {
    index_->clear();
    QFile main(QDir(folder_).filePath(QString::fromLatin1(kMainTopic)));
    if (!main.open(QIODevice::ReadOnly)) return;
    const QString html = QString::fromUtf8(main.readAll());
    static const QRegularExpression link(
        QStringLiteral("<a href=\"([^\"#:]+\\.html)\">([^<]+)</a>"));
    auto* home = new QListWidgetItem(QStringLiteral("Accueil"), index_);
    home->setData(Qt::UserRole, QString::fromLatin1(kMainTopic));
    for (auto match = link.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        auto* item = new QListWidgetItem(m.captured(2).trimmed(), index_);
        item->setData(Qt::UserRole, m.captured(1));
    }
}

void THelpWindow::Open(const QString& page) {
    const QDir folder(folder_);
    const QString path = folder.filePath(page);
    if (!QFileInfo(path).isFile()) {
        page_.clear();
        browser_->setHtml(QStringLiteral("<h2>Aide introuvable</h2><p>Les pages d'aide de "
                                         "TRACINOR sont absentes : la page <b>%1</b> n'existe pas"
                                         " dans le dossier <b>%2</b>.</p>")
                              .arg(page.toHtmlEscaped(), folder_.toHtmlEscaped()));
        return;
    }
    page_ = page;
    browser_->setSearchPaths({folder_});
    browser_->setSource(QUrl::fromLocalFile(path));
    MarkTopic(page);
}

// The index entry of the page shown is its current, selected item (none for a page it lacks).
// While the keyboard is elsewhere (in the page, after a link), the list is marked without being
// told: a list told of a new current item gives it to a screen reader as the focus, which would
// take the reader out of the page.
void THelpWindow::MarkTopic(const QString& page) {
    page_ = page;
    int shown = -1;
    for (int row = 0; row < index_->count() && shown < 0; ++row)
        if (index_->item(row)->data(Qt::UserRole).toString() == page) shown = row;
    if (index_->hasFocus()) {
        index_->setCurrentRow(shown);
        return;
    }
    QItemSelectionModel* marks = index_->selectionModel();
    const QModelIndex item = index_->model()->index(shown, 0);
    {
        const QSignalBlocker quiet(marks);
        marks->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    }
    index_->viewport()->update();
}

void THelpWindow::ShowIndex() {
    LoadIndex();
    tabs_->setCurrentIndex(0);
    Open(QString::fromLatin1(kMainTopic));
    Present();
}

void THelpWindow::ShowContext(int context) {
    LoadIndex();
    Open(TopicOfContext(context));
    Present();
}

// The first time over the middle of the main window; afterwards where the user left it.
void THelpWindow::Present() {
    if (!placed_ && parentWidget()) {
        QRect box = frameGeometry();
        box.moveCenter(parentWidget()->window()->frameGeometry().center());
        move(box.topLeft());
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    // The keyboard in the page, its caret at the start.
    browser_->moveCursor(QTextCursor::Start);
    browser_->setFocus(Qt::OtherFocusReason);
}

QString THelpWindow::CurrentPage() const {
    return page_;
}

QString THelpWindow::CurrentTab() const {
    return tabs_->tabText(tabs_->currentIndex());
}

QString THelpWindow::ShownText() const {
    return browser_->toPlainText();
}

} // namespace tracinor
