#pragma once

#include <QChar>

class QLineEdit;

namespace tovarin::ui {

// Text boxes of the screens: a maximum length, and for passwords a mask that
// shows one "X" for every character typed (the box still holds the letters).
void setMaxLength(QLineEdit* box, int maxLength);
void setPasswordMask(QLineEdit* box, QChar mask = QLatin1Char('X'));

} // namespace tovarin::ui
