#pragma once

#include "toolkit/GridColumn.h"
#include "toolkit/WorkingTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

namespace tovarin::ui {
class Adodc;
class DataGrid;
class WorkHold;
} // namespace tovarin::ui

// What the two remedial windows do alike around their grids: a code typed
// into a box, the list of failing totals it brings up, the numbered rows the
// operator fills, their count and the emptying after a save or a cancel.
namespace tovarin::remedial {

// Both grids show this many numbered rows.
inline constexpr int workingRows = 15;

// The working table's data source "Adodc1" and its grid "DataGrid1" with
// `columns`, bound, tall enough for every row, the third column taking the
// width left.
void makeWorkingGrid(QWidget* parent, const QList<ui::GridColumn>& columns, ui::Adodc*& source,
                     ui::DataGrid*& grid);

// Binds `source` to `table` over the grids' own connection and reads it:
// this program's own rows, or, where the table keeps none per program, the
// whole table held by the window as `sharedHold` (ui::openWorkingRows).
ui::WorkingRows openWorkingTable(ui::WorkHold& hold, ui::Adodc& source, const QString& table,
                                 const QString& sharedHold);

// A window whose working rows are its own holds the course it works on as
// `what` and the code ("Nilai her 1101"), beside the courses it holds
// already or instead of them; refused, it says who has the course and
// returns false. A window holding its whole table holds nothing more.
bool holdCourse(ui::WorkHold& hold, ui::WorkingRows rows, const QString& what,
                const QString& kodeMK, bool beside);

// The code box takes digits only, at most `length`; Enter runs `onEnter`.
void codeKeyPress(QLineEdit* box, int length, int& KeyAscii, const std::function<void()>& onEnter);

// After a code was looked up: an unknown code says `unknown`, a known one
// with nothing failing empties the list and says `none`; either way the box
// gets the focus back. Otherwise the list shows `failing`.
void showFailing(QWidget* screen, QLineEdit* box, QListWidget* list, bool found,
                 const QStringList& failing, const QString& unknown, const QString& none);

// Counts the leading rows of `source` whose `field` is filled, from the
// first; rows below a gap are not counted, and the source is left on the
// first row without it. `label` shows the count as it grows and, with
// `showNone`, also when no row is counted. An error stops the count: it is a
// guide for the operator and leaves the label as it stands.
void countLeadingRows(ui::Adodc& source, const QString& field, QLabel* label, bool showNone);

// A save needs the code in `box` and a count in `count`; without them it
// says so and gives `box` the focus.
bool readyToSave(QWidget* screen, QLineEdit* box, QLabel* count);

// The grid back to its empty numbered rows (an engine error is shown over
// `screen`) and `labels` cleared; false when the table could not be emptied.
// After a save, `stored` says what it stored (one sentence): an error of the
// emptying tells it instead of saying that nothing was stored.
bool blank(QWidget* screen, ui::Adodc& source, std::initializer_list<QLabel*> labels,
           const QString& stored = {});

// A working table a save left holding what it saved (emptying it failed, the
// database away) is emptied before the window's next piece of work, so that
// nothing saved is saved again for another student or course. Returns false,
// the error shown over `screen`, while it cannot be; `leftOver` says whether
// it still holds them.
bool emptyLeftOver(QWidget* screen, ui::Adodc& source, bool& leftOver);

} // namespace tovarin::remedial
