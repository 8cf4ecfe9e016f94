/*
 * Checks the record of grade changes kept in RiwayatNilai: which writes leave a row, whose name,
 * login and operation it bears, and that a refused or failed write leaves none. Tests write
 * through a Connection, saveClass or an Adodc grid, then read the history back through a Recordset
 * and compare it. Operator, operation and operation source are set through the history functions
 * rather than passed with a write, so they must be set before the write they should label. That
 * state outlives a test, which is why init() resets it, while the database comes from a TestFolder
 * each test makes for itself. Some cases run on a server only, one on the database file only.
 */
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/History.h"
#include "data/Recordset.h"
#include "grades/ClassSave.h"
#include "support/TestFolder.h"
#include "toolkit/Adodc.h"

#include <QtTest>

#include <sqlite3.h>

using namespace tovarin::data;
using tovarin::grades::GradeRow;
using tovarin::grades::saveClass;
using tovarin::grades::SaveKind;
using tovarin::test::TestFolder;

namespace {

// Eleven placeholders, bound by position: callers list the values in exactly this column order,
// with the four marks as Absen, Tugas, UTS, UAS before Total.
const QString insertNilai = "insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, "
                            "UAS, Total, Grade, Ket) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// A grid row of class MI1A as the grade screen hands it to the class save.
GradeRow gradeRow(const QString& nim, const QString& name, int absen, int tugas, int uts, int uas,
                  double total, const QString& grade, const QString& ket) {
    GradeRow row;
    row.nim = nim;
    row.namaMhs = name;
    row.absen = absen;
    row.tugas = tugas;
    row.uts = uts;
    row.uas = uas;
    row.total = total;
    row.grade = grade;
    row.ket = ket;
    return row;
}

// The class save of course 1101 for class MI1A.
SaveKind saveMI1A(Connection& c, const std::vector<GradeRow>& rows) {
    // Starts unopened and is new on each call, so nothing read for an earlier save carries over;
    // whether a save counts as Inserted or Updated has to come from the database.
    Recordset stored;
    return saveClass(c, stored, "MI1A", "1101", rows);
}

// The rows of the history, oldest first, as "Aksi NIM Operator Operasi Lama>Baru".
QStringList historyRows(Connection& c) {
    // Nomor gives the order in which changes were recorded. A side without values comes out as a
    // bare "/": an insert reads "/>80/CUKUP", a delete "80/BAIK>/". The values go into one arg()
    // call, which fills the places in a single pass, so a percent sign in a value is not taken for
    // a place.
    Recordset rs;
    rs.Open("select * from RiwayatNilai order by Nomor", c);
    QStringList rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows << QStringLiteral("%1 %2 %3 %4 %5>%6")
                    .arg(rs.Text("Aksi"), rs.Text("NIM"), rs.Text("NamaOpr"), rs.Text("Operasi"),
                         rs.Text("UASLama") + "/" + rs.Text("KetLama"),
                         rs.Text("UASBaru") + "/" + rs.Text("KetBaru"));
    return rows;
}

// The text is appended to the SQL as it stands, so a caller may add a condition to the table name,
// as in "RiwayatNilai where Aksi = 'UBAH'". It is meant for literals in this test, not for values.
int count(Connection& c, const QString& table) {
    Recordset rs;
    rs.Open("select count(*) as N from " + table, c);
    return rs.Field("N").toInt();
}

} // namespace

// Qt Test runs the private slots as tests, calls init() before each of them and again before each
// data row, and takes the rows from the slot of the same name ending in _data. Tests may therefore
// run alone or in any order.
class TestHistory : public QObject {
    Q_OBJECT

private slots:
    // The program reads the history but can neither change nor remove it,
    // and what a report's connection runs can only read; the changes a
    // clerk makes are still recorded under the clerk's name.
    void historyCannotBeRewritten_data() {
        // Column names and types must match the QFETCH lines of the test, which look them up by
        // name at run time.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("forReports");
        QTest::newRow("clerk deletes the history") << "delete from RiwayatNilai" << false;
        QTest::newRow("clerk rewrites the history")
            << "update RiwayatNilai set NamaOpr = 'X'" << false;
        QTest::newRow("report writes a grade") << "update Nilai set Total = 100" << true;
        QTest::newRow("report deletes the history") << "delete from RiwayatNilai" << true;
    }
    void historyCannotBeRewritten() {
        QFETCH(QString, statement);
        QFETCH(bool, forReports);
        // Skips just the current data row: the two clerk rows need a server's roles, while the two
        // report rows run on the file as well.
        if (!forReports && !TestFolder::onServer())
            QSKIP("server only: the database file has no roles");
        TestFolder f;
        history::setOperator("BUDI");
        {
            // The grade is stored through an ordinary connection in a scope of its own, so the
            // connection under test below starts fresh and has written nothing itself.
            Connection c;
            c.Open(f.connectionString());
            c.Execute(insertNilai,
                      {"MI1A", "1101", "2501001", "ANDI", 80, 80, 80, 80, 80.0, "C", "CUKUP"});
        }
        Connection c;
        if (forReports)
            c.OpenForReports(f.connectionString());
        else
            c.Open(f.connectionString());
        // The refusal must come as a DbError. The checks after it matter as much: an error alone
        // would not show that the row stayed as it was.
        QVERIFY_THROWS_EXCEPTION(DbError, c.Execute(statement));
        // A third connection reads the outcome, independent of the one that was refused. One
        // history row by BUDI with TotalBaru 80 means neither the delete nor the rename took hold,
        // and Total 80 in Nilai means the report's 100 was not stored.
        Connection check;
        check.Open(f.connectionString());
        Recordset rs;
        rs.Open("select NamaOpr, Aksi, TotalBaru from RiwayatNilai", check);
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Text("NamaOpr"), QString("BUDI"));
        QCOMPARE(rs.Field("TotalBaru"), QVariant(qlonglong(80)));
        rs.Open("select Total from Nilai", check);
        QCOMPARE(rs.Field("Total"), QVariant(qlonglong(80)));
        // A failed check returns before this line, so later tests do not rely on it; init() names
        // the operator again.
        history::setOperator(QString());
    }

    // A clerk's own table of the same name, in the clerk's session, does not
    // catch the history: the server writes it into the database's table.
    void historyGoesToTheDatabasesTable() {
        if (!TestFolder::onServer())
            QSKIP("server only: the database file writes the history in the program itself");
        TestFolder f;
        // This insert is the first history row; the clerk's update below must become the second.
        f.exec(insertNilai,
               {"MI1A", "1101", "2501001", "ANDI", 80, 80, 80, 80, 80.0, "C", "CUKUP"});
        Connection owner;
        owner.Open(connectionStringFor(f.ownerPath()));
        QCOMPARE(count(owner, "RiwayatNilai"), 1);
        Connection clerk;
        clerk.Open(connectionStringFor(f.loginRole("tovarin_program")));
        // PostgreSQL looks in a session's temporary schema before the others, so from here on the
        // bare name riwayatnilai means the clerk's table in this session. "including all" copies
        // defaults and constraints too, so a history row sent there would be accepted without an
        // error.
        clerk.handle()->runScript("create temp table riwayatnilai (like public.riwayatnilai "
                                  "including all)");
        clerk.Execute("update Nilai set UAS = 90 where NIM = '2501001'");
        Recordset rs;
        // Read through the owner's session, which cannot see the clerk's temporary table. Newest
        // first puts the update on the current row, so the checks below need no MoveNext.
        rs.Open("select Aksi, UASLama, UASBaru from RiwayatNilai order by Nomor desc", owner);
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.Text("Aksi"), QString("UBAH"));
        QCOMPARE(rs.Field("UASBaru"), QVariant(qlonglong(90)));
    }

    // Beside the operator's name, which any session may set, each change
    // records the login it came through: a clerk's login role on the server,
    // whatever name its session claims, and on the file the computer's user
    // running the program.
    void loginIsRecordedBesideTheOperator() {
        TestFolder f;
        Connection c;
        // The expected login for the file. On a server loginRole receives its address and puts the
        // role's name there, so the comparison at the end serves both.
        QString login = history::computerLogin();
        if (TestFolder::onServer()) {
            c.Open(connectionStringFor(f.loginRole("tovarin_program", &login)));
            // Sets the session variable directly, past history::setOperator, as any session could.
            // The recorded name follows this claim, while the login must still be the role that
            // connected.
            c.handle()->runScript("set tovarin.operator = 'ADMIN'");
        } else {
            history::setOperator("ADMIN");
            c.Open(f.connectionString());
        }
        c.Execute(insertNilai,
                  {"MI1A", "1101", "2501001", "ANDI", 80, 80, 80, 80, 80.0, "C", "CUKUP"});
        c.Execute("update Nilai set UAS = 90 where NIM = '2501001'");
        Recordset rs;
        rs.Open("select Aksi, NamaOpr, Login from RiwayatNilai order by Nomor", c);
        QStringList rows;
        for (; !rs.Eof(); rs.MoveNext())
            rows << rs.Text("Aksi") + " " + rs.Text("NamaOpr") + " " + rs.Text("Login");
        // The insert and the update must both carry the claimed name beside the real login, in
        // this order.
        QCOMPARE(rows, QStringList({"TAMBAH ADMIN " + login, "UBAH ADMIN " + login}));
    }

    // Undoes what an earlier test left behind, such as the operator SITI, the operation
    // "tovarin-admin hapus" or the source set by gridEditOfOneMark. The source has to be cleared
    // as well, since a source that is set decides the recorded operation, whatever setOperation
    // was given.
    void init() {
        history::setOperator("BUDI");
        history::setOperationSource({});
        history::setOperation("Pengolahan Nilai");
    }

    // A first save inserts, a second updates; only changed grades leave a row.
    void classSaveRecordsEveryChangedGrade() {
        TestFolder f;
        Connection c;
        c.Open(f.connectionString());
        QCOMPARE(
            saveMI1A(c, {gradeRow("2501001", "ANDI", 80, 80, 80, 80, 80.0, "C", "CUKUP"),
                         gradeRow("2501002", "BUDI", 50, 50, 50, 50, 50.0, "D", "KURANG"),
                         gradeRow("2501003", "CITRA", 90, 90, 90, 90, 90.0, "A", "MEMUASKAN")}),
            SaveKind::Inserted);
        // Changed while the connection stays open: the next save must be recorded under SITI, and
        // the three rows already written must keep BUDI.
        history::setOperator("SITI");
        // 2501001 comes back unchanged and must leave no row. The other two change only in UAS and
        // what follows from it: 50, 50, 50, 100 weighted 0.1, 0.2, 0.3, 0.4 gives 70, and 90, 90,
        // 90, 80 gives 86.
        QCOMPARE(saveMI1A(c, {gradeRow("2501001", "ANDI", 80, 80, 80, 80, 80.0, "C", "CUKUP"),
                              gradeRow("2501002", "BUDI", 50, 50, 50, 100, 70.0, "C", "CUKUP"),
                              gradeRow("2501003", "CITRA", 90, 90, 90, 80, 86.0, "B", "BAIK")}),
                 SaveKind::Updated);
        history::setOperation("tovarin-admin hapus");
        c.Execute("delete from Nilai where NIM = ?", {"2501003"});
        // Three inserts, two updates and one delete make six rows. The delete shows 80/BAIK, the
        // values of the second save, as its old side.
        QCOMPARE(historyRows(c), (QStringList{
                                     "TAMBAH 2501001 BUDI Pengolahan Nilai />80/CUKUP",
                                     "TAMBAH 2501002 BUDI Pengolahan Nilai />50/KURANG",
                                     "TAMBAH 2501003 BUDI Pengolahan Nilai />90/MEMUASKAN",
                                     "UBAH 2501002 SITI Pengolahan Nilai 50/KURANG>100/CUKUP",
                                     "UBAH 2501003 SITI Pengolahan Nilai 90/MEMUASKAN>80/BAIK",
                                     "HAPUS 2501003 SITI tovarin-admin hapus 80/BAIK>/",
                                 }));
        Recordset rs;
        // Narrowed to one student and course, so just the insert and the update of 2501002 remain
        // out of the six rows.
        history::open(rs, c, "2501002", "1101");
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.Text("Aksi"), QString("UBAH")); // newest first
        QCOMPARE(rs.Field("TotalLama").toDouble(), 50.0);
        QCOMPARE(rs.Field("TotalBaru").toDouble(), 70.0);
        QVERIFY(!rs.Text("Waktu").isEmpty());
    }

    // Text columns compare without regard to case, but a value stored in
    // another case is still a change.
    void updatesThatLeaveARow_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rows");
        QTest::newRow("remark in other case") << "update Nilai set Ket = 'Cukup'" << 1;
        QTest::newRow("class in other case") << "update Nilai set Kelas = 'mi1a'" << 1;
        // Equal as a number to the stored 80, so writing it with a fraction is no change.
        QTest::newRow("same total as fraction") << "update Nilai set Total = 80.0" << 0;
        // The student's name is not among the values whose change is recorded.
        QTest::newRow("name only") << "update Nilai set NamaMhs = 'ANDI S'" << 0;
    }
    void updatesThatLeaveARow() {
        QFETCH(QString, statement);
        QFETCH(int, rows);
        TestFolder f;
        Connection c;
        c.Open(f.connectionString());
        c.Execute(insertNilai,
                  {"MI1A", "1101", "2501001", "ANDI", 80, 80, 80, 80, 80, "C", "CUKUP"});
        c.Execute(statement);
        // The insert above has its own TAMBAH row; the condition leaves it out, so the expected
        // number is that of the update alone.
        QCOMPARE(count(c, "RiwayatNilai where Aksi = 'UBAH'"), rows);
    }

    // An engine error in the middle of a save: neither grades nor history.
    void failedSaveLeavesNoHistory() {
        TestFolder f;
        Connection c;
        c.Open(f.connectionString());
        c.Execute(insertNilai,
                  {"MI1A", "1101", "2501001", "ANDI", 80, 80, 80, 80, 80.0, "C", "CUKUP"});
        // Taken after the seeding insert, so the later checks compare against a history that
        // already holds its row.
        const int before = count(c, "RiwayatNilai");
        // The class's worksheet row is reset last; the engine rejects that.
        c.Execute(
            "insert into TransNilai (NIM, NamaMhs, Kelas) values ('2501001', 'ANDI', 'MI1A')");
        // By the time this rejection comes, the save has already changed 2501001 and added
        // 2501002, so the checks below show that work being rolled back.
        f.failOn("TransNilai", "update", "ditolak");
        try {
            saveMI1A(c, {gradeRow("2501001", "ANDI", 90, 90, 90, 90, 90.0, "A", "MEMUASKAN"),
                         gradeRow("2501002", "BUDI", 1, 1, 1, 1, 1.0, "E", "GAGAL")});
            // QFAIL records the failure and returns from the test; the catch below therefore
            // cannot hide a save that went through.
            QFAIL("no error");
        } catch (const DbError&) {
        }
        QCOMPARE(count(c, "RiwayatNilai"), before);
        Recordset rs;
        rs.Open("select * from Nilai", c);
        // One row means the new 2501002 is gone again, and UAS 80 rather than 90 means the update
        // of 2501001 was undone.
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Field("UAS").toInt(), 80);
        // A statement that failed while it ran runs again on the same connection.
        f.failOn("Nilai", "insert", "disk penuh", "new.NIM = '2501009'");
        // The same text is run twice on purpose, so that the second run meets whatever the
        // connection kept of the failed statement.
        const QString failing = "insert into Nilai (NIM) values (?)";
        try {
            c.Execute(failing, {"2501009"});
            QFAIL("no error");
        } catch (const DbError&) {
        }
        QCOMPARE(count(c, "RiwayatNilai"), before);
        // Brackets and quotes are part of this value, so it differs from 2501009 and the condition
        // set above lets it through. It adds one grade and one history row.
        c.Execute(failing, {"[\"2501009\"]"});
        QCOMPARE(count(c, "Nilai"), 2);
        QCOMPARE(count(c, "RiwayatNilai"), before + 1);
    }

    // A mark changed in a grid: one row with before and after, from the
    // window the source names.
    void gridEditOfOneMark() {
        TestFolder f;
        f.exec(insertNilai,
               {"MI1A", "1101", "2501001", "ANDI", 80, 80, 80, 80, 80.0, "C", "CUKUP"});
        f.exec(insertNilai,
               {"MI1A", "1101", "2501002", "BUDI", 70, 70, 70, 70, 70.0, "C", "CUKUP"});
        // A function, not a fixed text. Its answer must win over "Pengolahan Nilai", which init()
        // set as the operation.
        history::setOperationSource([] { return QStringLiteral("Entri Nilai Her"); });
        tovarin::ui::Adodc grid;
        grid.setConnectionString(f.connectionString());
        grid.setRecordSource("select * from Nilai where KodeMK = ? and Kelas = ? order by NIM",
                             {"1101", "MI1A"});
        grid.Refresh();
        // Four fields of one row are set one by one, yet the history must show a single change, so
        // they have to reach the database together. Total 88 fits the marks: 80 * 0.6 + 100 * 0.4.
        grid.setField("UAS", 100);
        grid.setField("Total", 88.0);
        grid.setField("Grade", "B");
        grid.setField("Ket", "BAIK");
        // Leaving the edited row stores it. The second move leaves 2501002, which was not edited
        // and must add nothing to the history.
        grid.MoveNext();
        grid.MoveNext();
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        rs.Open("select * from RiwayatNilai where Aksi = 'UBAH'", c);
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Text("NIM"), QString("2501001"));
        QCOMPARE(rs.Text("Operasi"), QString("Entri Nilai Her"));
        QCOMPARE(rs.Text("NamaOpr"), QString("BUDI"));
        QCOMPARE(rs.Field("UASLama").toInt(), 80);
        QCOMPARE(rs.Field("UASBaru").toInt(), 100);
        // Marks that did not change are recorded too, with the same value on both sides, so a
        // history row shows the whole grade before and after.
        QCOMPARE(rs.Field("AbsenLama").toInt(), 80);
        QCOMPARE(rs.Field("AbsenBaru").toInt(), 80);
        QCOMPARE(rs.Text("GradeBaru"), QString("B"));
    }

    // The file holds the table only: other programs write without history,
    // and a file made before the history gets the table when it is opened.
    void fileKeepsOnlyTheTable() {
        TOVARIN_SQLITE_ONLY("other programs writing the database file");
        TestFolder f;
        // A plain SQLite handle stands for another program: it knows nothing of Connection and so
        // of the history.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(f.databasePath().toUtf8().constData(), &other), SQLITE_OK);
        // Leaves a grade without history and then drops the table, which gives the file the shape
        // it had before the history existed.
        QCOMPARE(sqlite3_exec(other,
                              "insert into Nilai (NIM, KodeMK, Kelas, UAS) values "
                              "('2501001', '1101', 'MI1A', 70); drop table RiwayatNilai",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        Connection c;
        c.Open(f.connectionString());
        // Opening made the table again, empty: the grade already stored gets no row afterwards.
        QCOMPARE(count(c, "RiwayatNilai"), 0);
        c.Execute("update Nilai set UAS = 75");
        QCOMPARE(count(c, "RiwayatNilai"), 1);
        // The same kind of update as the one before, but through the plain handle; the count must
        // stay at 1.
        QCOMPARE(sqlite3_exec(other, "update Nilai set UAS = 80", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QCOMPARE(count(c, "RiwayatNilai"), 1);
        Recordset rs;
        // sqlite_master lists what is stored in the file itself; temporary triggers belong to a
        // connection and are not in it. A stored trigger would fire for other programs as well.
        rs.Open("select count(*) as N from sqlite_master where type = 'trigger' and name like "
                "'tv_riwayat%'",
                c);
        QCOMPARE(rs.Field("N").toInt(), 0);
        sqlite3_close(other);
    }
};

// Runs with a QCoreApplication, without a window system; the grid test uses Adodc without showing
// anything. The class is declared in a source file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
