#pragma once

class QComboBox;

namespace tovarin::ui {

// Qt turns the text typed into an editable combo box into a pick of the list
// entry it equals as soon as the box loses the focus or Enter is pressed in
// it: the entry becomes current and the box reports it as activated, so the
// pick handler of setupCombo runs for text that was only typed. After this
// call typed text stays typed text: only picking from the list (mouse, arrow
// keys) chooses an entry. Call it after setupCombo.
void keepTypedText(QComboBox* box);

} // namespace tovarin::ui
