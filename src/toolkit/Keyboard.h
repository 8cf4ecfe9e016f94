#pragma once

namespace tovarin::ui {

// How the keyboard works in every window of the program, set up once on the
// application (later calls do nothing):
// - Enter clicks a focused button (EnterClicksButton.h);
// - a letter or other printable key held with Alt alone types nothing into a
//   box, a combo box or a grid: Alt reaches the windows' accelerators, and
//   where a caption has none (plain "Simpan") Alt+S must not put an "S" into
//   a name. Ctrl+Alt, how AltGr arrives on some keyboards, still types its
//   character, as AltGr itself does;
// - a focus move made by the program (Enter on to the next box or button, a
//   refusal back to its box) shows the focus as a move by Tab does.
void installKeyboard();

} // namespace tovarin::ui
