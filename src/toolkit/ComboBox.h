#pragma once

#include "KeyPressFilter.h"

#include <functional>

class QComboBox;

namespace tovarin::ui {

// An editable combo box of the screens (department, lecturer, course, class,
// semester boxes). Typed text stays the box's text and never becomes an entry
// of the list; there is no completion. `onPick` runs only when the operator
// picks an entry of the list (with the mouse, or the arrow keys); `onKey`
// sees every character typed into the box, Enter and Escape included, and may
// replace or discard it as any key handler. Either may be empty.
void setupCombo(QComboBox* box, std::function<void()> onPick, KeyHandler onKey);

} // namespace tovarin::ui
