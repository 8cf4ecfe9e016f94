/*
 * Each function rewrites the typed code in place; a discarded key, 0, stays 0 in all of them, so
 * they can be called in turn.
 */
#include "Keys.h"

#include "KeyPressFilter.h"

#include <QChar>

namespace tovarin::ui::keys {

void upperCase(int& keyAscii) {
    if (keyAscii > 0 && keyAscii <= 0xFFFF)
        keyAscii = QChar(char16_t(keyAscii)).toUpper().unicode();
}

void digitsOnly(int& keyAscii) {
    if (!((keyAscii >= '0' && keyAscii <= '9') || keyAscii == key::Backspace))
        keyAscii = 0;
}

void digitsOrEnter(int& keyAscii) {
    if (keyAscii != key::Enter)
        digitsOnly(keyAscii);
}

} // namespace tovarin::ui::keys
