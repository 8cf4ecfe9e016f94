#pragma once

#include <QObject>

class QAction;
class QMainWindow;
class QMenuBar;

namespace tovarin::ui {

// The menu bar of a main window, from the keyboard: F10, or Alt pressed and
// released alone, opens the first entry that can be used (a menu opens with
// its first item chosen; a command on the bar itself is marked). Up and Down
// choose within a menu, Left and Right go to the neighbouring entries, Enter
// runs the chosen item or command, Escape closes the menu again (and a
// second Escape reaches the window). Captions need no accelerator letters.
class MenuBarKeys : public QObject {
public:
    // Drives the window's menu bar; the object lives as long as the window.
    static void install(QMainWindow* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuBarKeys(QMainWindow* window, QMenuBar* bar);

    QList<QAction*> entries() const; // visible, enabled, in display order
    void open();
    void move(int step);
    void choose(QAction* entry);
    void leave();
    // A key of the window while a command of the bar is marked.
    bool commandKey(int key);

    QMainWindow* m_window;
    QMenuBar* m_bar;
    bool m_altAlone = false;
    QAction* m_command = nullptr; // the command of the bar marked from the keyboard
};

} // namespace tovarin::ui
