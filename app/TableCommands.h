// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands on the table of a page: Copier, Enregistrer and Imprimer, with the questions and
// messages they show. They take everything they work with from their caller, so that they run
// without a window: the dialogs, the templates, the filter and printer factories, the clipboard.
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/UserDialogs.h"
#include "catalog/TableReports.h"
#include "platform/Errors.h"

class QWidget;

namespace tracinor {

// Texts of the commands' messages (the trailing blanks belong to them).
QString CopyQuestion();
QString PrintQuestion();
QString NoPrinterMessage(); // after the print question, when no printer is installed
// After the print question, when the printer's queue refuses jobs and when the print service
// does not answer.
QString RefusedJobsMessage(const QString& printer);
QString UnreachablePrintServiceMessage();
QString SavedMessage(const QString& fileName);
// What the error dialog says of a file that cannot be created or written, in French, the
// system's reason included: 'Impossible de créer le fichier « /proc/essai.csv ». Aucun fichier
// ou dossier de ce type.'
QString FileErrorMessage(const FileError& error);
// What it says when a command runs out of memory: the system's reason in French.
QString OutOfMemoryMessage();

// The filter a save creates for its type: the type's own.
std::unique_ptr<TRpExportFilter> CreateTypeFilter(const SaveFileType& type,
                                                  const std::string& fileName);

// The filter a save creates for its type and file.
using TFilterFactory = std::function<std::unique_ptr<TRpExportFilter>(const SaveFileType& type,
                                                                      const std::string& fileName)>;
// The printer a print run uses, for the title of its document.
using TPrintDeviceFactory = std::function<std::unique_ptr<TRpPrintDevice>(const QString& title)>;
// Where Copier puts a table's text (PutOnClipboard in the window).
using TClipboardSink = std::function<void(const QString& text)>;

// An error a command raises is shown by the dialogs' error dialog, in French: a file error as
// FileErrorMessage words it, std::bad_alloc as OutOfMemoryMessage, the window's own errors (a
// name that names no file, the printer's refusals) as they are raised; any other error's text
// read as UTF-8 or, failing that, as Windows-1252. The program goes on.
class TTableCommands {
public:
    // `reports` may be null: Enregistrer and Imprimer then raise Error. `owner` is the window
    // the dialogs are centred on (null: none). The commands keep the references.
    TTableCommands(TUserDialogs& dialogs, TTableReports* reports, TFilterFactory createFilter,
                   TPrintDeviceFactory printDevice, TClipboardSink clipboard,
                   QWidget* owner = nullptr);

    // Copier: asks CopyQuestion; Oui puts the table's TableClipboardText on the clipboard.
    void Copy(const TableDescriptor& table);
    // Enregistrer: the save dialog `dialog` (the one offering the table's file types) preset with
    // the table's default file name; the chosen type's filter writes the table into the chosen
    // file (with the type's extension when its last part has no dot), then SavedMessage.
    void Save(const TableDescriptor& table, TSaveDialog& dialog);
    // Imprimer: asks PrintQuestion; Oui prints the table on the device, or says why it cannot:
    // NoPrinterMessage when the device has no printer, RefusedJobsMessage when its queue refuses
    // jobs, UnreachablePrintServiceMessage when the print service does not answer.
    void Print(const TableDescriptor& table);

private:
    // Runs a command; an error ends it and is shown by the error dialog.
    void Run(const std::function<void()>& command);
    int Message(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons);
    void SaveTable(const TableDescriptor& table, TSaveDialog& dialog);
    void PrintTable(int page);

    TUserDialogs& dialogs_;
    TTableReports* reports_;
    TFilterFactory createFilter_;
    TPrintDeviceFactory printDevice_;
    TClipboardSink clipboard_;
    QWidget* owner_;
};

} // namespace tracinor
