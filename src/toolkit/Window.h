#pragma once

#include <initializer_list>

class QWidget;

namespace tovarin::ui {

// Places a top-level window in the middle of the screen it is on.
void centerOnScreen(QWidget* window);

// Tab goes from each of `controls` to the next, first to last.
void orderTabs(std::initializer_list<QWidget*> controls);

// Escape closes the window, as its "Tutup" does, wherever the focus is in it
// (a box whose key handler takes no Escape included), unless something takes
// the key first: an open list (a window of its own) closes, an open cell of a
// grid keeps it, and a message or progress box over the window has it.
void closeOnEscape(QWidget* window);

} // namespace tovarin::ui
