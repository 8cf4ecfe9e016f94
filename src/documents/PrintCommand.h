#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QWidget;

namespace tovarin::data {
class Recordset;
}

// What the print windows have in common: their selection formulas, the
// department digit a picked department sets, and the filling of their lists.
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

// The first digit of the course codes of a department picked from a list;
// none for a department without one or a name that is not a department, so
// the holder keeps what it had.
std::optional<QString> departmentDigit(const QString& department);

// Puts the focus into a list box after a refused command, its text selected
// as when tabbing into it, so that what is typed next replaces it.
void focusBox(QComboBox* box);

// The check of the remedial print commands: a semester other than the
// initial "Semester" and a department digit set by a pick, otherwise it says
// so and puts the focus into the department box; then the department and the
// semester as picked from their lists (ui::entryChosen).
bool remedialChoiceMade(QWidget* window, QComboBox* department, QComboBox* semester,
                        const QString& digit);

// Each box holds the entry picked from its list (ui::entryChosen, the first
// that does not is named): a text typed over a pick selects nothing, and a
// department's digit belongs to the department picked.
bool picked(QWidget* window, std::initializer_list<std::pair<QComboBox*, const char*>> boxes);

// The students' departments (read from Mahasiswa on the shared connection,
// which must be open), in the order read, added to each box in turn.
void addDepartments(std::initializer_list<QComboBox*> boxes);

// Adds the text of `field` of every row of `rs`, in the order read, to each
// box in turn.
void addRows(data::Recordset& rs, const QString& field, std::initializer_list<QComboBox*> boxes);

// The academic periods (read on the shared connection, which must be open)
// in a box of their own: "Semua periode", then each period, newest first,
// as "2026/2027 Ganjil (20261)". Shown: the current period, or with
// `all` (or in a database without periods) "Semua periode".
void addPeriods(QComboBox* box, bool all);
// " and {Nilai.Periode}='20261'" for the period shown in the box; nothing
// for "Semua periode".
QString periodFormula(const QComboBox* box);
// " and {StatusNilai.Status}='Final'" where the box asks for the final
// grades only; nothing where the grades not yet final are printed marked.
QString finalOnlyFormula(const QCheckBox* box);

// Shows `text` in the box with no entry chosen: the initial texts
// "Jurusan", "Kelas" and "Semester", which the commands take as no choice.
void showText(QComboBox* box, const QString& text);

} // namespace tovarin::printwindows
