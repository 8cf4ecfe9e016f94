#include "ComboBox.h"

#include <QChildEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace tovarin::ui {

namespace {
// Keeps an editable combo box of the screens as setupCombo describes it, also
// when the box is made editable again later (which gives it a new line edit).
class ComboSetup : public QObject {
public:
    ComboSetup(QComboBox* box, std::function<void()> onPick, KeyHandler onKey)
        : QObject(box), m_box(box), m_onKey(std::move(onKey)) {
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setDuplicatesEnabled(true);
        box->setEditable(true);
        if (onPick)
            connect(box, &QComboBox::activated, this, [onPick = std::move(onPick)](int) { onPick(); });
        box->installEventFilter(this);
        attach();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && event->type() == QEvent::ChildAdded &&
            qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
            // The box connects a new line edit after adding it.
            QMetaObject::invokeMethod(this, [this] { attach(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void attach() {
        QLineEdit* edit = m_box->lineEdit();
        if (!edit || edit == m_edit)
            return;
        m_edit = edit;
        m_box->setCompleter(nullptr);
        // Enter, or leaving the box, would make it look the typed text up among
        // its entries (or add it) and report a match as picked: typed text
        // never becomes an entry of the list, nor a pick.
        disconnect(edit, &QLineEdit::returnPressed, m_box, nullptr);
        disconnect(edit, &QLineEdit::editingFinished, m_box, nullptr);
        if (m_onKey)
            onKeyPress(edit, [this](int& keyAscii) { m_onKey(keyAscii); });
    }

    QComboBox* m_box;
    QPointer<QLineEdit> m_edit;
    KeyHandler m_onKey;
};
} // namespace

void setupCombo(QComboBox* box, std::function<void()> onPick, KeyHandler onKey) {
    new ComboSetup(box, std::move(onPick), std::move(onKey));
}

} // namespace tovarin::ui
