/*
 * Builds the combined entry text and recovers the code by length, not by separator.
 */
#include "CodedEntry.h"

namespace tovarin::ui {

QString codedEntry(const QString& code, const QString& name) {
    return code + QStringLiteral("     ") + name;
}

QString codeOfEntry(const QString& text, int codeLength) {
    return text.left(codeLength);
}

} // namespace tovarin::ui
