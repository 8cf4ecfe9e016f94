#pragma once

namespace tovarin::ui {

// How the windows show a wait for another program's lock (data/Waiting.h),
// set up once on the application (later calls do nothing). Once a statement
// of the window's thread has waited about a second, the cursor turns busy and
// a small note over the active window says what is waited for
// ("Menunggu program lain selesai memakai database ..."; object name
// "LblMenunggu"). While it waits the windows keep being painted, but no
// timer runs (timers fire after the wait), what the clerk types or clicks
// is dropped, and a window the clerk closes stays open. Cursor and note go
// when the wait ends, however it ends. Waits of other threads show nothing.
void installWaitNotice();

} // namespace tovarin::ui
