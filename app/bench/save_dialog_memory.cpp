// SPDX-License-Identifier: GPL-3.0-or-later
// save_dialog_memory: the window's resident memory over many saves through the save dialog.
// It shows the main window on table 2, then saves the table COUNT times (default 700) through
// Enregistrer: the file dialog accepts "TRACINOR_Les intervalles.csv" in FOLDER (default /tmp),
// Oui replaces the last save's file, OK closes the message. It prints the window's VmRSS after
// the 5th save and after the last ("rss-after-5 47220 KB"), with --trend after every 50th too.
// Run it on a virtual screen with a window manager for the figures of a user's session:
//   Xvfb :7 & openbox & DISPLAY=:7 QT_QPA_PLATFORM=xcb save_dialog_memory 700 /tmp/saves
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>

#include "app/Programme.h"
#include "app/SaveDialog.h"
#include "app/StableIcons.h"
#include "app/WindowFonts.h"

namespace {

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Answers every modal dialog once it is shown: the file dialog with `file`, a message with Oui or
// OK.
void AnswerModals(QTimer& timer, const QString& file) {
    static bool queued = false;
    QObject::connect(&timer, &QTimer::timeout, [file] {
        QWidget* modal = QApplication::activeModalWidget();
        if (queued || !modal || !modal->isVisible()) return;
        // Answered from the event loop: a dialog's answer may open the next dialog, which runs
        // a loop of its own that must see this timer again.
        queued = true;
        QMetaObject::invokeMethod(
            qApp,
            [modal = QPointer<QWidget>(modal), file] {
                queued = false;
                if (!modal || !modal->isVisible()) return; // gone meanwhile
                if (auto* dialog = qobject_cast<tracinor::TFileSaveDialog*>(modal)) {
                    dialog->selectFile(file);
                    dialog->accept();
                } else if (auto* message = qobject_cast<QMessageBox*>(modal)) {
                    // Oui (replacing the last save's file), else OK.
                    for (QAbstractButton* button : message->buttons()) {
                        const QMessageBox::ButtonRole role = message->buttonRole(button);
                        if (role == QMessageBox::YesRole || role == QMessageBox::AcceptRole)
                            return button->click();
                    }
                }
            },
            Qt::QueuedConnection);
    });
    timer.start(1);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    bool trend = false;
    int count = 700;
    QString folder = QStringLiteral("/tmp");
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trend") == 0)
            trend = true;
        else if (positional++ == 0)
            count = std::atoi(argv[i]);
        else
            folder = QString::fromLocal8Bit(argv[i]);
    }
    tracinor::UseWindowFaces();
    tracinor::UseStableIcons();
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtFrench);
    tracinor::TProgramForm form;
    tracinor::TTableReports reports;
    form.Reports = &reports;
    form.show();
    form.activateWindow();
    form.SetCurrentPage(2);
    QCoreApplication::processEvents();
    const QString file = folder + QStringLiteral("/TRACINOR_Les intervalles.csv");
    QTimer answers;
    AnswerModals(answers, file);
    for (int i = 1; i <= count; ++i) {
        form.JLabel3Click(); // Enregistrer
        if (i == 5 || i == count || (trend && i % 50 == 0)) {
            const struct mallinfo2 heap = mallinfo2();
            std::printf("rss-after-%d %ld KB heap-in-use %zu KB heap-held %zu KB\n", i,
                        ResidentKilobytes(), heap.uordblks / 1024,
                        (heap.arena + heap.hblkhd) / 1024);
            std::fflush(stdout);
        }
    }
    return 0;
}
