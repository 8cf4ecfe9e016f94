#include "MenuBarKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace tovarin::ui {

namespace {
// Alt and nothing else; the Alt key's own press and release differ in
// whether they carry its modifier.
bool isAltAlone(const QKeyEvent& event) {
    return event.key() == Qt::Key_Alt &&
           !(event.modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier));
}

QAction* firstItem(QMenu* menu) {
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator())
            return a;
    return nullptr;
}
} // namespace

void MenuBarKeys::install(QMainWindow* window) {
    auto* keys = new MenuBarKeys(window, window->menuBar());
    qApp->installEventFilter(keys);
}

MenuBarKeys::MenuBarKeys(QMainWindow* window, QMenuBar* bar)
    : QObject(window), m_window(window), m_bar(bar) {}

QList<QAction*> MenuBarKeys::entries() const {
    QList<QAction*> list;
    for (QAction* a : m_bar->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator() &&
            (!a->menu() || a->menu()->isEnabled()))
            list << a;
    return list;
}

void MenuBarKeys::open() {
    const QList<QAction*> list = entries();
    if (!list.isEmpty())
        choose(list.first());
}

void MenuBarKeys::move(int step) {
    const QList<QAction*> list = entries();
    if (list.isEmpty())
        return;
    const qsizetype at = list.indexOf(m_bar->activeAction());
    const qsizetype size = list.size();
    choose(list[at < 0 ? 0 : ((at + step) % size + size) % size]);
}

void MenuBarKeys::choose(QAction* entry) {
    // Marking an entry closes the menu open before it; the keyboard stays
    // with the window while a command is marked.
    m_bar->setActiveAction(entry);
    if (QMenu* menu = entry->menu()) {
        m_command = nullptr;
        if (QAction* item = firstItem(menu))
            menu->setActiveAction(item);
    } else {
        m_command = entry;
    }
}

void MenuBarKeys::leave() {
    m_command = nullptr;
    // Escape is how the bar lets go of its marked entry altogether, so that
    // merely pointing at it afterwards opens nothing.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(m_bar, &escape);
}

bool MenuBarKeys::commandKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        move(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Tab:
        move(+1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        QAction* command = m_command;
        leave();
        command->trigger();
        break;
    }
    case Qt::Key_Escape:
    case Qt::Key_F10:
        leave();
        break;
    default:
        break; // other keys are not for the window while the bar has them
    }
    return true;
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        type != QEvent::MouseButtonPress && type != QEvent::WindowDeactivate)
        return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window) {
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress)
            m_altAlone = false;
        return false;
    }
    // A command stays marked only while the bar still marks it (the mouse
    // may have taken it elsewhere).
    if (m_command && m_bar->activeAction() != m_command)
        m_command = nullptr;
    if (type == QEvent::MouseButtonPress || type == QEvent::WindowDeactivate) {
        m_altAlone = false;
        if (m_command)
            leave();
        return false;
    }

    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        if (!isAltAlone(*key) || !m_altAlone)
            return false;
        m_altAlone = false;
        if (m_command)
            leave();
        else
            open();
        return true;
    }

    if (isAltAlone(*key)) {
        m_altAlone = !key->isAutoRepeat() || m_altAlone;
        return false;
    }
    m_altAlone = false;
    // Left and Right in an open menu are passed on to the bar.
    if (watched == m_bar) {
        if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
            return false;
        move(key->key() == Qt::Key_Left ? -1 : +1);
        return true;
    }
    if (m_command)
        return commandKey(key->key());
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
        open();
        return true;
    }
    return false;
}

} // namespace tovarin::ui
