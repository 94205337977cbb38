#include "app/SaveDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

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

TFileSaveDialog::TFileSaveDialog(QWidget* owner, const TSaveDialog& settings)
    : QFileDialog(owner), owner_(owner), patterns_(settings.Patterns()) {
    setObjectName(settings.Name);
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setOption(QFileDialog::DontConfirmOverwrite); // asked in French by accept()
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle(settings.Title);
    setSizeGripEnabled(false);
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

void TFileSaveDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    setFixedSize(size());
    if (!owner_) return;
    // The frame's top-left goes to the place (under a window manager the frame, title bar
    // included, is placed; without one the dialog itself).
    const QPoint place = SaveDialogPlace(*owner_);
    move(place);
    if (QWindow* handle = windowHandle()) handle->setFramePosition(place);
}

std::optional<TSaveAnswer> ExecuteSaveDialog(QWidget* owner, TSaveDialog& dialog) {
    TFileSaveDialog box(owner, dialog);
    const int result = box.exec();
    GiveFocusBack(owner);
    if (result != QDialog::Accepted) return std::nullopt;
    const QStringList files = box.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return TSaveAnswer{files.first(), box.SelectedFilterIndex()};
}

} // namespace tracinor
