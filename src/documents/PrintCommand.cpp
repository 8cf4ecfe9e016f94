#include "PrintCommand.h"

#include "data/Department.h"
#include "data/Recordset.h"
#include "shell/core/Module1.h"
#include "toolkit/ComboBox.h"
#include "toolkit/ListEntry.h"
#include "toolkit/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>

namespace tovarin::printwindows {

QString literal(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString departmentFormula(const QString& department) {
    return QStringLiteral("{Mahasiswa.Jurusan}=") + literal(department);
}

QString departmentSemesterFormula(const QString& department, const QString& digit,
                                  const QString& semester) {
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
    if (QLineEdit* edit = box->lineEdit())
        edit->selectAll();
}

void addRows(data::Recordset& rs, const QString& field, std::initializer_list<QComboBox*> boxes) {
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

void showText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(-1);
    box->setEditText(text);
    // Typing replaces the initial text rather than adding to it.
    if (QLineEdit* edit = box->lineEdit())
        edit->selectAll();
}

} // namespace tovarin::printwindows
