#include "Screen.h"

#include "EnterClicksButton.h"
#include "Guard.h"

#include <QEvent>

namespace tovarin::ui {

Screen::Screen(QWidget* parent) : QWidget(parent) {
    setWindowFlag(Qt::Window);
    EnterClicksButton::install();
}

void Screen::showEvent(QShowEvent* event) {
    if (!m_loaded) {
        m_loaded = true;
        guarded(this, [this] { Form_Load(); });
    }
    QWidget::showEvent(event);
}

bool Screen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        guarded(this, [this] { Form_Activate(); });
    return QWidget::event(event);
}

} // namespace tovarin::ui
