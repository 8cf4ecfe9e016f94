/*
 * Ends the run by closing the visible top-level windows and then telling the event loop to exit
 * with code 0.
 */
#include "Program.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace tovarin::ui {

namespace {
int ends = 0;
}

void Program::end() {
    ++ends;
    // Closing one window can delete another; a guarded pointer turns null then and is skipped.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows << window;
    for (const QPointer<QWidget>& window : windows)
        if (window && window->isVisible())
            window->close();
    QCoreApplication::exit(0);
}

int Program::endCount() {
    return ends;
}

void Program::resetEndCount() {
    ends = 0;
}

} // namespace tovarin::ui
