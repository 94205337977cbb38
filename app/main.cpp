// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: the application object, the main window, the two report templates, and the
// event loop.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "app/Programme.h"
#include "app/StableIcons.h"
#include "app/WindowClaim.h"
#include "app/WindowFonts.h"
#include "platform/Errors.h"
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

// The text of one of the program's own options on the standard output; 0, or 1 when it could not
// be written there, which the standard error then says, as tracinor-export says it.
int PrintOption(const char* text) {
    errno = 0;
    std::fputs(text, stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "tracinor: Cannot write the standard output. %s\n",
                 tracinor::SystemMessage(error).c_str());
    return 1;
}

// What the libraries Qt loads write straight on the standard error while the display opens
// (libwayland's complaint that XDG_RUNTIME_DIR is not set, where no Wayland display is to be
// had): kept in a file of memory until the application is made, then given. A display that
// cannot be opened drops it: the program's one line says all there is to say.
class KeptStandardError {
public:
    KeptStandardError() {
        kept_ = ::memfd_create("tracinor-opening", MFD_CLOEXEC);
        if (kept_ < 0) return;
        standardError_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (standardError_ < 0 || ::dup2(kept_, STDERR_FILENO) < 0) {
            if (standardError_ >= 0) ::close(standardError_);
            ::close(kept_);
            kept_ = -1;
            standardError_ = STDERR_FILENO;
        }
    }
    KeptStandardError(const KeptStandardError&) = delete;
    KeptStandardError& operator=(const KeptStandardError&) = delete;
    ~KeptStandardError() { Give(); }

    // The standard error the program was started with.
    int StandardError() const { return standardError_; }

    // The standard error back, what was kept written on it.
    void Give() {
        if (kept_ < 0) return;
        ::dup2(standardError_, STDERR_FILENO);
        ::close(standardError_);
        standardError_ = STDERR_FILENO;
        char buffer[4096];
        ssize_t n;
        for (off_t at = 0; (n = ::pread(kept_, buffer, sizeof buffer, at)) > 0; at += n)
            if (::write(STDERR_FILENO, buffer, static_cast<size_t>(n)) != n) break;
        ::close(kept_);
        kept_ = -1;
    }

private:
    int kept_ = -1;
    int standardError_ = STDERR_FILENO;
};
KeptStandardError* gKeptStandardError = nullptr;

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
    const int standardError = gKeptStandardError ? gKeptStandardError->StandardError() : 2;
    if ((!display || !*display) && (!wayland || !*wayland))
        dprintf(standardError, "tracinor: no display to open the window on: DISPLAY is not set\n");
    else
        dprintf(standardError, "tracinor: cannot open the window on the display \"%s\"\n",
                display && *display ? display : wayland);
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
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return PrintOption("tracinor (Tracinor) " TRACINOR_VERSION "\n");
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return PrintOption(kUsage);
    tracinor::PrepareProcess(); // standard descriptors, file-size limit, clean-up on signals
    // The window is laid out in pixels of a 96 dots-per-inch screen and grows with the desktop's
    // scale factor (Qt's high-DPI scaling), so that it keeps its size among the other windows.
    const QtMessageHandler qtHandler = qInstallMessageHandler(OpeningMessage);
    KeptStandardError keptStandardError;
    gKeptStandardError = &keptStandardError;
    QApplication application(argc, argv);
    gKeptStandardError = nullptr;
    keptStandardError.Give();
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
