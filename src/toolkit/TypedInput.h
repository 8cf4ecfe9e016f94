#pragma once

#include "KeyPressFilter.h"

#include <QObject>
#include <QString>

class QLineEdit;

namespace tovarin::ui {

// Text that reaches a box other than by typing it goes through the box's key
// handler one character at a time, as if typed: pasted (Ctrl+V, Shift+Insert,
// the context menu, the middle mouse button), dropped, or committed by an
// input method. A character the handler discards is dropped, a replaced one
// arrives replaced; line breaks, tabs and other control characters in such
// text are dropped before the handler sees them, so an Enter or Escape inside
// pasted text is never acted on. The box's input method stays off whatever
// later switches it on again (read-only, echo mode, editable).
class TypedInput : public QObject {
public:
    // Belongs to `box` and lives as long as it does.
    TypedInput(QLineEdit* box, KeyHandler handler);

    // `text` as the handler lets it through, control characters dropped.
    static QString filtered(const KeyHandler& handler, const QString& text);

    // Inserts `text` at the cursor of the box as if typed.
    void insert(const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMenu(const QPoint& globalPos);

    QLineEdit* m_box;
    KeyHandler m_handler;
};

} // namespace tovarin::ui
