#include "Fixture.h"

#include "data/Connection.h"
#include "data/Recordset.h"
#include "grades/GradeRule.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"

#include <QtTest>

namespace remedialtest {

void addStudent(const tovarin::test::TestFolder& folder, const QString& nim, const QString& name,
                const QString& kelas, const QString& jurusan) {
    folder.exec("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas) values (?, ?, ?, ?)",
                {nim, name, jurusan, kelas});
}

void addCourse(const tovarin::test::TestFolder& folder, const QString& code, const QString& name,
               int sks) {
    folder.exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, ?, ?)",
                {code, name, sks, code.mid(1, 1)});
}

void addGrade(const tovarin::test::TestFolder& folder, const QString& nim, const QString& code,
              double total) {
    const QString grade = tovarin::grades::gradeForTotal(total);
    folder.exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Total, Grade, Ket) "
                "values ('MI1A', ?, ?, 'X', ?, ?, ?)",
                {code, nim, total, grade, tovarin::grades::remarkForGrade(grade)});
}

QVariant scalar(const tovarin::test::TestFolder& folder, const QString& query,
                const QVariantList& params) {
    tovarin::data::Connection c;
    c.Open(folder.connectionString());
    tovarin::data::Recordset rs;
    rs.Open(query, c, params);
    return rs.Eof() ? QVariant() : rs.Value(0);
}

void typeCell(tovarin::ui::DataGrid* grid, int row, int column, const QString& text) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, text[0].toLatin1());
    QVERIFY(grid->isEditing());
    QTest::keyClicks(grid->focusWidget(), text.mid(1));
    QTest::keyClick(grid->focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!grid->isEditing());
}

QString cell(tovarin::ui::DataGrid* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

} // namespace remedialtest
