// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window per user and display: the first start on a display claims it through a local
// socket in the user's runtime folder, named after the display; a later start of the same user on
// the same display finds the socket, asks the running window to come forward and shows nothing.
// On Wayland a window comes forward only with a token of the compositor's: a later start hands
// the running window the one its launcher gave it (XDG_ACTIVATION_TOKEN).
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QSocketNotifier;

namespace tracinor {

// The socket of the user's window on the application's display (the X display of the -display
// option or of $DISPLAY, the Wayland display of $WAYLAND_DISPLAY): in $XDG_RUNTIME_DIR when it is a
// folder of the user's that only the user may enter, else in /tmp/tracinor-UID made so,
// "tracinor-x11-DISPLAY" or "tracinor-wayland-DISPLAY" with the display's name percent-encoded
// (the screen number of an X display left out). Empty on a platform without a display the user
// sees (offscreen), or when no private folder is found.
QString WindowSocketPath();

// Brings a window forward: shown again if minimised, raised and activated, then the modal dialog
// it shows, if any. On Wayland, given a later start's activation token, the one activated is the
// modal dialog if there is one, else the window, with that token: Qt's Wayland platform hands
// the compositor the token of XDG_ACTIVATION_TOKEN when a window asks to be activated, and
// removes it from the environment once used; it is removed here too when it was not.
void RaiseWindow(QWidget* window, const QByteArray& activationToken = {});

class TWindowClaim : public QObject {
    Q_OBJECT

public:
    enum class TState {
        Claimed,  // this process holds the socket
        Raised,   // the running window came forward: this start ends
        Unclaimed // no socket (none to be had, or the running window did not answer)
    };

    // Claims the display at `socketPath` (WindowSocketPath; empty: Unclaimed). A lock file beside
    // the socket keeps two starts from claiming at once. A socket that answers belongs to the
    // running window, which is asked to come forward, with this start's activation token if it
    // has one: Raised once it says so, Unclaimed when it does not within 5 seconds. A socket that
    // does not answer was left by a run that ended without removing it: it is replaced.
    explicit TWindowClaim(QString socketPath);
    ~TWindowClaim() override; // a claimed socket is removed
    TWindowClaim(const TWindowClaim&) = delete;
    TWindowClaim& operator=(const TWindowClaim&) = delete;

    TState State() const { return state_; }
    // The window brought forward when a later start asks.
    void SetWindow(QWidget* window) { window_ = window; }

private:
    void Answer();

    QString path_;
    TState state_ = TState::Unclaimed;
    int socket_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QPointer<QWidget> window_;
};

} // namespace tracinor
