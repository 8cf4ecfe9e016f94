#pragma once

namespace tovarin::ui {

// Ending the program: "Keluar", Escape on the main window, Escape or the third
// failed attempt on the login window. Every open window closes at once and the
// event loop ends.
class Program {
public:
    static void end();
    // How often end() was called in this run (tests watch it; the event loop
    // of a test is not the program's).
    static int endCount();
    static void resetEndCount();
};

} // namespace tovarin::ui
