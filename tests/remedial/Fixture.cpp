/*
 * Puts rows for the remedial tests straight into the tables, and on a PostgreSQL server can make a
 * chosen statement end its own session. The row helpers run inserts with bound values through the
 * test folder. The trigger helpers work as a pair, cutLinkOn() and then keepLinkOn(), each over
 * its own connection opened on the folder's owner path.
 */
#include "Fixture.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "grades/GradeRule.h"

namespace remedialtest {

void addStudent(const tovarin::test::TestFolder& folder, const QString& nim, const QString& name,
                const QString& kelas, const QString& jurusan) {
    folder.exec("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas) values (?, ?, ?, ?)",
                {nim, name, jurusan, kelas});
}

void addCourse(const tovarin::test::TestFolder& folder, const QString& code, const QString& name,
               int sks) {
    // SMT is the second character of the code: 1101 gives 1.
    folder.exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, ?, ?)",
                {code, name, sks, code.mid(1, 1)});
}

void addGrade(const tovarin::test::TestFolder& folder, const QString& nim, const QString& code,
              double total) {
    // Grade and Ket follow from the total by the program's own rules, but Kelas and NamaMhs are
    // fixed fillers that need not match the student's row in Mahasiswa.
    const QString grade = tovarin::grades::gradeForTotal(total);
    folder.exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Total, Grade, Ket) "
                "values ('MI1A', ?, ?, 'X', ?, ?, ?)",
                {code, nim, total, grade, tovarin::grades::remarkForGrade(grade)});
}

namespace {
void asOwner(const tovarin::test::TestFolder& folder, const QString& script) {
    tovarin::data::Connection c;
    c.Open(tovarin::data::connectionStringFor(folder.ownerPath()));
    c.handle()->runScript(script);
}
} // namespace

void cutLinkOn(const tovarin::test::TestFolder& folder, const QString& table,
               const QString& event) {
    // The trigger runs inside the session that fires it, so pg_backend_pid() names that very
    // session. As a row trigger it does nothing when the statement touches no row.
    asOwner(folder,
            QStringLiteral("create function tv_test_cut_link() returns trigger language "
                           "plpgsql as $$begin perform pg_terminate_backend(pg_backend_pid()); "
                           "return null; end$$; create trigger tv_test_cut_link before %1 "
                           "on %2 for each row execute function tv_test_cut_link()")
                .arg(event, table));
}

void keepLinkOn(const tovarin::test::TestFolder& folder, const QString& table) {
    asOwner(folder, QStringLiteral("drop trigger tv_test_cut_link on %1").arg(table));
}

} // namespace remedialtest
