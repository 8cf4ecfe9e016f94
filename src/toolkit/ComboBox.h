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
// replace or discard it as any key handler; pasted and input-method text goes
// through it as typed characters (TypedInput.h). Either may be empty. The box
// stays so when it is made editable again. Call it before the window sets its
// tab order: making the box editable gives it a new line edit, which would
// otherwise take the box's place when Shift+Tab walks the order back.
void setupCombo(QComboBox* box, std::function<void()> onPick, KeyHandler onKey);

} // namespace tovarin::ui
