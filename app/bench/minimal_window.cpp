// SPDX-License-Identifier: GPL-3.0-or-later
// minimal_window: the yardstick of the window's start-up, the least a Qt 6 widget program does
// to show a window: an application object and one frameless 800 x 600 widget that fills itself
// with one colour. With TRACINOR_STARTUP_PROBE set it prints the wall-clock time of its first
// complete frame on standard error as the window does ("first-paint SECONDS.MILLISECONDS"),
// then quits; bench/startup_vs_minimal.sh runs both side by side.
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class MinimalWindow : public QWidget {
public:
    MinimalWindow() {
        setWindowFlags(Qt::FramelessWindowHint);
        setFixedSize(800, 600);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0xEC, 0xE9, 0xD8));
        if (painted_) return;
        painted_ = true;
        // As the window's probe: once the frame is shown, from the event loop.
        QMetaObject::invokeMethod(
            this,
            [] {
                if (qEnvironmentVariableIsEmpty("TRACINOR_STARTUP_PROBE")) return;
                timespec now{};
                clock_gettime(CLOCK_REALTIME, &now);
                std::fprintf(stderr, "first-paint %lld.%03ld\n", static_cast<long long>(now.tv_sec),
                             now.tv_nsec / 1000000);
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    MinimalWindow window;
    window.show();
    return application.exec();
}
