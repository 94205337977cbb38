// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard of the main window: the shortcuts, Tab along the page, Up and Down along the
// sidebar, and the keyboard cues once a key is used.
#include "app/Programme.h"

#include <QKeyEvent>
#include <QShortcut>
#include <algorithm>

#include "app/KeyboardCues.h"

namespace tracinor {

void TProgramForm::AddShortcuts() {
    const std::pair<QKeySequence, void (TProgramForm::*)()> keys[] = {
        {QKeySequence(Qt::Key_F1), &TProgramForm::HelpKey},
        {QKeySequence(Qt::CTRL | Qt::Key_C), &TProgramForm::JLabel2Click},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &TProgramForm::JLabel3Click},
        {QKeySequence(Qt::CTRL | Qt::Key_P), &TProgramForm::JLabel4Click},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), &TProgramForm::JLabel8Click},
    };
    for (const auto& [key, handler] : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, handler);
    }
}

std::vector<QWidget*> TProgramForm::PageFocusChain() const {
    std::vector<QWidget*> chain;
    switch (CurrentPage()) {
    case 0:
        chain = {JLabel9, JLabel10, JLabel11};
        break;
    case 5:
        chain = {AboutLink1, AboutLink2};
        break;
    default:
        if (TStringAlignGrid* grid = GridOfPage(CurrentPage())) chain = {grid};
        break;
    }
    chain.push_back(MailLink);
    return chain;
}

// Tab goes from the sidebar to the page and along it, then back to the sidebar entry it left;
// Shift+Tab the other way.
bool TProgramForm::focusNextPrevChild(bool next) {
    QWidget* focused = focusWidget();
    const std::vector<QWidget*> chain = PageFocusChain();
    QWidget* target = nullptr;
    if (auto* entry = qobject_cast<TJLabel*>(focused);
        entry && std::find(sidebar_.begin(), sidebar_.end(), entry) != sidebar_.end()) {
        lastEntry_ = entry;
        target = next ? chain.front() : chain.back();
    } else if (const auto at = std::find(chain.begin(), chain.end(), focused); at != chain.end()) {
        const auto index = at - chain.begin() + (next ? 1 : -1);
        if (index >= 0 && index < static_cast<std::ptrdiff_t>(chain.size()))
            target = chain[static_cast<size_t>(index)];
    }
    if (!target) target = lastEntry_ ? lastEntry_ : JLabel1;
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TProgramForm::MoveInSidebar(TJLabel* entry, int step) {
    const auto at = std::find(sidebar_.begin(), sidebar_.end(), entry);
    if (at == sidebar_.end()) return false;
    const auto count = static_cast<std::ptrdiff_t>(sidebar_.size());
    const auto index = ((at - sidebar_.begin()) + step + count) % count;
    sidebar_[static_cast<size_t>(index)]->setFocus(step > 0 ? Qt::TabFocusReason
                                                            : Qt::BacktabFocusReason);
    return true;
}

// Every key used in the window shows the keyboard cues from then on; Up and Down move along the
// sidebar.
bool TProgramForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    UseKeyboardCues(*this);
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (key->key() == Qt::Key_Up) return MoveInSidebar(qobject_cast<TJLabel*>(widget), -1);
    if (key->key() == Qt::Key_Down) return MoveInSidebar(qobject_cast<TJLabel*>(widget), 1);
    return false;
}

} // namespace tracinor
