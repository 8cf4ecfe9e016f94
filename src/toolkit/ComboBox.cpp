#include "ComboBox.h"

#include <QComboBox>

namespace tovarin::ui {

void setupCombo(QComboBox* box, std::function<void()> onPick, KeyHandler onKey) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setDuplicatesEnabled(true);
    if (onPick)
        QObject::connect(box, &QComboBox::activated, box, [onPick](int) { onPick(); });
    // The box keeps the keyboard focus and hands typed keys to its line edit
    // itself, past the line edit's event filters: the handler sits on the box.
    if (onKey)
        onKeyPress(box, std::move(onKey));
}

} // namespace tovarin::ui
