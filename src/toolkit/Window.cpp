/*
 * Centres a window, frame included, on the available area of its screen, and leaves it in place
 * when there is no screen.
 */
#include "Window.h"

#include <QGuiApplication>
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

} // namespace tovarin::ui
