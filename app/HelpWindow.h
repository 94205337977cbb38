// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help viewer: the French HTML help pages shipped beside the program, with an index tab for
// the Aide command and topics by context number for the F1 key. Escape closes it. Shown, it has
// the keyboard in the page, whose caret the arrow keys move line by line, and its index marks
// the topic shown.
#include <QString>
#include <QWidget>

class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace tracinor {

class THelpWindow : public QWidget {
    Q_OBJECT

public:
    // `folder` holds index.html and the topic pages.
    explicit THelpWindow(QString folder, QWidget* parent = nullptr);

    // The Aide command: the main topic, with the index tab in front.
    void ShowIndex();
    // The F1 key: the topic of a context number (0 and unknown numbers: the main topic).
    void ShowContext(int context);

    // The page shown ("" when the help folder is missing) and the tab in front.
    QString CurrentPage() const;
    QString CurrentTab() const;
    // The text the viewer shows (the page, or the note that the help is missing).
    QString ShownText() const;
    const QString& Folder() const { return folder_; }

    // The page of a context number.
    static QString TopicOfContext(int context);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadIndex();
    void Open(const QString& page);
    void MarkTopic(const QString& page);
    void Present();

    QString folder_;
    QTabWidget* tabs_;
    QListWidget* index_;
    QTextBrowser* browser_;
    QString page_;
    bool placed_ = false;
};

// The help folder of the program in `programFolder`: help/ beside it, as in the build tree, or
// else the installed one, share/tracinor/help beside the bin folder of the program's prefix
// (found relative to the program, so a moved prefix keeps its help). When neither is there, the
// one beside the program, which the help window reports missing.
QString HelpFolderOf(const QString& programFolder);

} // namespace tracinor
