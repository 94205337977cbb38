// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two save dialogs of the main window: their settings, the file types they offer, and the
// file dialog that shows them.
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "catalog/SaveFormats.h"

namespace tracinor {

// What the user chose in a save dialog: the full path as typed (an extension may be missing) and
// the file type, counted from 1 in the dialog's list.
struct TSaveAnswer {
    QString FileName;
    int FilterIndex = 1;
};

// One save dialog object (`SaveDialogFICHIERS` or `SaveDialogFICHIERSBIS`); it lives as long as
// the main window and remembers the type of its last confirmed save.
class TSaveDialog {
public:
    // `types`: the file types the dialog offers, in list order (one of the catalogue's lists).
    TSaveDialog(QString name, const std::vector<SaveFileType>& types);

    QString Name;
    QString Title = QStringLiteral(" Enregistrer les valeurs");
    QString FileName;    // preset by the command; a bare name
    int FilterIndex = 1; // the type shown first, counted from 1
    QString DefaultExt = QStringLiteral("*.pdf");

    // The types in list order, as the command creates their filters.
    const std::vector<SaveFileType>& Types() const { return *types_; }
    // Descriptions as stored ("[*.CSV)", trailing blanks and all), and the matching patterns.
    QStringList Descriptions() const;
    QStringList Patterns() const;

    // "~/Tracinor", or the user's home folder when it does not exist.
    static QString InitialDir();

private:
    const std::vector<SaveFileType>* types_;
};

// The name with the extension of the selected type appended when it has no dot, as the file
// dialog appends it.
QString WithExtension(const QString& fileName, const QString& pattern);

// The file dialog of a save dialog object: resizable, no places bar, its type list showing the
// descriptions as stored, the selected type's extension added to a bare name, confirmation
// before replacing a file, and moved to owner + (146, 150) when shown, at least as wide as its
// file list's columns need.
class TFileSaveDialog : public QFileDialog {
    Q_OBJECT

public:
    TFileSaveDialog(QWidget* owner, const TSaveDialog& settings);

    // The type selected in the list, counted from 1.
    int SelectedFilterIndex() const;
    // The dialog's list of types as shown.
    QStringList ShownTypes() const;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Widens the file list's columns that are narrower than their headers or than the sizes,
    // types and dates the list may show, and the dialog by what they then lack.
    void FitColumns();

    QWidget* owner_;
    QStringList patterns_;
};

// `SaveDialogFICHIERSShow`: the dialog's top-left corner at the owner's plus (146, 150).
QPoint SaveDialogPlace(const QWidget& owner);

// Shows the file dialog modally; the answer, or nothing when cancelled. The dialog is made for
// the showing and released after it, with the icons it left in Qt's pixmap cache.
std::optional<TSaveAnswer> ExecuteSaveDialog(QWidget* owner, TSaveDialog& dialog);

} // namespace tracinor
