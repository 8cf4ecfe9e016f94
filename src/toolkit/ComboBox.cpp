#include "ComboBox.h"

#include "TypedInput.h"

#include <QChildEvent>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace tovarin::ui {

namespace {
// Keeps an editable combo box of the screens as setupCombo describes it, also
// when the box is made editable again later (which gives it a new line edit).
//
// The box itself holds the focus and hands typed keys straight to its line
// edit, so the key handler sits on the box; keys sent to the line edit itself
// are seen there, once.
class ComboSetup : public QObject {
public:
    ComboSetup(QComboBox* box, std::function<void()> onPick, KeyHandler onKey)
        : QObject(box), m_box(box), m_onKey(std::move(onKey)) {
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setDuplicatesEnabled(true);
        box->setEditable(true);
        if (onPick)
            connect(box, &QComboBox::activated, this,
                    [onPick = std::move(onPick)](int) { onPick(); });
        box->installEventFilter(this);
        attach();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool onBox = watched == m_box;
        if (!onBox && (watched != m_edit || !m_edit))
            return false;
        switch (event->type()) {
        case QEvent::ChildAdded:
            // A new line edit is still being made when it is added (and the
            // box connects it after that): it is taken up once the box is done.
            if (onBox && static_cast<QChildEvent*>(event)->child()->isWidgetType())
                QMetaObject::invokeMethod(
                    this, [this] { attach(); }, Qt::QueuedConnection);
            return false;
        case QEvent::KeyPress:
            return key(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
        case QEvent::InputMethod:
            // Committed text arrives as typed; the box hands it to its line edit.
            if (onBox && m_typed) {
                const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
                if (!text.isEmpty())
                    m_typed->insert(text);
                return true;
            }
            return false;
        case QEvent::FocusIn:
        case QEvent::EnabledChange:
            if (onBox)
                m_box->setAttribute(Qt::WA_InputMethodEnabled, false);
            return false;
        default:
            return false;
        }
    }

private:
    void attach() {
        QLineEdit* edit = m_box->lineEdit();
        if (!edit || edit == m_edit)
            return;
        m_edit = edit;
        m_box->setCompleter(nullptr);
        m_box->setAttribute(Qt::WA_InputMethodEnabled, false);
        // Enter, or leaving the box, would make it look the typed text up among
        // its entries (or add it) and report a match as picked: typed text
        // never becomes an entry of the list, nor a pick.
        disconnect(edit, &QLineEdit::returnPressed, m_box, nullptr);
        disconnect(edit, &QLineEdit::editingFinished, m_box, nullptr);
        edit->installEventFilter(this);
        m_typed = new TypedInput(edit, [this](int& keyAscii) {
            if (m_onKey)
                m_onKey(keyAscii);
        });
    }

    bool key(QWidget* target, QKeyEvent* event) {
        if (m_replaying)
            return false; // a key delivered from here, or passed on by the line edit
        if (event->matches(QKeySequence::Paste)) {
            if (target == m_box && m_typed)
                m_typed->insert(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
            return target == m_box; // the line edit's own paste filters it
        }
        const int original = KeyPressFilter::asciiOf(*event);
        if (original == 0 || !m_onKey)
            return false;
        int code = original;
        m_onKey(code);
        if (code == 0)
            return true;
        const bool changed =
            code != original ||
            (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!changed && target == m_box)
            return false;
        // Delivered again from here, so that what the line edit passes on to
        // the box is not handled twice.
        m_replaying = true;
        if (changed)
            QCoreApplication::sendEvent(target, KeyPressFilter::replaced(*event, code).get());
        else
            QCoreApplication::sendEvent(target, event);
        m_replaying = false;
        // Dealt with: it goes no further up.
        event->accept();
        return true;
    }

    QComboBox* m_box;
    QPointer<QLineEdit> m_edit;
    QPointer<TypedInput> m_typed;
    KeyHandler m_onKey;
    bool m_replaying = false;
};
} // namespace

void setupCombo(QComboBox* box, std::function<void()> onPick, KeyHandler onKey) {
    new ComboSetup(box, std::move(onPick), std::move(onKey));
}

} // namespace tovarin::ui
