#pragma once

#include <QString>

namespace tovarin::ui {

// A combo box entry that offers a coded record: the code, five blanks and the
// name ("D001     ANDI"). The code is read back from the first characters of
// the box's text.
QString codedEntry(const QString& code, const QString& name);
QString codeOfEntry(const QString& text, int codeLength);

} // namespace tovarin::ui
