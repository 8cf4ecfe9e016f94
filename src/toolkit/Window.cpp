#include "Window.h"

#include "Adodc.h"
#include "DataGrid.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace tovarin::ui {

void centerOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void orderTabs(std::initializer_list<QWidget*> controls) {
    for (auto w = controls.begin(); controls.size() > 1 && w + 1 != controls.end(); ++w)
        QWidget::setTabOrder(*w, *(w + 1));
}

namespace {
const char* const closesOnEscape = "tovarinClosesOnEscape";

// Sees an Escape before the control that has the focus (and its key
// handler) does. One filter serves the whole application.
class EscapeCloses : public QObject {
public:
    static void install() {
        static EscapeCloses* filter = nullptr;
        if (filter || !QCoreApplication::instance())
            return;
        filter = new EscapeCloses(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* target = static_cast<QWidget*>(watched);
        QWidget* window = target->window();
        if (!window->property(closesOnEscape).toBool())
            return false;
        // The key goes up from the control with the focus: an open cell of a
        // grid keeps it however far it goes.
        QWidget* focus = QApplication::focusWidget();
        for (QWidget* w = focus ? focus : target; w && w != window; w = w->parentWidget())
            if (auto* grid = qobject_cast<DataGrid*>(w); grid && grid->isEditing())
                return false;
        window->close();
        return true;
    }

private:
    using QObject::QObject;
};
} // namespace

void closeOnEscape(QWidget* window) {
    window->setProperty(closesOnEscape, true);
    EscapeCloses::install();
}

} // namespace tovarin::ui
