/*
 * Turns the choices made in the print windows into report selection formulas, and fills, checks
 * and resets the combo boxes those choices come from. The department formula stands first, while
 * the period and final-only fragments bring their own leading " and " or are empty, so a window
 * can simply join them. The functions keep no state of their own; the lists are read over the
 * shared Module1::Conn.
 */
#include "PrintCommand.h"

#include "data/Department.h"
#include "data/Recordset.h"
#include "grades/GradeLifecycle.h"
#include "shell/core/Module1.h"
#include "toolkit/ComboBox.h"
#include "toolkit/ListEntry.h"
#include "toolkit/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace tovarin::printwindows {

QString literal(const QString& text) {
    QString doubled = text;
    // Doubling comes before the outer quotes are added, or those would be doubled too: D'ARTE
    // becomes 'D''ARTE'.
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString departmentFormula(const QString& department) {
    return QStringLiteral("{Mahasiswa.Jurusan}=") + literal(department);
}

QString departmentSemesterFormula(const QString& department, const QString& digit,
                                  const QString& semester) {
    // The subscript [1] takes a single character of the field, so a digit or semester text longer
    // than one character would match no course.
    return departmentFormula(department) + QStringLiteral(" and {matakuliah.kodemk}[1]=") +
           literal(digit) + QStringLiteral(" and {matakuliah.smt}[1]=") + literal(semester);
}

std::optional<QString> departmentDigit(const QString& department) {
    const auto found = data::departmentByFullName(department);
    if (!found || found->courseDigit.isEmpty())
        return std::nullopt;
    return found->courseDigit;
}

bool remedialChoiceMade(QWidget* window, QComboBox* department, QComboBox* semester,
                        const QString& digit) {
    // An empty digit means that no department pick has set one yet. One message covers both lists
    // here; picked then checks each box by itself.
    if (semester->currentText() == QLatin1String("Semester") || digit.isEmpty()) {
        ui::MessageBox::ok(window, QStringLiteral("Pilih Jurusan dan semesternya..!"));
        focusBox(department);
        return false;
    }
    return picked(window, {{department, "Jurusan"}, {semester, "Semester"}});
}

bool picked(QWidget* window, std::initializer_list<std::pair<QComboBox*, const char*>> boxes) {
    for (const auto& [box, caption] : boxes)
        if (!ui::entryChosen(window, box, QString::fromUtf8(caption)))
            return false;
    return true;
}

void focusBox(QComboBox* box) {
    box->setFocus();
    // lineEdit() is null for a box that cannot be edited; such a box just gets the focus.
    if (QLineEdit* edit = box->lineEdit())
        edit->selectAll();
}

void addRows(data::Recordset& rs, const QString& field, std::initializer_list<QComboBox*> boxes) {
    // Reads on from the current row and leaves rs at its end, so a second call on the same
    // recordset adds nothing.
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString text = rs.Text(field);
        for (QComboBox* box : boxes)
            box->addItem(text);
    }
}

void addDepartments(std::initializer_list<QComboBox*> boxes) {
    data::Recordset rs;
    rs.Open(QStringLiteral("select Distinct Jurusan from Mahasiswa"), *Module1::Conn);
    rs.Requery();
    addRows(rs, QStringLiteral("Jurusan"), boxes);
}

void addPeriods(QComboBox* box, bool all) {
    namespace lifecycle = grades::lifecycle;
    // The empty data is what periodFormula takes as no restriction. As the first entry of an empty
    // box this one also becomes current, and stays so unless a current period is selected below.
    box->addItem(QStringLiteral("Semua periode"), QString());
    // (a server database an earlier version made, not yet upgraded, has none)
    if (!Module1::Conn->TableNames().contains(QStringLiteral("Periode"), Qt::CaseInsensitive))
        return;
    std::vector<lifecycle::Period> periods = lifecycle::periods(*Module1::Conn);
    // lifecycle::periods sorts by ascending code, so the walk goes backwards: 20252 and 20261 are
    // listed as 20261, then 20252.
    for (auto p = periods.rbegin(); p != periods.rend(); ++p) {
        box->addItem(QStringLiteral("%1 (%2)").arg(p->nama, p->kode), p->kode);
        if (p->aktif && !all)
            box->setCurrentIndex(box->count() - 1);
    }
}

QString periodFormula(const QComboBox* box) {
    // With no entry current, currentData is an invalid QVariant whose text is empty, so that case
    // adds no condition either.
    const QString kode = box->currentData().toString();
    return kode.isEmpty() ? QString() : QStringLiteral(" and {Nilai.Periode}=") + literal(kode);
}

QString finalOnlyFormula(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral(" and {StatusNilai.Status}='Final'") : QString();
}

void showText(QComboBox* box, const QString& text) {
    // The index is cleared first because setCurrentIndex(-1) also empties the edit text and would
    // wipe a caption set before it.
    box->setCurrentIndex(-1);
    box->setEditText(text);
    // Typing replaces the initial text rather than adding to it.
    if (QLineEdit* edit = box->lineEdit())
        edit->selectAll();
}

} // namespace tovarin::printwindows
