#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The building blocks of the screens: every control a screen finds again (and
// a test finds by name) is made here, named, in one line.
namespace tovarin::ui {

// Gives a newly made widget (or any QObject) its object name and hands it
// back: for what is not one of the controls below (frames, grids, sources).
template <typename T> T* named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// A caption, shown as plain text.
QLabel* newLabel(QWidget* parent, const char* name, const QString& text = QString());
// A caption the program fills, drawn as a sunken box like the text boxes. The
// text is indented, not the contents: a frame is drawn around the contents,
// and margins would push its top and bottom edges out.
QLabel* newFieldLabel(QWidget* parent, const char* name, const QString& text = QString());
// A value the program writes: a sunken panel as tall as a text box, plain text.
QLabel* newValueLabel(QWidget* parent, const char* name);

// A sunken panel that groups controls (`parent` may be none: a page a
// stack takes later).
QFrame* newSunkenPanel(QWidget* parent, const char* name);

QLineEdit* newTextBox(QWidget* parent, const char* name);
// A box for a code of `digits` digits, as wide as they need.
QLineEdit* newCodeBox(QWidget* parent, const char* name, int digits);

QComboBox* newComboBox(QWidget* parent, const char* name);
// An editable list box wide enough for `characters`: typed text stays the
// box's text, `onPick` (may be empty) runs only when an entry is picked from
// the list (setupCombo).
QComboBox* newListBox(QWidget* parent, const char* name, int characters,
                      std::function<void()> onPick = {});

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption);
// A button as wide as its caption and `room` pixels around it.
QPushButton* newRoomyButton(QWidget* parent, const char* name, const QString& caption, int room);
// A command of a window that is not a dialog: Enter on it clicks it
// (EnterClicksButton) but it never becomes the default button; it has room
// around its caption.
QPushButton* newCommandButton(QWidget* parent, const char* name, const QString& caption);

} // namespace tovarin::ui
