// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: the application object, the main window, the two report templates, and the
// event loop.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Programme.h"
#include "app/StableIcons.h"
#include "app/WindowClaim.h"
#include "app/WindowFonts.h"
#include "platform/Process.h"

namespace {

constexpr const char* kUsage =
    "Usage: tracinor [QT-OPTION]...\n"
    "Opens the Tracinor window: the normal values of the electrocardiogram and a dictionary of\n"
    "ECG terms. It takes the options of every Qt program (-platform NAME, -display DISPLAY).\n"
    "tracinor-export saves the same files without the window.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the name and version\n";

// The messages Qt gives while it opens the display: kept until the application is made, then
// given as Qt would have given them. A display that cannot be opened ends Qt with a fatal
// message; the program then says so in one line and exits 1, rather than aborting.
struct KeptMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<KeptMessage> gKept;

void OpeningMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) return gKept.push_back({type, context.category, text});
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
        std::fprintf(stderr, "tracinor: no display to open the window on: DISPLAY is not set\n");
    else
        std::fprintf(stderr, "tracinor: cannot open the window on the display \"%s\"\n",
                     display && *display ? display : wayland);
    std::fflush(stderr);
    _exit(1);
}

// One window per user and display (app/WindowClaim.h): nothing when this user's window already
// runs on the display and has come forward, so that this start ends; else the claim, which
// brings the window given to it forward whenever a later start asks.
std::unique_ptr<tracinor::TWindowClaim> ClaimTheDisplay() {
    auto claim = std::make_unique<tracinor::TWindowClaim>(tracinor::WindowSocketPath());
    if (claim->State() == tracinor::TWindowClaim::TState::Raised) return nullptr;
    return claim;
}

} // namespace

int main(int argc, char** argv) {
    // The program's own options, alone on the command line; every other argument is Qt's.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tracinor (Tracinor) %s\n", TRACINOR_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    tracinor::PrepareProcess(); // standard descriptors, file-size limit, clean-up on signals
    // The window is laid out in pixels of a 96 dots-per-inch screen and grows with the desktop's
    // scale factor (Qt's high-DPI scaling), so that it keeps its size among the other windows.
    const QtMessageHandler qtHandler = qInstallMessageHandler(OpeningMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const KeptMessage& message : gKept)
        qt_message_output(message.type,
                          QMessageLogContext(nullptr, 0, nullptr, message.category.constData()),
                          message.text);
    gKept.clear();
    // The window's faces, and the dialogs' (app/WindowFonts.h).
    tracinor::UseWindowFaces();
    // The style's icons made once, so that every save's dialogs draw the same pixmaps
    // (app/StableIcons.h).
    tracinor::UseStableIcons();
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

    const std::unique_ptr<tracinor::TWindowClaim> claim = ClaimTheDisplay();
    if (!claim) return 0;
    tracinor::TProgramForm ProgramForm;
    claim->SetWindow(&ProgramForm);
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
