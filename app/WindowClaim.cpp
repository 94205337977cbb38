// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowClaim.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tracinor {

namespace {

// The claim's debug lines (QT_LOGGING_RULES="tracinor.claim.debug=true"): what a later start
// asked.
Q_LOGGING_CATEGORY(claimLog, "tracinor.claim", QtInfoMsg)

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Whether `folder` is a folder (not a link) of this user's that no one else may enter.
bool PrivateFolder(const QByteArray& folder) {
    struct stat info {};
    return lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

QByteArray RuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && PrivateFolder(runtime)) return runtime;
    const QByteArray own = "/tmp/tracinor-" + QByteArray::number(getuid());
    if (mkdir(own.constData(), 0700) != 0 && errno != EEXIST) return {};
    return PrivateFolder(own) ? own : QByteArray();
}

// The X display the program was told to open: the value of its -display option (which Qt takes
// out of the arguments it leaves to the program), else $DISPLAY.
QByteArray XDisplay() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> arguments = file.readAll().split('\0');
        for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
            if (arguments[i] == "-display" || arguments[i] == "--display") return arguments[i + 1];
    }
    return qgetenv("DISPLAY");
}

// The display as the claim names it: "x11-" and the X display without its screen number,
// "wayland-" and the Wayland display; empty on the other platforms.
QByteArray DisplayName() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        QByteArray display = XDisplay();
        const qsizetype colon = display.lastIndexOf(':');
        const qsizetype dot = display.lastIndexOf('.');
        if (colon >= 0 && dot > colon) display.truncate(dot);
        return display.isEmpty() ? QByteArray() : "x11-" + display;
    }
    if (OnWayland()) {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        return "wayland-" + (display.isEmpty() ? QByteArray("wayland-0") : display);
    }
    return {};
}

bool Address(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

// Whether the process at the other end of a connected socket is this user's.
bool SameUser(int socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// The lock of the claims of one socket, held while it lives.
class ClaimLock {
public:
    explicit ClaimLock(const QString& socketPath) {
        fd_ = open(QFile::encodeName(socketPath + QStringLiteral(".lock")).constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~ClaimLock() {
        if (fd_ >= 0) close(fd_);
    }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A later start's request, sent as soon as it is connected: its activation token, if it has one,
// and a line feed. The running window's answer: one byte once it has come forward.
constexpr char kRaisedAnswer = 'R';
constexpr int kAnswerWaitMs = 5000;
constexpr int kRequestWaitMs = 1000;
constexpr qsizetype kTokenLimit = 4096;

// A token that can be handed on: one line of text, of a sane length.
bool UsableToken(const QByteArray& token) {
    if (token.isEmpty() || token.size() > kTokenLimit) return false;
    for (const char c : token)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// A later start's request, read from its connection within kRequestWaitMs: the activation token
// it holds, or nothing.
QByteArray ReadRequest(int client) {
    QByteArray request;
    char buffer[512];
    const QDeadlineTimer deadline(kRequestWaitMs);
    while (!request.contains('\n') && request.size() <= kTokenLimit) {
        const ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got > 0) {
            request.append(buffer, got);
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ||
            deadline.hasExpired())
            break;
        pollfd wait{client, POLLIN, 0};
        poll(&wait, 1, static_cast<int>(deadline.remainingTime()));
    }
    const qsizetype end = request.indexOf('\n');
    if (end < 0) return {};
    request.truncate(end);
    return UsableToken(request) ? request : QByteArray();
}

} // namespace

QString WindowSocketPath() {
    const QByteArray display = DisplayName();
    if (display.isEmpty()) return {};
    const QByteArray folder = RuntimeFolder();
    if (folder.isEmpty()) return {};
    return QFile::decodeName(folder + "/tracinor-" + QUrl::toPercentEncoding(display));
}

void RaiseWindow(QWidget* window, const QByteArray& activationToken) {
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == window) modal = nullptr;
    if (!activationToken.isEmpty() && OnWayland()) {
        if (modal) modal->raise();
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
        (modal ? modal : window)->activateWindow();
        qunsetenv("XDG_ACTIVATION_TOKEN");
        return;
    }
    window->activateWindow();
    if (modal) {
        modal->raise();
        modal->activateWindow();
    }
}

TWindowClaim::TWindowClaim(QString socketPath) : path_(std::move(socketPath)) {
    sockaddr_un address{};
    if (path_.isEmpty() || !Address(path_, address)) return;
    const ClaimLock lock(path_);
    if (!lock.Held()) return;

    // The running window's socket, if it answers.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) return;
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        QByteArray request = qgetenv("XDG_ACTIVATION_TOKEN");
        if (!UsableToken(request)) request.clear();
        request += '\n';
        char answer = 0;
        pollfd wait{client, POLLIN, 0};
        if (SameUser(client) &&
            send(client, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) ==
                request.size() &&
            poll(&wait, 1, kAnswerWaitMs) == 1 && read(client, &answer, 1) == 1 &&
            answer == kRaisedAnswer)
            state_ = TState::Raised;
        close(client);
        return;
    }
    close(client);

    // None: this process claims the display, in place of a socket left behind.
    unlink(address.sun_path);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0) return;
    if (bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(address.sun_path, 0600) != 0 || listen(server, 8) != 0) {
        close(server);
        return;
    }
    socket_ = server;
    state_ = TState::Claimed;
    notifier_ = new QSocketNotifier(server, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TWindowClaim::Answer);
}

TWindowClaim::~TWindowClaim() {
    if (socket_ < 0) return;
    // Under the lock, so that a start that found the socket dead and made its own keeps it.
    const ClaimLock lock(path_);
    delete notifier_;
    unlink(QFile::encodeName(path_).constData());
    close(socket_);
}

// A later start: the window comes forward, then the answer.
void TWindowClaim::Answer() {
    for (;;) {
        const int client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (SameUser(client)) {
            const QByteArray token = ReadRequest(client);
            if (token.isEmpty())
                qCDebug(claimLog,
                        "a later start asks the window forward, without an activation token");
            else
                qCDebug(claimLog,
                        "a later start asks the window forward with the activation token %s",
                        token.constData());
            if (window_) RaiseWindow(window_, token);
            const ssize_t sent = send(client, &kRaisedAnswer, 1, MSG_NOSIGNAL);
            static_cast<void>(sent); // a start that no longer waits needs no answer
        }
        close(client);
    }
}

} // namespace tracinor
