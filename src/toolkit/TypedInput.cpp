/*
 * Catches the events that bring whole pieces of text into a line edit and sends each piece through
 * insert(), which runs it past the key handler and puts in what is left. Other key presses pass
 * through untouched. The event filter keeps the events it handles away from the box, which would
 * otherwise insert the raw text as well.
 */
#include "TypedInput.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace tovarin::ui {

TypedInput::TypedInput(QLineEdit* box, KeyHandler handler)
    : QObject(box), m_box(box), m_handler(std::move(handler)) {
    box->installEventFilter(this);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
}

// The handler may change the code it is given. For "a", tab, "b", the tab never reaches it; if it
// sets the 98 of "b" to 0, the result is "a". Characters beyond 0xFFFF arrive as two surrogates,
// which are not printable, and are dropped too.
QString TypedInput::filtered(const KeyHandler& handler, const QString& text) {
    QString result;
    for (const QChar c : text) {
        if (!c.isPrint())
            continue;
        int code = c.unicode();
        if (handler)
            handler(code);
        // Discarded, or turned into Enter, Escape or Backspace: nothing to insert.
        if (code < 32 || code > 0xFFFF)
            continue;
        result += QChar(char16_t(code));
    }
    return result;
}

void TypedInput::insert(const QString& text) {
    if (m_box->isReadOnly())
        return;
    const QString typed = filtered(m_handler, text);
    // An empty result still goes in over a selection, which deletes the selected text.
    if (!typed.isEmpty() || m_box->hasSelectedText())
        m_box->insert(typed);
}

void TypedInput::showMenu(const QPoint& globalPos) {
    QMenu* menu = m_box->createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* action : menu->actions()) {
        // Named in newer Qt; otherwise known by its (translated) text.
        if (action->objectName() != QLatin1String("edit-paste") &&
            action->text().section(QLatin1Char('\t'), 0, 0) != QLineEdit::tr("&Paste"))
            continue;
        // Without this the box's own paste would run too and put the clipboard in unfiltered.
        disconnect(action, &QAction::triggered, m_box, nullptr);
        connect(action, &QAction::triggered, this,
                [this] { insert(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
    }
    menu->popup(globalPos);
}

bool TypedInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_box)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            insert(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
            return true;
        }
        return false;
    case QEvent::ContextMenu:
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData() || !drop->mimeData()->hasText() || m_box->isReadOnly()) {
            // Ignored, yet reported as handled, so the box does not take the drop itself.
            drop->ignore();
            return true;
        }
        // The text goes in where it was let go; with the selection cleared, insert() replaces
        // nothing.
        m_box->setCursorPosition(m_box->cursorPositionAt(drop->position().toPoint()));
        m_box->deselect();
        insert(drop->mimeData()->text());
        // Dropped text is copied, never moved out of where it came from.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        m_box->setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Where the platform has no selection clipboard, the middle button is left to the box.
        if (mouse->button() != Qt::MiddleButton || !clipboard->supportsSelection())
            return false;
        m_box->deselect();
        m_box->setCursorPosition(m_box->cursorPositionAt(mouse->position().toPoint()));
        insert(clipboard->text(QClipboard::Selection));
        return true;
    }
    case QEvent::InputMethod: {
        // Preedit text is never shown; committed text arrives as typed.
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        if (!committed.isEmpty())
            insert(committed);
        return true;
    }
    case QEvent::FocusIn:
    case QEvent::ReadOnlyChange:
    case QEvent::EnabledChange:
    case QEvent::Show:
        // Returning false lets the box still handle the event.
        m_box->setAttribute(Qt::WA_InputMethodEnabled, false);
        return false;
    default:
        return false;
    }
}

} // namespace tovarin::ui
