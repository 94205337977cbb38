// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SaveDialog.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTreeView>
#include <QWindow>
#include <algorithm>

#include "app/Accessibility.h"
#include "app/CenteredMessage.h"
#include "app/QtText.h"
#include "platform/CodePages.h"

namespace tracinor {

TSaveDialog::TSaveDialog(QString name, const std::vector<SaveFileType>& types)
    : Name(std::move(name)), types_(&types) {}

QStringList TSaveDialog::Descriptions() const {
    QStringList list;
    for (const SaveFileType& type : Types())
        list << FromCp1252(type.Description);
    return list;
}

QStringList TSaveDialog::Patterns() const {
    QStringList list;
    for (const SaveFileType& type : Types())
        list << QString::fromStdString(type.Pattern);
    return list;
}

QString TSaveDialog::InitialDir() {
    const QString folder = QDir::home().filePath(QStringLiteral("Tracinor"));
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QString WithExtension(const QString& fileName, const QString& pattern) {
    // The rule of every save, which is the file dialog's: a name with any dot keeps it ("notes."
    // stays "notes."), so the file written is the one the dialog asked about before replacing it.
    const QString extension = pattern.startsWith(QStringLiteral("*.")) ? pattern.mid(2) : pattern;
    return QFile::decodeName(QByteArray::fromStdString(SaveFileName(
        QFile::encodeName(fileName).toStdString(), QFile::encodeName(extension).toStdString())));
}

QPoint SaveDialogPlace(const QWidget& owner) {
    return owner.frameGeometry().topLeft() + QPoint(146, 150);
}

namespace {

// The list of types heard: its new type when the closed list changes it (Up and Down), given as
// the focus through its item, and its current type when it opens, once the open list has the
// keyboard (the list tells of itself, not of its item). At the opening, the item is given as the
// focus after the list's own news of the focus, which follows the list's focus event; after Up or
// Down, a reader already has that item as its focus and would say nothing of it, so the list box
// itself, named by its type, is given instead.
class TypesTold : public QObject {
public:
    explicit TypesTold(QComboBox& types) : QObject(&types), types_(types) {
        connect(&types, &QComboBox::currentIndexChanged, this, [this](int index) {
            QAbstractItemView* list = types_.view();
            if (!list || index < 0 || !QAccessible::isActive() || !types_.hasFocus()) return;
            TellAsFocus(types_, *list, index);
            itemTold_ = true;
        });
        types.installEventFilter(this);
        if (QAbstractItemView* list = types.view()) list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !QAccessible::isActive()) return false;
        if (object == &types_)
            itemTold_ = false; // the reader has the list box as its focus again
        else
            QMetaObject::invokeMethod(this, &TypesTold::TellOpened, Qt::QueuedConnection);
        return false;
    }

private:
    void TellOpened() {
        QAbstractItemView* list = types_.view();
        if (!QAccessible::isActive() || !list || !list->hasFocus() || types_.currentIndex() < 0)
            return;
        QAccessibleEvent focus(itemTold_ ? static_cast<QObject*>(&types_) : list,
                               QAccessible::Focus);
        if (!itemTold_) focus.setChild(types_.currentIndex());
        QAccessible::updateAccessibility(&focus);
        itemTold_ = false;
    }

    QComboBox& types_;
    // A type given as the focus through its item since the list box last had the keyboard.
    bool itemTold_ = false;
};

} // namespace

TFileSaveDialog::TFileSaveDialog(QWidget* owner, const TSaveDialog& settings)
    : QFileDialog(owner), owner_(owner), patterns_(settings.Patterns()) {
    setObjectName(settings.Name);
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setOption(QFileDialog::DontConfirmOverwrite); // asked in French by accept()
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle(settings.Title);
    setDirectory(TSaveDialog::InitialDir());

    // The patterns go in brackets after the descriptions so the dialog filters by them; the
    // list then shows the descriptions exactly as stored.
    const QStringList descriptions = settings.Descriptions();
    QStringList filters;
    for (int i = 0; i < descriptions.size(); ++i)
        filters << descriptions[i] + QStringLiteral(" (") + patterns_[i] + QLatin1Char(')');
    setNameFilters(filters);
    const int selected = std::clamp(settings.FilterIndex, 1, static_cast<int>(filters.size()));
    selectNameFilter(filters[selected - 1]);
    QComboBox* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (types) {
        for (int i = 0; i < descriptions.size() && i < types->count(); ++i)
            types->setItemText(i, descriptions[i]);
        types->setCurrentIndex(selected - 1);
        connect(types, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0 && index < patterns_.size()) setDefaultSuffix(patterns_[index].mid(2));
        });
        new TypesTold(*types);
    }
    setDefaultSuffix(patterns_[selected - 1].mid(2));
    selectFile(settings.FileName);

    // No places bar.
    if (QWidget* places = findChild<QWidget*>(QStringLiteral("sidebar"))) places->hide();
}

int TFileSaveDialog::SelectedFilterIndex() const {
    if (const QComboBox* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        return types->currentIndex() + 1;
    return static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
}

QStringList TFileSaveDialog::ShownTypes() const {
    QStringList list;
    if (const QComboBox* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < types->count(); ++i)
            list << types->itemText(i);
    return list;
}

void TFileSaveDialog::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo target(files.first());
        if (target.exists() && !target.isDir()) {
            const std::unique_ptr<QMessageBox> question = CreateMessageDialog(
                this,
                QStringLiteral("Le fichier %1 existe d\u00E9j\u00E0.\nVoulez-vous le remplacer ?")
                    .arg(target.fileName()),
                TMsgDlgType::mtConfirmation, mbYes | mbNo);
            question->setDefaultButton(qobject_cast<QPushButton*>(
                question->escapeButton())); // replacing is never the default
            if (ExecCentered(this, *question) != mrYes) return;
        }
    }
    QFileDialog::accept();
}

void TFileSaveDialog::FitColumns() {
    auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    QHeaderView* header = list->header();
    const QFontMetrics metrics = list->fontMetrics();
    // The widest texts the sizes, types and dates of the list may show: the model's formats of
    // sizes up to 1023 of each unit, of the types of folders and of the offered files, and of the
    // last minutes of each month's 28th day.
    const QLocale locale = QLocale::system();
    QStringList samples[4];
    for (qint64 size = 1023; size < (qint64{1} << 50); size = size * 1024 + 1023)
        samples[1] << locale.formattedDataSize(size);
    if (const QAbstractFileIconProvider* icons = iconProvider())
        samples[2] << icons->type(QFileInfo(QDir::homePath()));
    const QMimeDatabase types;
    for (const QString& pattern : patterns_)
        samples[2] << types.mimeTypeForFile(pattern, QMimeDatabase::MatchExtension).comment();
    for (int month = 1; month <= 12; ++month)
        samples[3] << locale.toString(QDateTime(QDate(2000, month, 28), QTime(23, 58, 58)),
                                      QLocale::ShortFormat);
    const int cellMargins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        int needed = header->sectionSizeHint(column);
        if (column < 4)
            for (const QString& text : samples[column])
                needed = std::max(needed, metrics.horizontalAdvance(text) + cellMargins);
        const int size = header->sectionSize(column);
        if (size < needed) header->resizeSection(column, needed);
    }
    // The columns side by side within the list, with room for its scroll bar.
    const int scrollBar =
        list->verticalScrollBar()->isVisible()
            ? 0
            : list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const int lacking = header->length() + scrollBar - list->viewport()->width();
    if (lacking > 0) resize(width() + lacking, height());
}

void TFileSaveDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    FitColumns();
    if (!owner_) return;
    // The frame's top-left goes to the place (under a window manager the frame, title bar
    // included, is placed; without one the dialog itself).
    const QPoint place = SaveDialogPlace(*owner_);
    move(place);
    if (QWindow* handle = windowHandle()) handle->setFramePosition(place);
}

std::optional<TSaveAnswer> ExecuteSaveDialog(QWidget* owner, TSaveDialog& dialog) {
    std::optional<TSaveAnswer> answer;
    {
        TFileSaveDialog box(owner, dialog);
        const int result = box.exec();
        GiveFocusBack(owner);
        const QStringList files = box.selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            answer = TSaveAnswer{files.first(), box.SelectedFilterIndex()};
    }
    // The pixmaps the dialog's icons drew (its buttons', its file list's) stay in Qt's pixmap
    // cache: released with the dialog, or every save would keep them. The cache still keeps a
    // key for each; the style's icons, made once (app/StableIcons.h), find theirs again at the
    // next save.
    QPixmapCache::clear();
    return answer;
}

} // namespace tracinor
