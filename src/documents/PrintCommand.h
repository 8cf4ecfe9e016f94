#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class QComboBox;
class QPushButton;
class QWidget;

namespace tovarin::data {
class Recordset;
}
namespace tovarin::printing {
class ReportControl;
}

// What the print windows have in common: their selection formulas, the way a
// print command drives the window's report control, the department digit a
// picked department sets, and the filling of their lists.
namespace tovarin::printwindows {

// The text as a formula string literal: in single quotes, every single quote
// inside it doubled, so a name like D'ARTE stays one value.
QString literal(const QString& text);

// {Mahasiswa.Jurusan}='department'
QString departmentFormula(const QString& department);
// {Mahasiswa.Jurusan}='department' and {matakuliah.kodemk}[1]='digit' and
// {matakuliah.smt}[1]='semester': the students of a department with the
// courses of that department whose semester begins with the chosen text.
QString departmentSemesterFormula(const QString& department, const QString& digit,
                                  const QString& semester);

// Runs `file` (a name beginning with "\", e.g. "\KPU.rpt") of the application
// folder through the report control, in the control's order: the formula
// (only when given; none given keeps the control's earlier one), the file, a
// maximised preview, the data locations, the run.
void printReport(printing::ReportControl* CR, const QString& file,
                 const std::optional<QString>& formula);

// The first digit of the course codes of a department picked from a list;
// none for a department without one or a name that is not a department, so
// the holder keeps what it had.
std::optional<QString> departmentDigit(const QString& department);

// Puts the focus into a list box after a refused command, its text selected
// as when tabbing into it, so that what is typed next replaces it.
void focusBox(QComboBox* box);

// The check of the remedial print commands: a semester other than the
// initial "Semester" and a department digit set by a pick. Otherwise it says
// so and puts the focus into the department box.
bool remedialChoiceMade(QWidget* window, QComboBox* department, const QComboBox* semester,
                        const QString& digit);

// Adds the text of `field` of every row of `rs`, in the order read, to each
// box in turn.
void addRows(data::Recordset& rs, const QString& field, std::initializer_list<QComboBox*> boxes);

// An editable list box of a print window, wide enough for `characters`:
// typed text stays the box's text, `onPick` (may be empty) runs only when an
// entry is picked from the list.
QComboBox* newCombo(QWidget* parent, const QString& name, int characters,
                    std::function<void()> onPick = {});
// Shows `text` in the box with no entry chosen: the initial texts
// "Jurusan", "Kelas" and "Semester", which the commands take as no choice.
void showText(QComboBox* box, const QString& text);

QPushButton* newButton(QWidget* parent, const QString& name, const QString& caption);

// Escape closes the print window (an open list closes first): it holds
// nothing that closing would lose.
void closeOnEscape(QWidget* window);

} // namespace tovarin::printwindows
