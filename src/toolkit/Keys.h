#pragma once

// Key filters the screens compose inside their key handlers (KeyPressFilter.h).
// Each takes the typed character code and replaces or discards it (0).
namespace tovarin::ui::keys {

// Letters become upper case; every other key passes unchanged.
void upperCase(int& keyAscii);
// Only the digits 0 to 9 and Backspace pass; everything else is discarded.
void digitsOnly(int& keyAscii);
// As digitsOnly, and Enter passes too.
void digitsOrEnter(int& keyAscii);

} // namespace tovarin::ui::keys
