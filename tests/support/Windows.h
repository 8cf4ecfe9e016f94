#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace tovarin::ui {
class DataGrid;
}

namespace tovarin::test {

// What a window test does with the program's windows as the operator would,
// and reads back from them.

// The texts of the messages recorded by the message-box layer, in order.
QStringList messageTexts();
// The text of the last recorded message, or an empty text.
QString lastMessage();

// Types `text` into the grid's current cell (the first key opens it) and
// commits it with Enter.
void typeIntoCurrentCell(ui::DataGrid* grid, const QString& text);
// Makes the cell of the grid current, then types into it as above.
void typeCell(ui::DataGrid* grid, int row, int column, const QString& text);
// Whether typing into an opened cell replaces its text or goes on after it.
enum class CellText { Replace, Append };
// Makes the cell of the grid current, opens it with F2 and types `text`
// into it; the cell is left open.
void typeIntoOpenedCell(ui::DataGrid* grid, int row, int column, const QString& text,
                        CellText how = CellText::Replace);
// The same, then Enter: the cell is committed and closes.
void editCell(ui::DataGrid* grid, int row, int column, const QString& text,
              CellText how = CellText::Replace);
// The text a cell of the grid shows.
QString cellText(const ui::DataGrid* grid, int row, int column);

// The program's top-level windows that are shown.
QList<QWidget*> visibleWindows();
// How many shown top-level windows have the object name `name`.
int windowsNamed(const QString& name);

// Another window of the program becomes the active one, then `window` again.
void activateFromAnotherWindow(QWidget* window);

} // namespace tovarin::test
