/*
 * Runs tovarin-admin as a separate program on a database in a temporary folder, then judges it by
 * exit status, printed text and the rows left in the tables. A test usually goes the same way:
 * seed the folder, write an input file into it, run the import, and read the database back through
 * a connection of its own. Slots ending in _data fill a table of cases, and QtTest runs the slot
 * of the same name once per row, so a folder made inside the test body starts fresh for each case.
 * Refusals are checked twice, by the message and by the absence of stored rows, because an import
 * must store a file whole or not at all.
 */
#include "data/Connection.h"
#include "data/Recordset.h"
#include "sheets/Sheet.h"
#include "sheets/Workbooks.h"
#include "support/Holds.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Tools.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace tovarin::data;
using namespace tovarin::test;

namespace {
int run(const QStringList& args, QString* output = nullptr) {
    QProcessEnvironment env;
    // Pins the tool's date, so the expected numbers beginning with 26, such as 2601001, hold in
    // whatever year the tests run.
    env.insert("TOVARIN_TODAY", "2026-08-17"); // students register in 2026
    return runTool("tovarin-admin", args, output, {}, env);
}

// A class MI1A of two students and a course 1101 to give marks of.
void fillClass(const TestFolder& f) {
    // Leaves Nilai empty, so a later count of grades comes from the import alone. The two students
    // do count: a student imported into MI afterwards gets serial 003.
    f.exec(
        "insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1101', 'ALGORITMA', 3, '1')");
    for (const char* nim : {"2501001", "2501002"})
        f.exec("insert into Mahasiswa values (?, 'NAMA', 'MANAJEMEN INFORMATIKA', 'MI1A', 1, 0, 0, "
               "0, 0, 0)",
               {nim});
}
const QByteArray classMarks = "2501001;80;80;80;80\n2501002;70;70;70;70\n";

// After fillClass and classMarks, 2 means both students' marks were stored and 0 means a refusal
// left nothing behind.
int storedGrades(const TestFolder& f) {
    return count(f, "Nilai");
}

// Another program holding a write lock on the database for `ms` milliseconds.
std::thread holdLock(const TestFolder& f, int ms, std::atomic<bool>& held) {
    // The path and the time are copied into the thread, but `held` is a reference: the caller must
    // keep it alive until it has joined the thread.
    return std::thread([path = f.databasePath().toUtf8(), ms, &held] {
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        // An exclusive begin takes the lock at once; a plain begin would put it off until the
        // first statement that needs it, and the sleep would hold nothing.
        sqlite3_exec(db, "begin exclusive", nullptr, nullptr, nullptr);
        // Set only after the begin has returned, so a caller waiting for the flag does not start
        // its command ahead of the lock.
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
}

// Bytes go out untranslated, so CRLF, a BOM or a NUL reaches the tool as given. The name is fixed:
// a second call in the same folder replaces the first file. The QFile closes on return, which
// flushes it before the tool reads it.
QString writeCsv(const TestFolder& f, const QByteArray& bytes) {
    const QString path = f.path() + "/in.csv";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Every student as "NIM|NamaMhs|Jurusan|Kelas|SMT1", in NIM order.
QStringList students(const TestFolder& f) {
    // Sorting by NIM makes the result comparable as a list and puts the newest year last.
    return rows(f, "select NIM, NamaMhs, Jurusan, Kelas, SMT1 from Mahasiswa order by NIM");
}
} // namespace

// Students come in from a spreadsheet numbered and placed as the student
// screen numbers and places them, all or nothing.
class TestImport : public QObject {
    Q_OBJECT

private slots:
    // Three spellings of one list. They differ in separator, line ends, quoting, header and letter
    // case, and must all end as the same three rows.
    void spreadsheetDialectsGiveTheSameStudents_data() {
        QTest::addColumn<QByteArray>("csv");
        const QByteArray bom("\xEF\xBB\xBF");
        // The quotes are needed here because the name itself holds the separator; in the semicolon
        // case below the same name stands unquoted.
        QTest::newRow("comma") << QByteArray("MI,andi\nKA,O'NEIL\nMI,\"SITI, NUR\"\n");
        QTest::newRow("semicolon, CRLF, BOM, header")
            << bom + "Jurusan;Nama\r\nMI;andi\r\nKA;O'NEIL\r\nMI;SITI, NUR\r\n";
        QTest::newRow("quoted, full names")
            << QByteArray("\"Jurusan\",\"Nama Mahasiswa\"\r\n\"manajemen informatika\",\"andi\"\r\n"
                          "\"KOMPUTER AKUNTANSI\",\"O'NEIL\"\r\n\"MI\",\"SITI, NUR\"\r\n");
    }
    void spreadsheetDialectsGiveTheSameStudents() {
        QFETCH(QByteArray, csv);
        TestFolder f;
        QString output;
        QCOMPARE(run({"import-students", writeCsv(f, csv), "--dir", f.path()}, &output), 0);
        const QString year = "26";
        // Expected in NIM order, not file order. The digits are year, department and serial: the
        // two MI lines take 2601001 and 2601002, while the KA line between them starts its own
        // series at 2602001. Names come out in capitals.
        QCOMPARE(students(f), QStringList({year + "01001|ANDI|MANAJEMEN INFORMATIKA|MI1A|1",
                                           year + "01002|SITI, NUR|MANAJEMEN INFORMATIKA|MI1A|1",
                                           year + "02001|O'NEIL|KOMPUTER AKUNTANSI|KA1A|1"}));
    }

    // A workbook as a spreadsheet program saves it: a header row, texts, and
    // the NIM and marks as number cells, read as their digits.
    void workbooksAreImportedAsTheirCsv() {
        using tovarin::sheets::Cell;
        TestFolder f;
        fillClass(f);
        tovarin::sheets::Sheet newStudents;
        newStudents.rows = {{Cell::ofText("Jurusan"), Cell::ofText("Nama")},
                            {Cell::ofText("MI"), Cell::ofText("andi")}};
        tovarin::sheets::Sheet marks;
        marks.rows = {{Cell::ofText("NIM"), Cell::ofText("Absen"), Cell::ofText("Tugas"),
                       Cell::ofText("UTS"), Cell::ofText("UAS")}};
        // Doubles, as a number cell holds them: 2501001.0 must be read as "2501001" to match the
        // stored NIM, without a decimal point or exponent.
        for (double nim : {2501001.0, 2501002.0})
            marks.rows.push_back({Cell::ofNumber(nim), Cell::ofNumber(80), Cell::ofNumber(80),
                                  Cell::ofNumber(80), Cell::ofNumber(80)});
        tovarin::sheets::writeXlsx({newStudents}, f.path() + "/mhs.xlsx");
        // The capital extension is deliberate: the file must be taken as a workbook whatever the
        // case of its ending.
        tovarin::sheets::writeXlsx({marks}, f.path() + "/nilai.XLSX");
        QString output;
        QCOMPARE(run({"import-marks", f.path() + "/nilai.XLSX", "--kodemk", "1101", "--kelas",
                      "MI1A", "--dir", f.path()},
                     &output),
                 0);
        QCOMPARE(storedGrades(f), 2);
        QCOMPARE(run({"import-students", f.path() + "/mhs.xlsx", "--dir", f.path()}, &output), 0);
        // Serial 003 follows the stored 2501001 and 2501002, although those belong to another
        // year: the serial runs on within the department.
        QVERIFY2(students(f).contains("2601003|ANDI|MANAJEMEN INFORMATIKA|MI1A|1"),
                 qPrintable(students(f).join(' ')));
    }

    // A name with characters beyond U+FFFF (an emoji, a mathematical
    // letter) is taken as the student screen takes it, and counted in
    // characters, from a CSV file and from a workbook alike.
    void namesBeyondTheBmpAreStoredAndReadBack_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("an emoji, CSV") << "in.csv"
                                       << "andi \U0001F600"
                                       << "ANDI \U0001F600";
        QTest::newRow("an emoji, workbook") << "in.xlsx"
                                            << "siti \U0001F393"
                                            << "SITI \U0001F393";
        QTest::newRow("mathematical letters, workbook") << "in.xlsx"
                                                        << "budi \U0001D4D0\U0001D4D1"
                                                        << "BUDI \U0001D4D0\U0001D4D1";
        // 28 letters, a space and an emoji make 30 characters but 31 UTF-16 units, so a limit
        // measured with QString::size() would wrongly refuse this name. One more letter in the
        // next row makes 31 characters, which is over the limit.
        const QString thirty = QString(28, 'A') + " \U0001F600";
        QTest::newRow("30 characters, one of them an emoji") << "in.csv" << thirty << thirty;
        QTest::newRow("31 characters, one of them an emoji") << "in.xlsx"
                                                             << "B" + thirty << QString();
    }
    void namesBeyondTheBmpAreStoredAndReadBack() {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        TestFolder f;
        const QString path = f.path() + "/" + file;
        if (file.endsWith(".xlsx")) {
            using tovarin::sheets::Cell;
            tovarin::sheets::Sheet sheet;
            // No header row, so the student is in row 1, the row the refusal has to name.
            sheet.rows = {{Cell::ofText("MI"), Cell::ofText(name)}};
            tovarin::sheets::writeXlsx({sheet}, path);
        } else {
            writeCsv(f, "MI;" + name.toUtf8() + "\n");
        }
        QString output;
        // The truth value doubles as the expected exit status: an empty `stored` gives 1, refused,
        // and a filled one gives 0.
        QCOMPARE(run({"import-students", path, "--dir", f.path()}, &output), stored.isEmpty());
        if (stored.isEmpty()) {
            QVERIFY2(output.contains("baris 1: nama lebih dari 30 karakter"), qPrintable(output));
            QVERIFY(students(f).isEmpty());
        } else {
            QCOMPARE(students(f),
                     QStringList({"2601001|" + stored + "|MANAJEMEN INFORMATIKA|MI1A|1"}));
        }
    }

    // Workbooks made to exhaust the reader are refused with what is wrong
    // with them, naming the file, and nothing is stored; cells far to the
    // right of what the import reads are no harm.
    void hostileWorkbooksAreRefusedWithTheirReason_data() {
        namespace wb = tovarin::test::workbooks;
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("strings");
        QTest::addColumn<QString>("extra"); // a member added: "bomb", or whose CRC is changed
        QTest::addColumn<QString>("named"); // empty: the two students are stored
        QByteArray everyRow;
        // The rows share one stored text of 1 MiB. Copied out for each of the 400 rows it would
        // take 400 MiB, so the reader has to stop at the first cell that is too long, in row 1.
        for (int r = 1; r <= 400; ++r)
            everyRow += wb::sharedRow(r, {0, 1});
        QTest::newRow("one huge name in 400 rows")
            << everyRow << wb::item("MI") + wb::item(QByteArray(1 << 20, 'A')) << QString()
            << "in.xlsx, baris 1: kolom 2 terlalu panjang untuk dibaca";
        // Here `extra` names the member whose recorded CRC is changed after the file is written;
        // its content stays valid.
        QTest::newRow("a damaged member")
            << wb::sharedRow(1, {0, 1}) << wb::item("MI") + wb::item("ANDI")
            << "xl/sharedStrings.xml"
            << "in.xlsx: bukan buku kerja .xlsx yang utuh: bagian xl/sharedStrings.xml rusak (CRC "
               "tidak cocok)";
        QTest::newRow("a zip bomb")
            << wb::sharedRow(1, {0, 1}) << wb::item("MI") + wb::item("ANDI") << "bomb"
            << "in.xlsx: bagian xl/media/bom.bin dimampatkan lebih dari 100 kali";
        // XFD is the last column a worksheet can have, number 16,384. A reader that filled the gap
        // from column B would build a very wide row; this one has to pass over the cell and still
        // store BUDI, shared text 2.
        QTest::newRow("cells in the last column")
            << wb::sharedRow(1, {0, 1}) +
                   "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" "
                   "t=\"s\"><v>2</v></c><c r=\"XFD2\"><v>1</v></c></row>"
            << wb::item("MI") + wb::item("ANDI") + wb::item("BUDI") << QString() << QString();
    }
    void hostileWorkbooksAreRefusedWithTheirReason() {
        namespace wb = tovarin::test::workbooks;
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, strings);
        QFETCH(QString, extra);
        QFETCH(QString, named);
        TestFolder f;
        const QString path = f.path() + "/in.xlsx";
        std::vector<wb::Member> members = wb::workbook(rows, strings);
        // 64 MiB of equal bytes deflate to far less than a hundredth of their size, which puts the
        // member over the limit of 100 times. The import has no use for this member, yet its
        // presence alone refuses the workbook.
        if (extra == "bomb")
            members.push_back({"xl/media/bom.bin", QByteArray(64 << 20, ' ')});
        QVERIFY(wb::writeZip(path, members));
        if (!extra.isEmpty() && extra != "bomb") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            QVERIFY(wb::patch(bytes, extra, wb::Field::Crc, 0xdeadbeef));
            // Reading left the position at the end of the file; without going back, the write
            // would append a second copy instead of replacing the first.
            file.seek(0);
            file.write(bytes);
        }
        QString output;
        QCOMPARE(run({"import-students", path, "--dir", f.path()}, &output),
                 named.isEmpty() ? 0 : 1);
        if (named.isEmpty()) {
            QCOMPARE(students(f), QStringList({"2601001|ANDI|MANAJEMEN INFORMATIKA|MI1A|1",
                                               "2601002|BUDI|MANAJEMEN INFORMATIKA|MI1A|1"}));
        } else {
            QVERIFY2(output.contains(f.path() + "/" + named) || output.contains(named),
                     qPrintable(output));
            QVERIFY(students(f).isEmpty());
        }
    }

    // Number and class are both worked out from what is stored. With 2401001 to 2401005 present,
    // the next MI student becomes 2601006, since the serial does not restart with the year, and
    // goes to MI1B because MI1A already has five.
    void numbersAndClassesFollowTheStoredStudents() {
        TestFolder f;
        // Five students already in MI: the sixth goes to group B.
        for (int i = 1; i <= 5; ++i)
            f.exec(
                "insert into Mahasiswa values (?, 'X', 'MANAJEMEN INFORMATIKA', 'MI1A', 1, 0, 0, "
                "0, 0, 0)",
                {QString("24010%1").arg(i, 2, 10, QChar('0'))});
        QCOMPARE(run({"import-students", writeCsv(f, "MI;BARU\n"), "--dir", f.path()}), 0);
        const QString year = "26";
        QCOMPARE(students(f).last(), year + "01006|BARU|MANAJEMEN INFORMATIKA|MI1B|1");
    }

    void everyBadLineIsNamedAndNothingIsStored_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("unknown department, empty name, too long")
            << QByteArray("MI;ANDI\nXX;BUDI\nKA;\nTK;" + QByteArray(31, 'A') + "\nMI;CITRA\n")
            << QStringList{"baris 2: jurusan \"XX\" tidak dikenal", "baris 3: nama kosong",
                           "baris 4: nama lebih dari 30"};
        // The test body stores 2504999 first: its serial 999 is the last that fits three digits,
        // so no number is left for a new HT student.
        QTest::newRow("numbers used up")
            << QByteArray("HT;ANDI\n") << QStringList{"baris 1: nomor mahasiswa KARANTINA"};
        QTest::newRow("numbers used up, every later line of the department")
            << QByteArray("HT;ANDI\nMI;BUDI\nHT;CITRA\nHT;DEDI\n")
            << QStringList{"baris 1: nomor mahasiswa KARANTINA",
                           "baris 3: nomor mahasiswa KARANTINA",
                           "baris 4: nomor mahasiswa KARANTINA"};
    }
    void everyBadLineIsNamedAndNothingIsStored() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, named);
        TestFolder f;
        f.exec("insert into Mahasiswa values ('2504999', 'X', 'KARANTINA HEWAN DAN TUMBUHAN', "
               "'HT1C', 1, 0, 0, 0, 0, 0)");
        QString output;
        QCOMPARE(run({"import-students", writeCsv(f, csv), "--dir", f.path()}, &output), 1);
        for (const QString& n : named)
            QVERIFY2(output.contains(n), qPrintable(output));
        // The one row is the student put in above; the good lines of the file added none.
        QCOMPARE(students(f).size(), 1);
    }

    // A line a spreadsheet could not have meant (a quote left open that would
    // swallow every line after it, a field with a line break, a control
    // character) refuses the whole file, named with its line.
    void textNoNameHoldsRefusesTheFile_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("named");
        // The error shows only at the end of the file, but the line to name is the one where the
        // quote was opened.
        QTest::newRow("quote left open")
            << QByteArray("MI;ANI\nKA;\"BU\nTK;CI\n")
            << "baris 2: tanda petik yang dibuka di baris ini tidak ditutup";
        QTest::newRow("line break in a quoted field")
            << QByteArray("MI;ANI\nKA;\"BU\nTK;CI\"\nMI;DEDI\n")
            << "baris 2: kolom 2 berisi pindah baris";
        // The length is given because the text holds a NUL, at which the constructor would
        // otherwise stop: 7 bytes for the first line and 8 for the second make 15.
        QTest::newRow("NUL") << QByteArray("MI;ANI\nMI;AN\0I\n", 15)
                             << "baris 2: kolom 2 berisi karakter kendali U+0000";
        // The line holds two control characters, and the message expected is for the first of
        // them, the escape.
        QTest::newRow("escape and bell") << QByteArray("MI;ANI\nKA;BUDI\nMI;AN\x1b[31mI\a\n")
                                         << "baris 3: kolom 2 berisi karakter kendali U+001b";
        QTest::newRow("backspace in the department")
            << QByteArray("M\bI;ANI\n") << "baris 1: kolom 1 berisi karakter kendali U+0008";
        QTest::newRow("a field of 100,000 letters")
            << "MI;ANI\nKA;" + QByteArray(100000, 'B') + "\n"
            << "baris 2: kolom 2 terlalu panjang untuk dibaca";
    }
    void textNoNameHoldsRefusesTheFile() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, named);
        TestFolder f;
        QString output;
        QCOMPARE(run({"import-students", writeCsv(f, csv), "--dir", f.path()}, &output), 1);
        QVERIFY2(output.contains(named), qPrintable(output));
        QVERIFY2(output.contains("tidak ada yang disimpan"), qPrintable(output));
        // Has to come before fillClass, which puts two students into the same table.
        QVERIFY(students(f).isEmpty());

        // The marks of a class are read the same way.
        fillClass(f);
        QByteArray marks = csv;
        // Only the first field changes, from a department to a NIM, so lines and columns keep
        // their places and the same message fits both imports. The backspace case has no "MI;" to
        // replace and goes in unchanged, still wrong in column 1.
        marks.replace("MI;", "2501001;").replace("KA;", "2501002;");
        QCOMPARE(run({"import-marks", writeCsv(f, marks), "--kodemk", "1101", "--kelas", "MI1A",
                      "--dir", f.path()},
                     &output),
                 1);
        QVERIFY2(output.contains(named), qPrintable(output));
        QCOMPARE(storedGrades(f), 0);
    }

    // Run by hand while the office works: an import waits for another
    // program's save instead of failing after a few seconds.
    void importsWaitForAnotherProgramsLock() {
        TestFolder f;
        fillClass(f);
        const std::pair<QByteArray, QStringList> commands[] = {
            {"KA;ANDI\n", {"import-students"}},
            {classMarks, {"import-marks", "--kodemk", "1101", "--kelas", "MI1A"}}};
        for (const auto& [csv, words] : commands) {
            QStringList command = words;
            // Position 1 is just after the subcommand, so the file comes before the options, as in
            // the other tests.
            command.insert(1, writeCsv(f, csv));
            std::atomic<bool> held = false;
            // 4.5 seconds, longer than the few seconds after which an import must not give up.
            std::thread other = holdLock(f, 4500, held);
            // Without this wait the import could finish before the other thread has the lock, and
            // the test would pass without having tested any waiting.
            while (!held)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QString output;
            const int status = run(command + QStringList{"--dir", f.path()}, &output);
            // Joined before the status is checked: QVERIFY2 returns from the function on failure,
            // and destroying a thread that is still joinable ends the whole test program.
            other.join();
            QVERIFY2(status == 0, qPrintable(output));
        }
        // Two students from fillClass and one from the first command.
        QCOMPARE(students(f).size(), 3);
        QCOMPARE(storedGrades(f), 2);
    }

    // The history of the grades an import changes names who ran it.
    void importedMarksRecordWhoRanIt_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("an operator") << QStringList{"--operator", "budi"} << "BUDI";
        // The tool is started by this process and runs under the same user, so the login looked up
        // here is the one it should record.
        const passwd* user = getpwuid(geteuid());
        QTest::newRow("the computer's login")
            << QStringList{} << QString::fromLocal8Bit(user->pw_name) + " (login komputer)";
    }
    void importedMarksRecordWhoRanIt() {
        QFETCH(QStringList, options);
        QFETCH(QString, recorded);
        TestFolder f;
        fillClass(f);
        // Added in both cases, so the second one shows that a stored operator is not picked unless
        // named. The option says "budi" and the history must hold the stored spelling "BUDI".
        f.addOperator("BUDI", "RAHASIA", "OPERATOR");
        const QString csv = writeCsv(f, classMarks);
        QString output;
        QCOMPARE(run(QStringList{"import-marks", csv, "--kodemk", "1101", "--kelas", "MI1A",
                                 "--dir", f.path()} +
                         options,
                     &output),
                 0);
        Connection c;
        c.Open(f.connectionString());
        Recordset rs;
        // With distinct, one row means that the history rows agree on the name, however many the
        // import wrote.
        rs.Open("select distinct NamaOpr from RiwayatNilai", c);
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Text("NamaOpr"), recorded);
    }

    // Grades a clerk has open elsewhere are refused whole: that clerk's
    // "Simpan" would overwrite the imported marks. Another course of the
    // class open elsewhere is no hindrance. A hold its program left behind
    // (killed: at once; its PC off: once its heartbeat is late) is taken
    // over; the import lets go of what it took.
    void importedMarksRespectTheClassHeldElsewhere_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("beatSecondsAgo"); // -1: its program killed a moment ago
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("refused");
        const QString grades = "Kelas MI1A mata kuliah 1101";
        // A heartbeat 5 seconds old counts as alive and one 600 seconds old as late; the expected
        // results below rest on that difference.
        QTest::newRow("open elsewhere") << grades << 5 << QStringList{} << true;
        // A check stores nothing, but it is refused as well, so that it tells beforehand what the
        // real import would do.
        QTest::newRow("open elsewhere, only checked")
            << grades << 5 << QStringList{"--check"} << true;
        QTest::newRow("another course open elsewhere")
            << "Kelas MI1A mata kuliah 1102" << 5 << QStringList{} << false;
        QTest::newRow("left by a program that ended") << grades << 600 << QStringList{} << false;
        QTest::newRow("left by a program just killed") << grades << -1 << QStringList{} << false;
    }
    void importedMarksRespectTheClassHeldElsewhere() {
        QFETCH(QString, held);
        QFETCH(int, beatSecondsAgo);
        QFETCH(QStringList, options);
        QFETCH(bool, refused);
        TestFolder f;
        fillClass(f);
        // A negative age is a marker, not a time, so it must not reach holdElsewhere.
        if (beatSecondsAgo < 0)
            holdOfAKilledProgram(f, held);
        else
            holdElsewhere(f, held, beatSecondsAgo);
        // A hold on the same course for another class, present in every case: it must neither
        // block the import nor be removed by it.
        holdElsewhere(f, "Kelas KA1A mata kuliah 1101");
        QString output;
        QCOMPARE(run(QStringList{"import-marks", writeCsv(f, classMarks), "--kodemk", "1101",
                                 "--kelas", "MI1A", "--dir", f.path()} +
                         options,
                     &output),
                 refused ? 1 : 0);
        QCOMPARE(storedGrades(f), refused ? 0 : 2);
        QStringList left{"Kelas KA1A mata kuliah 1101|SITI"};
        // A hold stays if it caused the refusal or if it is alive on another course. After a
        // takeover, with ages 600 and -1, the row must be gone, because the import removes its own
        // hold when done. KA1A sorts before MI1A, so appending keeps the order of the query.
        if (refused || beatSecondsAgo == 5)
            left << held + "|SITI";
        QCOMPARE(rows(f, "select Apa, NamaOpr from KunciKerja order by Apa"), left);
        if (refused)
            QVERIFY2(output.contains("sedang dikerjakan oleh SITI di TU-PC3 sejak ") &&
                         output.contains("Nilai tidak diimpor"),
                     qPrintable(output));
    }

    // Class, course and marks are valid here, so the operator's name alone causes the refusal.
    void importedMarksRefuseAnUnknownOperator() {
        TestFolder f;
        fillClass(f);
        QString output;
        QCOMPARE(run({"import-marks", writeCsv(f, classMarks), "--kodemk", "1101", "--kelas",
                      "MI1A", "--operator", "SIAPA", "--dir", f.path()},
                     &output),
                 1);
        QVERIFY2(output.contains("operator SIAPA tidak ditemukan"), qPrintable(output));
        QCOMPARE(storedGrades(f), 0);
    }

    void checkShowsWhatWouldBeMadeAndStoresNothing() {
        TestFolder f;
        QString output;
        QCOMPARE(run({"import-students", writeCsv(f, "MI;ANDI\n"), "--check", "--dir", f.path()},
                     &output),
                 0);
        // The class is worked out even in a check, so the output shows where the student would be
        // placed; the status is 0 because the file has no fault.
        QVERIFY(output.contains("MI1A\tANDI"));
        QVERIFY(students(f).isEmpty());
    }
};

// Makes a main with QCoreApplication, so the tests run without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
