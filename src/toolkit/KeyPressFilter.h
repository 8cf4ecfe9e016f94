#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

namespace tovarin::ui {

// Character codes as the key handlers of the screens see them.
namespace key {
constexpr int Backspace = 8;
constexpr int Enter = 13;
constexpr int Escape = 27;
} // namespace key

// A screen's key handler: it sees the code of the typed character and may
// replace it (the box then receives the new character) or set it to 0 (the key
// is discarded and never reaches the box).
using KeyHandler = std::function<void(int& keyAscii)>;

// Runs a key handler for every character key typed into one widget, before the
// widget sees it: printable characters, Backspace, Enter and Escape. A printable
// key held with Ctrl+Alt (how AltGr arrives on some keyboards) is the
// character, and reaches the widget as that character alone; with Alt alone it
// is no character (Keyboard.h keeps it out of every box). Other keys (arrows,
// Tab, Delete, function keys, Ctrl combinations) pass untouched.
// In a text box, pasted, dropped and input-method text goes through the
// handler too (TypedInput.h).
class KeyPressFilter : public QObject {
public:
    // The filter belongs to `target` and lives as long as it does.
    KeyPressFilter(QWidget* target, KeyHandler handler);

    // The character code of a key press, or 0 for a key without one.
    static int asciiOf(const QKeyEvent& event);
    // A key press carrying `keyAscii` instead of the original character (a
    // printable one without Ctrl, Alt or Meta).
    static std::unique_ptr<QKeyEvent> replaced(const QKeyEvent& event, int keyAscii);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
    KeyHandler m_handler;
    bool m_replaying = false;
};

// Installs `handler` on `target`. A widget has one handler; a screen composes
// the filters of Keys.h inside it.
KeyPressFilter* onKeyPress(QWidget* target, KeyHandler handler);

} // namespace tovarin::ui
