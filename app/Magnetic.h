#pragma once
// Dragging the borderless main window by its surface, with snapping to the screen's edges and to
// the taskbar.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <optional>
#include <vector>

class QWidget;

namespace tracinor {

// A rectangle in screen pixels, right and bottom exclusive.
struct TSnapRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Where a window of `width` x `height` dragged to (left, top) lands: first onto the taskbar's
// edges within `distance` pixels, then onto the screen's edges, never leaving the screen.
QPoint MagneticPosition(QPoint proposed, int width, int height, const TSnapRect& screen,
                        const std::optional<TSnapRect>& taskbar, int distance = 10);

// The taskbar of a screen: the strip of its geometry outside its available geometry, if any.
std::optional<TSnapRect> TaskbarOf(const QRect& geometry, const QRect& available);

// `Magnetic1`: watches the left button on the window and on the children it is given; a press
// remembers the pointer, each move with the button held moves the window to the snapped place.
// A release that ends a drag which moved the window is not passed on, so no click follows.
class TMagnetic : public QObject {
    Q_OBJECT

public:
    explicit TMagnetic(QWidget& window);

    bool Active = true;
    int SnapDistance = 10;
    bool SnapToTaskbar = true;

    // A child whose surface drags the window too.
    void AddSurface(QWidget* child);
    // A child window (the page area): a press on it or on what it holds never drags the window.
    void AddChildWindow(QWidget* child);

    // The drag, in the window's client coordinates.
    void Press(QPoint client);
    void Move(QPoint client);
    // True when the window moved since the press.
    bool Release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    bool dragging_ = false;
    bool moved_ = false;
    QPoint remembered_;
    std::optional<TSnapRect> taskbar_;
    std::vector<const QObject*> childWindows_;
};

} // namespace tracinor
