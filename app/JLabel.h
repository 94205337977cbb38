// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The labels of the main window: the hover labels of the sidebar and the index page, and the
// link labels that open an address.
#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QKeyEvent;

namespace tracinor {

// Whether a key is the one that activates a focused label as a click does (Enter or Space).
bool IsActivationKey(const QKeyEvent& event);

// The sidebar's colours.
inline const QColor kMaroon(128, 0, 0);
inline const QColor kRed(255, 0, 0);

// A label whose background and text colours follow the pointer: the "on move" colours while the
// pointer is over it, the "off move" colours once it has left. The caption is centred both ways.
// It takes the focus from the keyboard; Enter or Space is a click, which leaves the label in the
// colours a click leaves it once the pointer has gone, and once a key has been used in the window
// the focused label shows a dotted mark in its text colour.
class TJLabel : public QWidget {
    Q_OBJECT

public:
    explicit TJLabel(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    // A screen reader is told the label is a link (the index page's), not a button.
    bool AccessibleLink = false;
    // A sidebar entry that shows a page (Index, Dictionnaire, A propos): a screen reader is told
    // it is checked while its page is shown (SetMarked), and once a key has been used in the
    // window it carries a bar at its left in its text colour.
    bool ShowsPage = false;
    bool Marked() const { return marked_; }
    void SetMarked(bool marked);

    // Colours taken when the pointer moves onto the label and when it leaves. Changing them
    // repaints nothing: they take effect at the next crossing.
    QColor OnMoveBColor = kRed;
    QColor OnMoveFColor = Qt::white;
    QColor OffMoveBColor = kMaroon;
    QColor OffMoveFColor = Qt::white;

    // The current background colour; setting it repaints at once.
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    QColor FontColor() const { return fontColor_; }

    // True between the pointer's arrival on the label and its leaving or a release of the left
    // button.
    bool Captured() const { return captured_; }

    // The pointer moved to `position` (label coordinates), or left the label's window.
    void PointerMoved(const QPoint& position);
    void PointerLeft();

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString caption_;
    QColor color_ = kMaroon;
    QColor fontColor_ = Qt::white;
    bool captured_ = false;
    bool pressed_ = false;
    bool marked_ = false;
};

// Opens an address with the user's default application: through xdg-open when it is on the path
// (as Qt's desktop services do), whose exit status tells whether an application took the address,
// else through Qt's desktop services. `ended` is called once with whether it was opened, at once
// or when xdg-open ends (xdg-open waits for some applications it starts).
void OpenWithDefaultApplication(const QUrl& address, std::function<void(bool opened)> ended);

// A transparent, centred label that shows an address, turns `HoverColor` under the pointer and
// opens its address with the user's default application when clicked (or, focused, on Enter or
// Space).
class TLinkLabel : public QWidget {
    Q_OBJECT

public:
    TLinkLabel(const QString& caption, const QUrl& address, QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    QUrl Address() const { return address_; }
    // How the label opens its address (OpenWithDefaultApplication unless replaced).
    std::function<void(const QUrl&, std::function<void(bool opened)>)> Opener;
    // Called when an opening asked from the keyboard (Enter or Space) opened nothing; a click's
    // failure stays silent, as the window's pointer use always was.
    std::function<void()> KeyboardOpenFailed;
    QColor TextColor;
    QColor HoverColor = kMaroon;
    bool Hovered() const { return hovered_; }

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open(bool fromKeyboard);

    QString caption_;
    QUrl address_;
    bool hovered_ = false;
};

} // namespace tracinor
