/*
 * Tests how one class's marks in one course go from draft to submitted to final, and how the
 * database guards them afterwards. A test builds its own database in a TestFolder, fills it by
 * plain SQL with fillClass, then calls submit, validate, reopen or correct on the owner's
 * connection. makeFinal is the short way to a final class, and plainSql plays a client that goes
 * around the program. The order of calls matters: marks must be complete before submit, and submit
 * must come before validate. The tests run on a local file or a server; checks of a clerk's rights
 * need the server's roles.
 */
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/Recordset.h"
#include "grades/GradeLifecycle.h"
#include "remedial/RemedialSave.h"
#include "support/Rows.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sqlite3.h>

using namespace tovarin;
using namespace tovarin::grades::lifecycle;
using tovarin::test::rows;
using tovarin::test::scalar;
using tovarin::test::TestFolder;

namespace {

// A class of two students with their marks of one course in the current
// period, the second student's without a UAS.
void fillClass(const TestFolder& f) {
    // (the period the database began with is that of the day it was made)
    f.exec("update Periode set Kode = '20261', Nama = '2026/2027 Ganjil' where Aktif = 1");
    f.exec("insert into Dosen (KodeDsn, NamaDsn) values ('D01', 'ANDI WIJAYA')");
    f.exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1101', 'ALGORITMA', 3, "
           "'1')");
    // Ties the lecturer to the course and class; statesFollowTheRules expects the name on the line
    // classesOf returns.
    f.exec("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values ('D01', '1101', 'MI1A')");
    for (const char* student : {"('2601001', 'ANI', 'MI1A')", "('2601002', 'BUDI', 'MI1A')"})
        f.exec(QStringLiteral("insert into Mahasiswa (NIM, NamaMhs, Kelas) values %1")
                   .arg(QLatin1String(student)));
    // No Periode is given: the database fills in the current one, so the period has to be set
    // before this insert. ANI's total follows weights of 10, 20, 30 and 40 percent: 8 + 14 + 18 +
    // 20 = 60, a C. BUDI's null UAS is the gap that submit and validate must name.
    f.exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, Grade, "
           "Ket) values ('MI1A', '1101', '2601001', 'ANI', 80, 70, 60, 50, 60, 'C', 'CUKUP'), "
           "('MI1A', '1101', '2601002', 'BUDI', 40, 30, 20, null, 14, 'E', 'GAGAL')");
}

// The owner's connection (on a server the owner is the first registrar).
void openOwner(data::Connection& c, const TestFolder& f) {
    c.OpenAsOwner(data::connectionStringFor(f.ownerPath()));
}

// Must equal the code fillClass gives the active period, because the lifecycle calls find a class
// by period, course and class.
const QString periode = QStringLiteral("20261");

// The class made final: BUDI's UAS given, submitted, validated.
void makeFinal(const TestFolder& f, data::Connection& owner) {
    // Has to run while the class is still open, as the lock refuses a plain update after validate.
    // remedialSaveOnFinalClass starts from the total of 30 set here.
    f.exec("update Nilai set UAS = 40, Total = 30, Grade = 'E', Ket = 'GAGAL' where NIM = "
           "'2601002'");
    submit(owner, periode, "1101", "MI1A", "SITI");
    validate(owner, periode, "1101", "MI1A", "RINA");
}

// Runs `sql` past the program: on the file through a plain sqlite
// connection, on a server by psql as a clerk's login role made here. The
// engine's error, or empty when it was done.
QString plainSql(const TestFolder& f, const QString& sql) {
    if (!TestFolder::onServer()) {
        sqlite3* db = nullptr;
        // A separate connection that shares nothing with the program's classes, so a refusal can
        // come only from what is stored in the database itself.
        sqlite3_open(f.databasePath().toUtf8().constData(), &db);
        char* error = nullptr;
        QString result;
        // Callers read an empty result as success, so a failure without a message still has to
        // return some text.
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            result = QString::fromUtf8(error ? error : "error");
        // The message was copied into result before this. After a successful run the pointer is
        // still null, which sqlite3_free accepts.
        sqlite3_free(error);
        sqlite3_close(db);
        return result;
    }
    const auto [host, dbname] = f.server();
    // Gives an empty string on exit code 0, otherwise what psql wrote to standard error. The
    // options skip the user's psqlrc and stop at the first error. Statements passed together in
    // one -c string run as one transaction, which the permission row of
    // clerkCannotValidateOrCorrect depends on.
    const auto psql = [&](const QString& user, const QString& statement) {
        QProcess p;
        p.start(QStringLiteral("psql"), {"-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", host,
                                         "-U", user, "-d", dbname, "-c", statement});
        p.waitForFinished(30000);
        return p.exitCode() == 0 ? QString()
                                 : QString::fromUtf8(p.readAllStandardError()).trimmed();
    };
    // Roles belong to the whole server, not to one database, so this one may remain from an
    // earlier test and is created just when absent. The tested statement must not run as postgres
    // itself, since a superuser passes the permission checks a clerk would fail.
    psql(QStringLiteral("postgres"), QStringLiteral("do $$begin if not exists (select from "
                                                    "pg_roles where rolname = 'tu_lifecycle') "
                                                    "then create role tu_lifecycle login in "
                                                    "role tovarin_program; end if; end$$"));
    return psql(QStringLiteral("tu_lifecycle"), sql);
}

} // namespace

// Each test that needs a database makes its own, so what outlives a test is the operator's name in
// data::history, which init sets again.
class TestGradeLifecycle : public QObject {
    Q_OBJECT

private slots:
    // Qt calls this before every test function and data row. Without it the name RINA set by
    // correctionIsRecorded would carry over into whatever runs next.
    void init() { data::history::setOperator(QStringLiteral("SITI")); }

    // A grade stored by any client records the current period.
    void everyGradeRecordsTheCurrentPeriod() {
        TestFolder f;
        fillClass(f);
        // Neither remedial insert names a period, just like the marks in fillClass, so the values
        // compared below come from the database.
        f.exec("insert into PesertaHer (Nim, KodeMK) values ('2601002', '1101')");
        f.exec("insert into NilaiHer (KodeMK, NIM, Nilai) values ('1101', '2601002', 70)");
        QCOMPARE(rows(f, "select distinct Periode from Nilai"), QStringList{periode});
        QCOMPARE(rows(f, "select Periode from PesertaHer"), QStringList{periode});
        QCOMPARE(rows(f, "select Periode from NilaiHer"), QStringList{periode});
        data::Connection c;
        c.Open(f.connectionString());
        QCOMPARE(periodCaption(c), QString("2026/2027 Ganjil (20261)"));
        // The history was written by the database during plain inserts. An empty history would
        // fail here too, since the query would return no row instead of one.
        QCOMPARE(rows(f, "select distinct Periode from RiwayatNilai"), QStringList{periode});
    }

    // Submitting and validating name the students whose marks are missing;
    // the states go Draf, Diajukan, Final, and back with a reason.
    void statesFollowTheRules() {
        TestFolder f;
        fillClass(f);
        data::Connection owner;
        openOwner(owner, f);
        // Nothing has been submitted yet, and a class without any recorded state counts as a
        // draft.
        QCOMPARE(stateOf(owner, periode, "1101", "MI1A").state, State::Draf);
        // Both calls meet a draft with a missing mark. validate could also object that the class
        // was never submitted, but it must report the missing mark here.
        for (const auto& act : std::vector<std::function<void()>>{
                 [&] { submit(owner, periode, "1101", "MI1A", "SITI"); },
                 [&] { validate(owner, periode, "1101", "MI1A", "RINA"); }}) {
            try {
                act();
                QFAIL("not refused");
            } catch (const data::DbError& e) {
                // The heading is followed directly by BUDI, which shows that ANI, whose marks are
                // complete, is not listed.
                QVERIFY2(e.message().endsWith("Nilai yang belum diisi:\r2601002 BUDI"),
                         qPrintable(e.message()));
            }
        }
        f.exec("update Nilai set UAS = 40 where NIM = '2601002'");
        // The marks are complete now, so this refusal is about the state: a draft cannot skip
        // submission.
        QVERIFY_THROWS_EXCEPTION(data::DbError, validate(owner, periode, "1101", "MI1A", "RINA"));
        submit(owner, periode, "1101", "MI1A", "SITI");
        QCOMPARE(stateOf(owner, periode, "1101", "MI1A").state, State::Diajukan);
        validate(owner, periode, "1101", "MI1A", "RINA");
        const ClassState s = stateOf(owner, periode, "1101", "MI1A");
        QCOMPARE(s.state, State::Final);
        QCOMPARE(s.disahkanOleh, QString("RINA"));
        // Two students of one course and class make one line; kosong is 0 because BUDI's UAS was
        // filled in above.
        const std::vector<ClassLine> lines = classesOf(owner, periode);
        QCOMPARE(int(lines.size()), 1);
        QCOMPARE(lines[0].dosen, QString("ANDI WIJAYA"));
        QCOMPARE(lines[0].mahasiswa, 2);
        QCOMPARE(lines[0].kosong, 0);
        // A reason made of blanks counts as no reason, and the class stays final for the valid
        // call that follows.
        QVERIFY_THROWS_EXCEPTION(data::DbError,
                                 reopen(owner, periode, "1101", "MI1A", "RINA", "  "));
        reopen(owner, periode, "1101", "MI1A", "RINA", "salah UAS");
        QCOMPARE(stateOf(owner, periode, "1101", "MI1A").state, State::Draf);
        // The stored reason has the name of whoever reopened the class added after it in brackets,
        // so the check covers just the start.
        QVERIFY(stateOf(owner, periode, "1101", "MI1A").alasanBuka.startsWith("salah UAS (RINA"));
    }

    // A whole period validated at once: what is submitted with every mark
    // becomes final, a class with a mark missing stays submitted, a draft a
    // draft.
    void periodValidatedAtOnce() {
        TestFolder f;
        fillClass(f);
        f.exec("update Nilai set UAS = 40 where NIM = '2601002'");
        f.exec("insert into Mahasiswa (NIM, NamaMhs, Kelas) values ('2601003', 'CICI', 'MI1B')");
        // Adds a second class in 1101 and a second course for MI1A, each with every mark given.
        // The 1102 rows are never submitted, so complete marks alone must not make them final.
        f.exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS) values "
               "('MI1B', '1101', '2601003', 'CICI', 80, 80, 80, 80), ('MI1A', '1102', "
               "'2601001', 'ANI', 80, 80, 80, 80), ('MI1A', '1102', '2601002', 'BUDI', 80, 80, "
               "80, 80)");
        data::Connection owner;
        openOwner(owner, f);
        submit(owner, periode, "1101", "MI1A", "SITI");
        submit(owner, periode, "1101", "MI1B", "SITI");
        // (a mark taken away after the submission)
        f.exec("update Nilai set Tugas = null where NIM = '2601003'");
        // The result counts the classes made final: 1101 for MI1A. MI1B, now without its Tugas
        // mark, is passed over without an error, unlike a direct validate, which throws.
        QCOMPARE(validatePeriod(owner, periode, "RINA"), 1);
        QCOMPARE(rows(f, "select KodeMK, Kelas, Status, DisahkanOleh from StatusNilai order by "
                         "KodeMK, Kelas"),
                 (QStringList{"1101|MI1A|Final|RINA", "1101|MI1B|Diajukan|"}));
        // The listing above has no row for 1102 in StatusNilai, so its draft state is read from
        // the absence of a row.
        QCOMPARE(stateOf(owner, periode, "1102", "MI1A").state, State::Draf);
        if (TestFolder::onServer()) {
            data::Connection clerk;
            clerk.Open(f.connectionString());
            // The same call that worked for the owner is refused on the clerk's connection, so the
            // right depends on the login and not on the name passed in.
            QVERIFY_THROWS_EXCEPTION(data::DbError, validatePeriod(clerk, periode, "SITI"));
        }
    }

    // The database itself refuses any change of a final class's grades, to
    // a client that goes around the program.
    void lockRefusesPlainSql_data() {
        // Every statement here must also succeed on an open class, because lockRefusesPlainSql
        // runs it again after reopening.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("setup"); // run before the class is made final
        QTest::newRow("a mark") << "update Nilai set UAS = 100 where NIM = '2601001'"
                                << "";
        QTest::newRow("the grade alone") << "update Nilai set Grade = 'A' where NIM = '2601001'"
                                         << "";
        // The row leaves a final class for an open one, so the lock has to look at the class the
        // row had before the update.
        QTest::newRow("moved to another class")
            << "update Nilai set Kelas = 'MI1B' where NIM = '2601001'"
            << "";
        QTest::newRow("moved to another period")
            << "update Nilai set Periode = '20262' where NIM = '2601001'"
            << "";
        QTest::newRow("deleted") << "delete from Nilai where NIM = '2601001'"
                                 << "";
        QTest::newRow("a row added") << "insert into Nilai (Kelas, KodeMK, NIM, UAS, Periode) "
                                        "values ('MI1A', '1101', '2601003', 90, '20261')"
                                     << "";
        // With the period left out, the row falls into the current one, which is the period of the
        // final class, and must be refused all the same.
        QTest::newRow("a row added without a period")
            << "insert into Nilai (Kelas, KodeMK, NIM, UAS) values ('MI1A', '1101', '2601003', "
               "90)"
            << "";
        // The reverse case: the row comes from the open class MI1B, so here the class after the
        // update is the one that matters. The setup adds that row, as fillClass has none outside
        // MI1A.
        QTest::newRow("moved into the final class")
            << "update Nilai set Kelas = 'MI1A' where NIM = '2601003'"
            << "insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, "
               "Grade, Ket) values ('MI1B', '1101', '2601003', 'CICI', 90, 90, 90, 90, 90, 'A', "
               "'MEMUASKAN')";
        QTest::newRow("moved to another class with a new mark")
            << "update Nilai set Kelas = 'MI1B', UAS = 100 where NIM = '2601001'"
            << "";
        QTest::newRow("moved into the final class with new marks")
            << "update Nilai set Kelas = 'MI1A', UAS = 10, Total = 10 where NIM = '2601003'"
            << "insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, "
               "Grade, Ket) values ('MI1B', '1101', '2601003', 'CICI', 90, 90, 90, 90, 90, 'A', "
               "'MEMUASKAN')";
        // A remedial save may change a total in a final class, but BUDI has no remedial mark here,
        // so 99 must not pass as one.
        QTest::newRow("a total as a remedial mark would not make it")
            << "update Nilai set Total = 99 where NIM = '2601002'"
            << "";
    }
    void lockRefusesPlainSql() {
        QFETCH(QString, sql);
        QFETCH(QString, setup);
        TestFolder f;
        fillClass(f);
        if (!setup.isEmpty())
            f.exec(setup);
        data::Connection owner;
        openOwner(owner, f);
        makeFinal(f, owner);
        // Taken after makeFinal, so that its own changes do not show up as a difference.
        const QStringList before = rows(f, "select * from Nilai order by NIM");
        const QString error = plainSql(f, sql);
        // Looks for the lock's own words, as a mistyped statement or a missing right would also
        // give an error.
        QVERIFY2(error.contains("sudah final"), qPrintable(error));
        QCOMPARE(rows(f, "select * from Nilai order by NIM"), before);
        // A class that is not final is changed as before.
        reopen(owner, periode, "1101", "MI1A", "RINA", "salah ketik");
        // The identical statement now succeeds, which proves that the final state alone was what
        // stopped it.
        QCOMPARE(plainSql(f, sql), QString());
    }

    // On a server, a clerk's role can neither make a class final, nor open
    // a final one, nor give itself a correction's permission.
    void clerkCannotValidateOrCorrect_data() {
        // A leading "#" marks a statement to be tried on a final class; without it the class is
        // only submitted. The test removes the sign before running the SQL.
        QTest::addColumn<QString>("sql");
        QTest::newRow("validate") << "update StatusNilai set Status = 'Final'";
        QTest::newRow("open again") << "#update StatusNilai set Status = 'Draf'";
        QTest::newRow("delete the state") << "#delete from StatusNilai";
        // The update would be refused by the lock anyway, so it could succeed only if the clerk
        // had managed to obtain the permission in the same transaction.
        QTest::newRow("correction's permission")
            << "#select tv_izin_perbaikan('x', 'y'); update Nilai set UAS = 100";
        // Tries to write the permission row directly, under the id of the running transaction.
        QTest::newRow("the permission's table")
            << "#insert into tv_izin values (pg_current_xact_id()::text, 'x', 'y')";
    }
    void clerkCannotValidateOrCorrect() {
        if (!TestFolder::onServer())
            QSKIP("the file has no roles: the program decides");
        QFETCH(QString, sql);
        TestFolder f;
        fillClass(f);
        data::Connection owner;
        openOwner(owner, f);
        f.exec("update Nilai set UAS = 40 where NIM = '2601002'");
        submit(owner, periode, "1101", "MI1A", "SITI");
        const bool final = sql.startsWith('#');
        if (final) {
            validate(owner, periode, "1101", "MI1A", "RINA");
            sql.remove(0, 1);
        }
        const QStringList before =
            rows(f, "select * from StatusNilai") + rows(f, "select * from Nilai order by NIM");
        // Any error will do, since the statements may be stopped in different ways; the comparison
        // after it shows that neither table changed.
        QVERIFY(!plainSql(f, sql).isEmpty());
        QCOMPARE(rows(f, "select * from StatusNilai") + rows(f, "select * from Nilai order by NIM"),
                 before);
        // Nor through the program's rules on a clerk's connection.
        data::Connection clerk;
        clerk.Open(f.connectionString());
        // The class is in the right state for each call, its marks are complete and a reason is
        // given, so what remains to refuse is the clerk's connection.
        if (final)
            QVERIFY_THROWS_EXCEPTION(data::DbError,
                                     reopen(clerk, periode, "1101", "MI1A", "SITI", "coba"));
        else
            QVERIFY_THROWS_EXCEPTION(data::DbError,
                                     validate(clerk, periode, "1101", "MI1A", "SITI"));
    }

    // The remedial save folds a remedial mark into a final class's grade,
    // recorded as such; the class stays final.
    void remedialSaveOnFinalClass() {
        TestFolder f;
        fillClass(f);
        data::Connection owner;
        openOwner(owner, f);
        makeFinal(f, owner);
        // A final grade of another class, with no remedial mark: the
        // remedial rule would make its E a D and its KURANG a GAGAL.
        f.exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1102', 'BASIS DATA', "
               "3, '1')");
        f.exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, "
               "Grade, Ket) values ('MI1A', '1102', '2601001', 'ANI', 30, 30, 30, 30, 30, 'E', "
               "'GAGAL'), ('MI1A', '1102', '2601002', 'BUDI', 50, 50, 50, 50, 50, 'D', "
               "'KURANG')");
        submit(owner, periode, "1102", "MI1A", "SITI");
        validate(owner, periode, "1102", "MI1A", "RINA");
        data::Connection clerk;
        clerk.Open(f.connectionString());
        data::Recordset lookup;
        // Runs on the clerk's connection on purpose: folding in a remedial mark needs no owner,
        // even when the class is final.
        remedial::saveRemedialMarks(clerk, lookup, "1101", {{"2601002", "80"}});
        QCOMPARE(rows(f, "select NIM, Grade, Ket from Nilai where KodeMK = '1102' order by NIM"),
                 (QStringList{"2601001|E|GAGAL", "2601002|D|KURANG"}));
        // The new total is 30 percent of the old one plus 70 percent of the remedial mark: 9 + 56
        // = 65, which lifts BUDI from E to C.
        QCOMPARE(rows(f, "select cast(Total as text), Grade, Ket from Nilai where NIM = "
                         "'2601002' and KodeMK = '1101'"),
                 QStringList{"65|C|CUKUP"});
        // (the total, then the grade, then the remark)
        QCOMPARE(
            rows(f, "select Alasan, cast(TotalBaru as text), GradeBaru, KetBaru from "
                    "RiwayatNilai where NIM = '2601002' and Alasan is not null order by "
                    "Nomor"),
            (QStringList{"Ujian her|65|E|GAGAL", "Ujian her|65|C|GAGAL", "Ujian her|65|C|CUKUP"}));
        QCOMPARE(stateOf(owner, periode, "1101", "MI1A").state, State::Final);
    }

    // A correction stores the new marks by the grade rule over the final
    // row, with its reason and approver in the history; the row stays final.
    void correctionIsRecorded() {
        TestFolder f;
        fillClass(f);
        data::Connection owner;
        openOwner(owner, f);
        makeFinal(f, owner);
        // The history takes NamaOpr from this setting and Pengesah from the last argument of
        // correct, so both must be RINA for the row expected below.
        data::history::setOperator(QStringLiteral("RINA"));
        QVERIFY_THROWS_EXCEPTION(
            data::DbError,
            correct(owner, {"2601001", "1101", "90", "90", "90", "90", " "}, "RINA"));
        // The reason is valid this time; the UAS of 101 is what gets refused.
        QVERIFY_THROWS_EXCEPTION(
            data::DbError,
            correct(owner, {"2601001", "1101", "90", "90", "90", "101", "x"}, "RINA"));
        correct(owner, {"2601001", "1101", "90", "90", "90", "90", "salah input UAS"}, "RINA");
        QCOMPARE(rows(f, "select Absen, UAS, cast(Total as text), Grade, Ket, Periode from Nilai "
                         "where NIM = '2601001'"),
                 QStringList{"90|90|90|A|MEMUASKAN|20261"});
        // The filter on Alasan leaves out the entry of the first insert. One row remains, so the
        // two refused attempts left no trace in the history.
        QCOMPARE(rows(f, "select NamaOpr, Aksi, Periode, Alasan, Pengesah, UASLama, UASBaru from "
                         "RiwayatNilai where NIM = '2601001' and Alasan is not null"),
                 QStringList{"RINA|UBAH|20261|salah input UAS|RINA|50|90"});
        QCOMPARE(stateOf(owner, periode, "1101", "MI1A").state, State::Final);
        // The permission ends with the correction: a plain update of the same row is refused
        // again.
        QVERIFY(!plainSql(f, "update Nilai set UAS = 10 where NIM = '2601001'").isEmpty());
        if (TestFolder::onServer()) {
            data::Connection clerk;
            clerk.Open(f.connectionString());
            // Marks and reason are acceptable, so the refusal comes from the clerk's connection.
            QVERIFY_THROWS_EXCEPTION(
                data::DbError,
                correct(clerk, {"2601001", "1101", "1", "1", "1", "1", "x"}, "SITI"));
        }
    }
};

// No window is opened in these tests, so they run without a GUI application.
QTEST_GUILESS_MAIN(TestGradeLifecycle)
#include "test_gradelifecycle.moc"
