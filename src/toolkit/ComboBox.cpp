#include "ComboBox.h"

#include <QComboBox>
#include <QLineEdit>

namespace tovarin::ui {

void setupCombo(QComboBox* box, std::function<void()> onPick, KeyHandler onKey) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setDuplicatesEnabled(true);
    if (onPick)
        QObject::connect(box, &QComboBox::activated, box, [onPick](int) { onPick(); });
    if (onKey) {
        // Characters are typed into the box's line edit; the handler sits on it
        // so that it sees them before the box reacts to Enter.
        QWidget* target = box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box;
        onKeyPress(target, std::move(onKey));
    }
}

} // namespace tovarin::ui
