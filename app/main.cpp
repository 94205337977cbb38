// The program entry: the application object, the main window, the two report templates, and the
// event loop.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <ctime>

#include "app/Programme.h"
#include "platform/TemporaryFiles.h"

int main(int argc, char** argv) {
    // An interrupted save leaves no temporary file behind.
    tracinor::RemoveTemporaryFilesOnSignals();
    // The window is laid out in pixels of a 96 dots-per-inch screen and grows with the desktop's
    // scale factor (Qt's high-DPI scaling), so that it keeps its size among the other windows.
    QApplication application(argc, argv);
    // The application's title "TRACINOR 1.0" is the main window's caption; it is not set as
    // Qt's display name, which would be appended to the caption of every dialog.
    QApplication::setApplicationName(QStringLiteral("Tracinor"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TRACINOR_APP_ID));

    // Qt's own dialogs (file dialog buttons, folder names) in French where Qt's French translation
    // is installed.
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtFrench);

    tracinor::TProgramForm ProgramForm;
    tracinor::TTableReports reports;
    reports.ReportFiches.OnProcessMessages = reports.ReportFichesBis.OnProcessMessages = [] {
        // Between detail bands: repaint, but take no clicks or keys while a run is going on.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    ProgramForm.Reports = &reports;

    // TRACINOR_STARTUP_PROBE set: the wall-clock time of the first complete frame on stderr,
    // the window and its child widgets painted and shown, for start-up measurements.
    if (!qEnvironmentVariableIsEmpty("TRACINOR_STARTUP_PROBE"))
        QObject::connect(&ProgramForm, &tracinor::TProgramForm::FirstPainted, [] {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::fprintf(stderr, "first-paint %lld.%03ld\n", static_cast<long long>(now.tv_sec),
                         now.tv_nsec / 1000000);
        });

    ProgramForm.show();
    ProgramForm.activateWindow();
    return application.exec();
}
