// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TableCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <new>
#include <utility>

#include "app/PrintCanvas.h"
#include "app/QtText.h"
#include "app/TableClipboard.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"

namespace tracinor {

// Words the questions, reports and errors of the copy, save and print commands, and runs those
// commands. Copy, Save and Print hand their work to Run as a lambda, so an exception thrown at any
// step ends the command and becomes an error dialog. Saving and printing work by page number
// through the shared TTableReports, whose Feed holds row cursors that must be set back to 1 before
// each run. Dialogs, filters, printer and clipboard are reached only through what the constructor
// was given.
QString CopyQuestion() {
    return QStringLiteral("Copier le contenu de la table vers le presse papiers ?     ");
}

QString PrintQuestion() {
    return QStringLiteral("Voulez vous imprimer le contenu de cette table ?      ");
}

QString NoPrinterMessage() {
    return QStringLiteral("Aucune imprimante n'est install\u00E9e.");
}

QString RefusedJobsMessage(const QString& printer) {
    return QStringLiteral("L'imprimante \u00AB ") + printer +
           QStringLiteral(" \u00BB refuse les travaux d'impression.");
}

QString UnreachablePrintServiceMessage() {
    return QStringLiteral("Le service d'impression est injoignable.");
}

QString SavedMessage(const QString& fileName) {
    return QStringLiteral("Le fichier ") + fileName +
           QStringLiteral(" a bien \u00E9t\u00E9 cr\u00E9\u00E9 !         ");
}

// Has the signature of TFilterFactory, so it can be passed as the constructor's createFilter; the
// caller owns the filter returned.
std::unique_ptr<TRpExportFilter> CreateTypeFilter(const SaveFileType& type,
                                                  const std::string& fileName) {
    return type.Create(fileName);
}

namespace {

// An error's text: UTF-8 where it is (file names on this system), Windows-1252 otherwise.
QString ErrorText(const char* what) {
    // The order matters: a Windows-1252 "cr\xE9er" is malformed UTF-8, because E9 must be followed
    // by continuation bytes and "e" is not one, so the decoder reports an error and the second
    // reading gives "créer". Trying Windows-1252 first would garble accented UTF-8 file names.
    const QByteArray bytes(what);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return FromCp1252(bytes.toStdString());
}

// The system's reason, in French, as the end of a sentence.
QString FrenchReason(int systemError) {
    return QString::fromUtf8(FrenchSystemMessage(systemError)) + QLatin1Char('.');
}

} // namespace

QString FileErrorMessage(const FileError& error) {
    // The path ends with a full stop and a blank because each case that uses it appends the reason
    // as a sentence of its own.
    const QString path = QStringLiteral("\u00AB ") +
                         QFile::decodeName(QByteArray::fromStdString(error.Path())) +
                         QStringLiteral(" \u00BB. ");
    switch (error.Fault()) {
    case FileFault::Create:
        return QStringLiteral("Impossible de cr\u00E9er le fichier ") + path +
               FrenchReason(error.SystemError());
    // No system error is read here: the cause is the kind of file, so the sentence is fixed.
    case FileFault::CreateNotRegular:
        return QStringLiteral("Impossible de cr\u00E9er le fichier ") + path +
               QStringLiteral("Ce n'est pas un fichier ordinaire.");
    case FileFault::TemporaryInFolder:
        return QStringLiteral("Impossible de cr\u00E9er un fichier temporaire dans le dossier ") +
               path + FrenchReason(error.SystemError());
    case FileFault::Write:
        return QStringLiteral("Impossible d'\u00E9crire le fichier ") + path +
               FrenchReason(error.SystemError());
    // Leaves the switch for the exception's own text, without the quoted path.
    case FileFault::Other:
        break;
    }
    return ErrorText(error.what());
}

QString OutOfMemoryMessage() {
    return FrenchReason(ENOMEM);
}

// The dialogs, reports and owner are borrowed and must outlive this object; the three callables
// are moved in and owned.
TTableCommands::TTableCommands(TUserDialogs& dialogs, TTableReports* reports,
                               TFilterFactory createFilter, TPrintDeviceFactory printDevice,
                               TClipboardSink clipboard, QWidget* owner)
    : dialogs_(dialogs), reports_(reports), createFilter_(std::move(createFilter)),
      printDevice_(std::move(printDevice)), clipboard_(std::move(clipboard)), owner_(owner) {}

// The std::exception handler has to stay last: handlers are tried in order, and it would catch
// std::bad_alloc before its French wording could be chosen. An empty factory or sink also ends
// here, since calling it throws std::bad_function_call.
void TTableCommands::Run(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::bad_alloc&) {
        dialogs_.Error(owner_, OutOfMemoryMessage());
    } catch (const FileError& error) {
        dialogs_.Error(owner_, FileErrorMessage(error));
    } catch (const std::exception& error) {
        dialogs_.Error(owner_, ErrorText(error.what()));
    }
}

int TTableCommands::Message(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return dialogs_.Message(owner_, text, type, buttons);
}

void TTableCommands::Copy(const TableDescriptor& table) {
    Run([&] {
        // Any result other than mrYes leaves the clipboard untouched; the text is built only after
        // the answer.
        if (Message(CopyQuestion(), TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes) return;
        clipboard_(TableClipboardText(table.Cells()));
    });
}

void TTableCommands::Save(const TableDescriptor& table, TSaveDialog& dialog) {
    Run([&] { SaveTable(table, dialog); });
}

void TTableCommands::SaveTable(const TableDescriptor& table, TSaveDialog& dialog) {
    const int page = table.Number;
    // Checked before the dialog opens, so the user isn't asked for a file that no template could
    // fill.
    if (!reports_) throw Error("Les mod\u00E8les d'impression sont absents.");
    reports_->Feed.CursorOfPage(page) = 1;
    dialog.FileName = FromCp1252(table.DefaultFileName);
    const std::optional<TSaveAnswer> answer = dialogs_.Save(owner_, dialog);
    // On cancel the dialog keeps the default name set above, but its FilterIndex is unchanged.
    if (!answer) return;
    const std::vector<SaveFileType>& types = dialog.Types();
    // FilterIndex counts from 1: with four types, 1 to 4 pass and 4 picks types[3]. The check must
    // come before the index is stored in the caller's dialog or used on the vector.
    if (answer->FilterIndex < 1 || answer->FilterIndex > static_cast<int>(types.size()))
        throw Error("Aucun type de fichier " + std::to_string(answer->FilterIndex) + ".");
    dialog.FilterIndex = answer->FilterIndex;
    const SaveFileType& type = types[static_cast<size_t>(answer->FilterIndex - 1)];
    // A name that names no file to write (none, a folder, a device) is refused as it stands.
    const QString quoted = QStringLiteral("\u00AB ") + answer->FileName + QStringLiteral(" \u00BB");
    switch (SaveNameFaultOf(QFile::encodeName(answer->FileName).toStdString())) {
    case SaveNameFault::NoName:
        throw Error("Aucun nom de fichier n'est donn\u00E9.");
    case SaveNameFault::Folder:
        // toStdString encodes the name as UTF-8, which ErrorText tries first, so accents survive
        // the trip through the exception.
        throw Error((quoted + QStringLiteral(" est un dossier.")).toStdString());
    case SaveNameFault::NotRegular:
        throw Error((quoted + QStringLiteral(" n'est pas un fichier ordinaire.")).toStdString());
    case SaveNameFault::None:
        break;
    }
    const QString path = WithExtension(answer->FileName, QString::fromStdString(type.Pattern));
    {
        // The command owns the filter; the report only uses it during the run.
        const std::unique_ptr<TRpExportFilter> filter =
            createFilter_(type, QFile::encodeName(path).toStdString());
        // The filter is destroyed at the end of this block, before success is announced; if the
        // export throws, SavedMessage is skipped and Run shows the error.
        reports_->Export(page, *filter);
    }
    Message(SavedMessage(QFileInfo(path).fileName()), TMsgDlgType::mtInformation, mbOK);
}

void TTableCommands::Print(const TableDescriptor& table) {
    Run([&] { PrintTable(table.Number); });
}

void TTableCommands::PrintTable(int page) {
    // Asked before the templates are checked, so missing templates are reported only after Oui.
    if (Message(PrintQuestion(), TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes) return;
    if (!reports_) throw Error("Les mod\u00E8les d'impression sont absents.");
    // All four cursors are reset whichever page is printed, while SaveTable resets only its own
    // page's.
    reports_->Feed.RowCursor1 = 1;
    reports_->Feed.RowCursor2 = 1;
    reports_->Feed.RowCursor3 = 1;
    reports_->Feed.RowCursor4 = 1;
    const std::string& title = reports_->TemplateOfPage(page).ReportTitle;
    // An empty template title is replaced by a fixed one, so the factory gets a non-empty document
    // title either way.
    const std::unique_ptr<TRpPrintDevice> device = printDevice_(
        title.empty() ? QStringLiteral(" Aper\u00E7u avant impression") : FromCp1252(title));
    // A request that cannot print says so, and why, rather than doing nothing.
    if (!device || !device->Available()) {
        // The cast gives null for a null device or another device class, and both then count as
        // NoPrinter. RejectsJobs can therefore only come from a non-null system, which is what
        // makes reading PrinterName below valid.
        const auto* system = dynamic_cast<const TQtPrintDevice*>(device.get());
        const TPrintRefusal refusal = system ? system->Refusal() : TPrintRefusal::NoPrinter;
        if (refusal == TPrintRefusal::RejectsJobs)
            Message(RefusedJobsMessage(system->PrinterName()), TMsgDlgType::mtError, mbOK);
        else if (refusal == TPrintRefusal::ServiceUnreachable)
            Message(UnreachablePrintServiceMessage(), TMsgDlgType::mtError, mbOK);
        else
            Message(NoPrinterMessage(), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    reports_->Print(page, *device);
}

} // namespace tracinor
