#pragma once

class QWidget;

namespace tovarin::ui {

// Places a top-level window in the middle of the screen it is on.
void centerOnScreen(QWidget* window);

} // namespace tovarin::ui
