#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace tovarin::ui {
class DataGrid;
}

// The clerk's hands: what a clerk does with a window, by real key presses and
// clicks, each with a bounded wait instead of a test's verdict (a step that
// does not come about returns false and the clerk goes on).
namespace drive {

// Lets the window's event loop run for `ms`.
void pause(int ms);
// Shows `w` (deleted when closed) and waits until it is active.
bool show(QWidget* w);
// Waits up to `ms` for `w` to have the focus.
bool focus(QWidget* w, int ms = 2000);
// Picks the entry `index` of a box with the arrow key, as a clerk does.
bool pick(QComboBox* box, int index);
// The index of the first entry that starts with `prefix`, or -1.
int entryStartingWith(const QComboBox* box, const QString& prefix);
// Types `text` into the widget with the focus, one character at a time; a
// carriage return is the Enter key.
void type(const QString& text);
// Makes the cell current, types `text` into it and presses Enter.
bool typeCell(tovarin::ui::DataGrid* grid, int row, int column, const QString& text);
QString cell(const tovarin::ui::DataGrid* grid, int row, int column);
void click(QWidget* button);

// The messages recorded since the last call, in order.
QStringList newMessages();

} // namespace drive
