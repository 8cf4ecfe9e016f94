#include "Keyboard.h"

#include "EnterClicksButton.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace tovarin::ui {

namespace {
bool takesText(const QObject* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

// A printable key held with Alt and without Ctrl.
bool isAltCharacter(const QKeyEvent& event) {
    if ((event.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::AltModifier)
        return false;
    const QString text = event.text();
    return text.size() == 1 && text.at(0).isPrint();
}

class KeyboardRules : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            // An accelerator has had its turn already (a shortcut is looked
            // for before the key is delivered): what is left would type.
            return takesText(watched) && isAltCharacter(*static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason &&
                watched->isWidgetType()) {
                // The style draws the focus of buttons and boxes only in a
                // window whose focus was last moved from the keyboard.
                auto* widget = static_cast<QWidget*>(watched);
                widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
                widget->update();
            }
            return false;
        default:
            return false;
        }
    }
};
} // namespace

void installKeyboard() {
    static KeyboardRules* rules = nullptr;
    if (rules || !QCoreApplication::instance())
        return;
    rules = new KeyboardRules(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(rules);
    EnterClicksButton::install();
}

} // namespace tovarin::ui
