/*
 * An application-wide event filter turns a plain Enter press on a focused, enabled push button
 * into a click and consumes the key; other events pass on.
 */
#include "EnterClicksButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace tovarin::ui {

void EnterClicksButton::install() {
    static EnterClicksButton* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new EnterClicksButton(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

bool EnterClicksButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (keyEvent->key() != Qt::Key_Return && keyEvent->key() != Qt::Key_Enter)
        return false;
    // Enter on the numeric pad carries KeypadModifier, so that bit is ignored; with Shift or Ctrl
    // the key is left alone.
    if ((keyEvent->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (!button->isEnabled() || !button->hasFocus())
        return false;
    // Repeats of a held key are consumed without clicking again.
    if (!keyEvent->isAutoRepeat())
        button->click();
    return true;
}

} // namespace tovarin::ui
