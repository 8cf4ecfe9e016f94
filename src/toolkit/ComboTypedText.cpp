#include "ComboTypedText.h"

#include <QComboBox>
#include <QLineEdit>

namespace tovarin::ui {

void keepTypedText(QComboBox* box) {
    // The match is made by the box's own handler of the line edit's
    // editingFinished; nothing else of the box listens to that signal.
    if (QLineEdit* edit = box->lineEdit())
        QObject::disconnect(edit, &QLineEdit::editingFinished, box, nullptr);
}

} // namespace tovarin::ui
