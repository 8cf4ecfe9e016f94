/*
 * Turns a key press on the target into a character code, hands it to the handler, and then lets
 * the original press through, consumes it, or sends a rebuilt press in its place. asciiOf and
 * replaced are the two directions of that translation, and m_replaying keeps a rebuilt press from
 * reaching the handler again.
 */
#include "KeyPressFilter.h"

#include "TypedInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace tovarin::ui {

KeyPressFilter::KeyPressFilter(QWidget* target, KeyHandler handler)
    : QObject(target), m_target(target), m_handler(std::move(handler)) {
    target->installEventFilter(this);
    // Characters must arrive as key presses for the handler to see them, not
    // as text committed by an input method.
    target->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (auto* box = qobject_cast<QLineEdit*>(target))
        new TypedInput(box, [this](int& keyAscii) { m_handler(keyAscii); });
}

int KeyPressFilter::asciiOf(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return key::Enter;
    case Qt::Key_Escape:
        return key::Escape;
    case Qt::Key_Backspace:
        return key::Backspace;
    default:
        break;
    }
    // Ctrl combinations are commands (copy, paste, select all) and Alt ones
    // accelerators; Ctrl+Alt is AltGr, a character.
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // With Ctrl and Alt both held neither comparison matches, so the character is read below.
    if (held == Qt::ControlModifier || held == Qt::AltModifier)
        return 0;
    const QString text = event.text();
    // A character that needs two UTF-16 units has no single code here and passes without the
    // handler.
    if (text.size() != 1 || !text.at(0).isPrint())
        return 0;
    return text.at(0).unicode();
}

std::unique_ptr<QKeyEvent> KeyPressFilter::replaced(const QKeyEvent& event, int keyAscii) {
    int code = 0;
    QString text;
    switch (keyAscii) {
    case key::Enter:
        code = Qt::Key_Return;
        text = QStringLiteral("\r");
        break;
    case key::Escape:
        code = Qt::Key_Escape;
        text = QString(QChar(27));
        break;
    case key::Backspace:
        code = Qt::Key_Backspace;
        text = QStringLiteral("\b");
        break;
    default: {
        const QChar c(keyAscii);
        text = QString(c);
        // Qt names a character key by its upper-case form.
        code = c.toUpper().unicode();
        break;
    }
    }
    Qt::KeyboardModifiers modifiers = event.modifiers();
    if (QChar(keyAscii).isPrint())
        modifiers &= ~(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Shift has to agree with the new text: "a" replaced by "A" gains it, the reverse loses it,
    // and a digit keeps what was held.
    if (QChar(keyAscii).isUpper())
        modifiers |= Qt::ShiftModifier;
    else if (QChar(keyAscii).isLower())
        modifiers &= ~Qt::ShiftModifier;
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, code, modifiers, text,
                                       event.isAutoRepeat());
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_target || event->type() != QEvent::KeyPress || m_replaying)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int original = asciiOf(*keyEvent);
    if (original == 0)
        return false;
    int code = original;
    m_handler(code);
    if (code == 0)
        return true; // discarded: the widget never sees it
    // An unchanged plain key goes on as it is. An AltGr character is rebuilt even when unchanged,
    // to shed Ctrl and Alt; Ctrl+Backspace is rebuilt too but keeps Ctrl, not being printable.
    if (code == original &&
        !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const std::unique_ptr<QKeyEvent> replacement = replaced(*keyEvent, code);
    m_replaying = true;
    // sendEvent delivers before it returns and passes through this same filter, so the flag must
    // be set around it.
    QCoreApplication::sendEvent(m_target, replacement.get());
    m_replaying = false;
    return true;
}

KeyPressFilter* onKeyPress(QWidget* target, KeyHandler handler) {
    return new KeyPressFilter(target, std::move(handler));
}

} // namespace tovarin::ui
