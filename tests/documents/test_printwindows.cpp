/*
 * Opens each print window on a freshly filled database, drives it with textual steps such as "pick
 * Combo1 ..." or "click Command1", and compares what was recorded with expected values. Messages
 * and report runs collect in lists shared by the whole process, so they are emptied before each
 * test row. Most command tests are tables of rows that pass through one common routine, which
 * checks messages, report files, formulas, focus and the unchanged database. Other tests cover
 * captions, list contents, typing after a message, Escape and the state of the shared connection.
 * The window must be destroyed before the folder that holds its database.
 */
#include "Drive.h"
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Recordset.h"
#include "printing/preview/ReportControl.h"
#include "shell/core/Module1.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "toolkit/MessageBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace tovarin;
using printing::ReportControl;
using test::TestFolder;
using ui::MessageBox;

namespace {
// Students inserted out of order, with a department and a class that hold a
// single quote; semesters of the courses repeat.
void fillStudentsAndCourses(const TestFolder& f) {
    // SMT1 is the literal 1 for every student, so the rows below bind just number, name,
    // department and class.
    const QString mhs = QStringLiteral(
        "insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1) values (?, ?, ?, ?, 1)");
    // These six rows give five departments and six classes, because KOMPUTER AKUNTANSI appears
    // twice with KA1B before KA1A. The count of six is asserted again in the connection test, so
    // adding a student means changing that number too.
    f.exec(mhs, {"2502001", "DEWI", "KOMPUTER AKUNTANSI", "KA1B"});
    f.exec(mhs, {"2501001", "ANDI", "MANAJEMEN INFORMATIKA", "MI1A"});
    f.exec(mhs, {"2505001", "HADI", "TATA BOGA D'ARTE", "K'1A"});
    f.exec(mhs, {"2503001", "FAJAR", "TEKNIK KOMPUTER", "TK1A"});
    f.exec(mhs, {"2504001", "GITA", "KARANTINA HEWAN DAN TUMBUHAN", "HT1A"});
    f.exec(mhs, {"2502002", "EKO", "KOMPUTER AKUNTANSI", "KA1A"});
    const QString mk = QStringLiteral("insert into MataKuliah values (?, ?, ?, ?)");
    // The formulas compare the first character of the course code with a department digit and the
    // first character of smt with the semester. Code 2301 with smt 3 therefore matches digit 2,
    // semester 3. Semesters 1 and 2 occur twice, which lets the list tests see whether duplicates
    // are dropped.
    f.exec(mk, {"2301", "AKUNTANSI BIAYA", 3, "3"});
    f.exec(mk, {"1101", "ALGORITMA", 3, "1"});
    f.exec(mk, {"2201", "APLIKASI SPREADSHEET", 3, "2"});
    f.exec(mk, {"3101", "RANGKAIAN LISTRIK", 3, "1"});
    f.exec(mk, {"1201", "SISTEM BASIS DATA", 3, "2"});
    // The current period and one before it.
    f.exec("update Periode set Kode = '20261', Nama = '2026/2027 Ganjil' where Aktif = 1");
    // Inserted with Aktif 0, so 20261 stays the active period, the one the semester window is
    // expected to preselect.
    f.exec("insert into Periode (Kode, Nama, Mulai, Selesai, Aktif) values ('20252', "
           "'2025/2026 Genap', '2026-02-01', '2026-07-31', 0)");
}

// Keeps the order and any duplicates of the box, so comparing the result with a list checks both.
QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Reads the whole file into memory and hashes it, so two calls can be compared to see whether any
// byte changed. A file that cannot be opened gives an empty array instead of a digest.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The digest serves for comparison alone; no expected value is stored anywhere.
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The text a control shows: caption, frame title, box or label text.
QString shownText(const QObject* o) {
    // Tested first, so a top-level widget answers with its title whatever its class is. The casts
    // that follow are for controls inside it.
    if (auto* w = qobject_cast<const QWidget*>(o); w && w->isWindow())
        return w->windowTitle();
    if (auto* b = qobject_cast<const QPushButton*>(o))
        return b->text();
    // The state is appended to the caption, so one expected string such as "Hanya nilai yang sudah
    // final [ ]" checks both the wording and that the box starts unchecked.
    if (auto* b = qobject_cast<const QCheckBox*>(o))
        return b->text() + (b->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"));
    if (auto* g = qobject_cast<const QGroupBox*>(o))
        return g->title();
    // The current text need not be an item of the list: several boxes start with a caption such as
    // "Jurusan", and typed text is returned as well.
    if (auto* c = qobject_cast<const QComboBox*>(o))
        return c->currentText();
    if (auto* l = qobject_cast<const QLabel*>(o))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(o))
        return e->text();
    // A control of another class yields its class name in angle brackets, so a failed comparison
    // tells which type was found.
    return QStringLiteral("<%1>").arg(o->metaObject()->className());
}

// These names must match the inserted students letter for letter, since the steps pick list
// entries by this text.
const QString KA = QStringLiteral("KOMPUTER AKUNTANSI");
const QString MI = QStringLiteral("MANAJEMEN INFORMATIKA");
const QString TK = QStringLiteral("TEKNIK KOMPUTER");
const QString HT = QStringLiteral("KARANTINA HEWAN DAN TUMBUHAN");
// In an expected formula the quote is doubled, so rows that use this department spell out D''ARTE
// there instead of using the constant.
const QString ARTE = QStringLiteral("TATA BOGA D'ARTE");

// A box whose text was typed rather than picked from its list.
QString notPicked(const QString& caption, const QString& text) {
    // Empty text gives the short sentence; otherwise the refused text is quoted.
    // notPicked("Semester", "1") yields: Semester harus dipilih dari daftarnya; "1" tidak dipilih
    // dari daftar. Both values go into one arg call, so a percent sign in the typed text is not
    // taken for a placeholder.
    return text.isEmpty()
               ? QStringLiteral("%1 harus dipilih dari daftarnya.").arg(caption)
               : QStringLiteral("%1 harus dipilih dari daftarnya; \"%2\" tidak dipilih dari "
                                "daftar.")
                     .arg(caption, text);
}

// Builds the expected condition for a department, its digit and a semester. The values are
// inserted as given, so the caller doubles any single quote beforehand. An empty digit is allowed
// and leaves kodemk[1]=''.
QString deptSmt(const QString& dept, const QString& digit, const QString& smt) {
    // The spacing and the letter case of the field names count, because runs are compared as exact
    // strings.
    return QStringLiteral("{Mahasiswa.Jurusan}='%1' and {matakuliah.kodemk}[1]='%2' and "
                          "{matakuliah.smt}[1]='%3'")
        .arg(dept, digit, smt);
}

// The selection's period and its final grades only, as the windows add them.
const QString current = QStringLiteral(" and {Nilai.Periode}='20261'");
// The windows put the period condition before the one for final grades, so expected formulas
// append these constants in that order.
const QString earlier = QStringLiteral(" and {Nilai.Periode}='20252'");
const QString finalOnly = QStringLiteral(" and {StatusNilai.Status}='Final'");
// Each entry is the period's name with its code in parentheses, and the same text is what a "pick
// CboPeriode" step names.
const QStringList periods{"Semua periode", "2026/2027 Ganjil (20261)", "2025/2026 Genap (20252)"};
} // namespace

// The print windows driven as the office drives them: their lists, their
// checks and messages, and the report file and formula each command hands
// to the report control.
class TestPrintWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    // A QPointer turns null when the window is destroyed, which makes the delete in cleanup
    // harmless after a test has already removed it and lets a command test notice a window that
    // vanished.
    QPointer<QWidget> window;

    // Stores the new window in the shared member without deleting the previous one; a test that
    // opens a second window must delete or keep the first itself. Opening must show no message, so
    // messages found later come from the steps.
    void open(const QString& name) {
        window = test::openPrintWindow(name);
        QVERIFY(window);
        QVERIFY(MessageBox::messages().isEmpty());
    }

    // Columns of the command tables: the window, the steps, then per report
    // run "FILE|FORMULA", the messages shown and the control that has the
    // focus at the end (empty: not checked).
    static void commandColumns() {
        // Rows stream their values in this column order, and runCommandCase fetches them by these
        // names, so a change here has to be made in every command table and in the fetches.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
    }

    // The common body of the command tests. It opens the window, performs the steps, then compares
    // the recorded messages and report runs as complete lists, so an extra, missing or reordered
    // entry fails the row.
    void runCommandCase() {
        QFETCH(QString, name);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, runs);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        open(name);
        // Taken after the window is open, so the later comparison covers what the steps do and not
        // what opening does to the file.
        const QByteArray before = fileHash(folder->databasePath());
        // An empty result means all steps were carried out; any other text describes the failure
        // and is printed with it.
        const QString fault = test::runSteps(window, steps);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        QStringList shown;
        // Texts are collected for one comparison with the row, while the title and the single OK
        // button are the same for every message and are checked here.
        for (const MessageBox::Message& m : MessageBox::messages()) {
            shown << m.text;
            QCOMPARE(m.title, QString("Tovarin"));
            QCOMPARE(m.buttons, MessageBox::Buttons::Ok);
        }
        QCOMPARE(shown, messages);
        QStringList ran;
        for (const ReportControl::Run& r : ReportControl::runs()) {
            // The folder prefix depends on where the test runs, so it is verified here and then
            // cut off.
            QVERIFY2(r.reportFile.startsWith(data::applicationFolder() + "\\"),
                     qPrintable(r.reportFile));
            // Cutting off the folder without its separator keeps the leading backslash, which is
            // why expected entries look like "\KTM.rpt|formula". A run without a formula ends in
            // the bar.
            ran << r.reportFile.mid(data::applicationFolder().size()) + "|" + r.formula;
            // The window state is held as a plain integer, hence the cast of the enumerator.
            QCOMPARE(r.windowState, int(ReportControl::Maximized));
            QVERIFY(!r.database.isEmpty());
        }
        // Order matters: a row with two print clicks expects its runs in click order.
        QCOMPARE(ran, runs);
        // Focus may arrive only after events are processed, so the check is retried until it holds
        // or times out. Rows that expect no particular control pass an empty name.
        if (!focus.isEmpty())
            QTRY_VERIFY2(window->findChild<QWidget*>(focus)->hasFocus(), qPrintable(focus));
        // A print command writes nothing and leaves its window open.
        QCOMPARE(fileHash(folder->databasePath()), before);
        // The pointer is tested first, because a window that deleted itself on closing would leave
        // it null.
        QVERIFY(window && window->isVisible());
    }

private slots:
    // QtTest calls this once, before the first test. Recording stays on for the whole run; the
    // recorded entries themselves are emptied per row in init.
    void initTestCase() {
        MessageBox::setRecording(true);
        ReportControl::setRecording(true);
    }

    // QtTest calls this before every data row, not just every test function, so steps of one row
    // cannot influence the database or the recorded lists of the next.
    void init() {
        folder = std::make_unique<TestFolder>();
        fillStudentsAndCourses(*folder);
        MessageBox::clearMessages();
        ReportControl::clearRuns();
    }

    // Runs after every row, also after a failed one. The window goes first, while the folder with
    // its database still exists.
    void cleanup() {
        delete window;
        folder.reset();
    }

    // QtTest pairs a slot with the one named like it plus "_data" and runs the test once per row.
    // Expected texts keep their leading spaces, as in " Semester". A combo box that shows a
    // caption such as "Jurusan" has nothing picked yet.
    void windowsShowTheirTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("texts"); // "CONTROL=TEXT", "" for the window
        QTest::newRow("CetakBerkas") << "CetakBerkas"
                                     << QStringList{"=Cetak Berkas",
                                                    "CboKTM=Jurusan",
                                                    "CmdCetakKTM=Cetak KTM",
                                                    "CboKRS=Jurusan",
                                                    "CboSMT=",
                                                    "Label2= Semester :",
                                                    "Text1=",
                                                    "CmdCetakKRS=Cetak Kartu Ujian",
                                                    "CboAbsen=Kelas",
                                                    "CmdCetakAbsenKelas=Cetak Absen Kelas",
                                                    "CboAbsenUjian=Jurusan",
                                                    "CmdCetakAbsenUjian=Cetak Absen Ujian",
                                                    "Command1=Cetak Form Daftar Nilai",
                                                    "Label1= Semester"};
        // Both period boxes start on the active period, so reports of this window carry a period
        // condition unless the operator chooses otherwise.
        QTest::newRow("CetakNilaiSemester")
            << "CetakNilaiSemester"
            << QStringList{"=Nilai Semester",
                           "Frame1=Cetak IPS",
                           "Combo1=Jurusan",
                           "Combo2=Semester",
                           "Text1=",
                           "CboPeriode=2026/2027 Ganjil (20261)",
                           "ChkFinal=Hanya nilai yang sudah final [ ]",
                           "Command1=Cetak Nilai Semester",
                           "Frame2=Cetak Rincian Nilai",
                           "Combo3=Kelas",
                           "Combo4=Semester",
                           "CboPeriodeKelas=2026/2027 Ganjil (20261)",
                           "Command2=Cetak Rincian Nilai"};
        // Here the period box starts on "Semua periode", unlike the semester window, so a plain
        // transcript has no period condition.
        QTest::newRow("CetakNilaiTranskrip")
            << "CetakNilaiTranskrip"
            << QStringList{"=Nilai Transkrip", "Combo1=Jurusan", "CboPeriode=Semua periode",
                           "ChkFinal=Hanya nilai yang sudah final [ ]",
                           "Command1=Cetak Nilai Transkrip"};
        // Label1 is a caption in CetakBerkas but an empty holder in the two remedial windows. The
        // check that it is hidden is therefore limited to window names ending in "Her".
        QTest::newRow("CetakDataHer") << "CetakDataHer"
                                      << QStringList{"=Cetak Data Her",
                                                     "Combo1=Jurusan",
                                                     "Combo2=Semester",
                                                     "Command1=Cetak Kartu Peserta HER",
                                                     "Command2=Cetak Absen Peserta HER",
                                                     "Label1="};
        QTest::newRow("CetakNilaiHer")
            << "CetakNilaiHer"
            << QStringList{"=Cetak Nilai Her", "Combo1=Jurusan", "Combo2=Semester",
                           "Command1=Cetak Nilai Her", "Label1="};
    }
    void windowsShowTheirTexts() {
        QFETCH(QString, name);
        QFETCH(QStringList, texts);
        open(name);
        for (const QString& entry : texts) {
            // The part before the first equals sign is the control name. "=Cetak Berkas" gives an
            // empty name, which stands for the window itself.
            const QString control = entry.section('=', 0, 0);
            const QObject* o =
                control.isEmpty() ? window.data() : window->findChild<QObject*>(control);
            QVERIFY2(o, qPrintable(control));
            // Section 1 runs to the end of the entry, so a text that itself contains an equals
            // sign would stay whole.
            QCOMPARE(shownText(o), entry.section('=', 1));
        }
        // The report control shows no text of its own, so it is looked up separately; each of
        // these windows must own one named CR.
        QVERIFY(window->findChild<ReportControl*>("CR"));
        // The remedial windows' department digit is never on screen.
        if (auto* holder = window->findChild<QLabel*>("Label1"); holder && name.endsWith("Her"))
            QVERIFY(!holder->isVisible());
        // The digit is set by picking a department, not typed.
        if (auto* holder = window->findChild<QLineEdit*>("Text1"))
            QVERIFY(holder->isReadOnly());
    }

    // The statements have no ORDER BY, so the expected order is whatever the database returns for
    // them, not a sorted one.
    void listsKeepTheDatabaseOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("statement"); // empty: the fixed semesters
        const QString kelas = "select Distinct Kelas from Mahasiswa";
        const QString jurusan = "select Distinct Jurusan from Mahasiswa";
        const QString smt = "select Distinct smt from matakuliah";
        QTest::newRow("CetakBerkas classes") << "CetakBerkas" << QStringList{"CboAbsen"} << kelas;
        QTest::newRow("CetakBerkas departments")
            << "CetakBerkas" << QStringList{"CboKTM", "CboKRS", "CboAbsenUjian"} << jurusan;
        QTest::newRow("CetakBerkas semesters") << "CetakBerkas" << QStringList{"CboSMT"} << smt;
        QTest::newRow("CetakNilaiSemester departments")
            << "CetakNilaiSemester" << QStringList{"Combo1"} << jurusan;
        QTest::newRow("CetakNilaiSemester semesters")
            << "CetakNilaiSemester" << QStringList{"Combo2", "Combo4"} << smt;
        QTest::newRow("CetakNilaiSemester classes")
            << "CetakNilaiSemester" << QStringList{"Combo3"} << kelas;
        QTest::newRow("CetakNilaiTranskrip departments")
            << "CetakNilaiTranskrip" << QStringList{"Combo1"} << jurusan;
        QTest::newRow("CetakDataHer departments")
            << "CetakDataHer" << QStringList{"Combo1"} << jurusan;
        // The empty statement selects the fixed list "1", "2". The courses also contain semester
        // 3, so a list read from the database would fail this row.
        QTest::newRow("CetakDataHer semesters") << "CetakDataHer" << QStringList{"Combo2"} << "";
        QTest::newRow("CetakNilaiHer departments")
            << "CetakNilaiHer" << QStringList{"Combo1"} << jurusan;
        QTest::newRow("CetakNilaiHer semesters") << "CetakNilaiHer" << QStringList{"Combo2"} << smt;
    }
    void listsKeepTheDatabaseOrder() {
        QFETCH(QString, name);
        QFETCH(QStringList, boxes);
        QFETCH(QString, statement);
        // The expected list is read from the row's own database before the window opens, so a
        // change to the inserted students or courses needs no change here.
        const QStringList expected =
            statement.isEmpty() ? QStringList{"1", "2"} : test::column(*folder, statement);
        // A list with fewer than two entries could not show whether the order is kept.
        QVERIFY(expected.size() >= 2);
        open(name);
        for (const QString& boxName : boxes) {
            auto* box = window->findChild<QComboBox*>(boxName);
            QVERIFY2(box, qPrintable(boxName));
            QCOMPARE(items(box), expected);
        }
    }

    // Every period, the newest first, after the choice of them all.
    void periodListsNewestFirst_data() {
        // The semester window has two period boxes, one for each of its reports, so it takes two
        // rows.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::newRow("semester report") << "CetakNilaiSemester"
                                         << "CboPeriode";
        QTest::newRow("class report") << "CetakNilaiSemester"
                                      << "CboPeriodeKelas";
        QTest::newRow("transcript") << "CetakNilaiTranskrip"
                                    << "CboPeriode";
    }
    void periodListsNewestFirst() {
        QFETCH(QString, name);
        QFETCH(QString, box);
        open(name);
        auto* list = window->findChild<QComboBox*>(box);
        QVERIFY2(list, qPrintable(box));
        // An exact comparison: the two periods set up with the students must be the only ones in
        // the table, and a third would have to be added to the expected list.
        QCOMPARE(items(list), periods);
    }

    // Covers the five commands of this window. Two of them need one department, one a class, one
    // both a department and a semester, and the last needs no choice at all.
    void cetakBerkas_data() {
        commandColumns();
        const QString n = "CetakBerkas";
        QTest::newRow("KTM of a department")
            << n << QStringList{"pick CboKTM " + KA, "click CmdCetakKTM"}
            << QStringList{"\\KTM.rpt|{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'"} << QStringList{}
            << "";
        QTest::newRow("KTM without a department")
            << n << QStringList{"click CmdCetakKTM"} << QStringList{}
            << QStringList{"Anda belum memilih Jurusannya"} << "CboKTM";
        // Emptying the box after a pick must count as no choice; the earlier pick may not be used
        // silently.
        QTest::newRow("KTM with the department emptied")
            << n << QStringList{"pick CboKTM " + KA, "clear CboKTM", "click CmdCetakKTM"}
            << QStringList{} << QStringList{"Anda belum memilih Jurusannya"} << "CboKTM";
        // The quote is doubled inside the literal, so the text does not end at D.
        QTest::newRow("KTM of a department with a quote")
            << n << QStringList{"pick CboKTM " + ARTE, "click CmdCetakKTM"}
            << QStringList{"\\KTM.rpt|{Mahasiswa.Jurusan}='TATA BOGA D''ARTE'"} << QStringList{}
            << "";
        // KOMPUTER AKUNTANSI has digit 2, so the condition selects course codes that start with 2
        // and semesters that start with 3.
        QTest::newRow("exam cards, KOMPUTER AKUNTANSI semester 3")
            << n << QStringList{"pick CboKRS " + KA, "pick CboSMT 3", "click CmdCetakKRS"}
            << QStringList{"\\KPU.rpt|" + deptSmt(KA, "2", "3")} << QStringList{} << "";
        // "1" is an entry of the list, yet typing it is not accepted as picking it. The message
        // quotes it and the focus goes to the semester box.
        QTest::newRow("exam cards, semester typed: not picked")
            << n << QStringList{"pick CboKRS " + TK, "type CboSMT 1", "click CmdCetakKRS"}
            << QStringList{} << QStringList{notPicked("Semester", "1")} << "CboSMT";
        // The message is the same whichever choice is missing, but the focus tells them apart:
        // here the semester box, in the next row the department box.
        QTest::newRow("exam cards without a semester")
            << n << QStringList{"pick CboKRS " + KA, "click CmdCetakKRS"} << QStringList{}
            << QStringList{"Pilih Jurusan dan semesternya"} << "CboSMT";
        QTest::newRow("exam cards without a department")
            << n << QStringList{"pick CboSMT 2", "click CmdCetakKRS"} << QStringList{}
            << QStringList{"Pilih Jurusan dan semesternya"} << "CboKRS";
        QTest::newRow("exam cards, department typed: not picked")
            << n << QStringList{"type CboKRS " + KA, "pick CboSMT 3", "click CmdCetakKRS"}
            << QStringList{} << QStringList{notPicked("Jurusan", KA)} << "CboKRS";
        // The digit belongs to the earlier pick, TEKNIK KOMPUTER. Printing now would combine that
        // digit with the name of another department, so the command is refused.
        QTest::newRow("exam cards, department typed after a pick: not the picked one")
            << n
            << QStringList{"pick CboKRS " + TK, "type CboKRS " + KA, "pick CboSMT 3",
                           "click CmdCetakKRS"}
            << QStringList{} << QStringList{notPicked("Jurusan", KA)} << "CboKRS";
        // MANAJEMEN INFORMATIKA is picked first so that a digit left over from it would show up.
        // The expected digit is empty, and this command still prints, where the semester report
        // refuses the same department.
        QTest::newRow("exam cards, a department without a digit: none of another's courses")
            << n
            << QStringList{"pick CboKRS " + MI, "pick CboKRS " + HT, "pick CboSMT 1",
                           "click CmdCetakKRS"}
            << QStringList{"\\KPU.rpt|" + deptSmt(HT, "", "1")} << QStringList{} << "";
        QTest::newRow("exam cards, a department without a digit typed after a pick")
            << n
            << QStringList{"pick CboKRS " + MI, "type CboKRS " + HT, "pick CboSMT 1",
                           "click CmdCetakKRS"}
            << QStringList{} << QStringList{notPicked("Jurusan", HT)} << "CboKRS";
        // Typing the very text that was picked leaves name and digit in agreement, so this counts
        // as picked.
        QTest::newRow("exam cards, the picked department typed again")
            << n
            << QStringList{"pick CboKRS " + KA, "type CboKRS " + KA, "pick CboSMT 3",
                           "click CmdCetakKRS"}
            << QStringList{"\\KPU.rpt|" + deptSmt(KA, "2", "3")} << QStringList{} << "";
        QTest::newRow("class attendance, class typed: not picked")
            << n << QStringList{"type CboAbsen MI1A", "click CmdCetakAbsenKelas"} << QStringList{}
            << QStringList{notPicked("Kelas", "MI1A")} << "CboAbsen";
        // The same doubling applies to classes: K'1A becomes 'K''1A'.
        QTest::newRow("class attendance, class with a quote")
            << n << QStringList{"pick CboAbsen K'1A", "click CmdCetakAbsenKelas"}
            << QStringList{"\\absen kelas.rpt|{Mahasiswa.Kelas}='K''1A'"} << QStringList{} << "";
        QTest::newRow("class attendance without a class")
            << n << QStringList{"click CmdCetakAbsenKelas"} << QStringList{}
            << QStringList{"Anda belum memilih Kelasnya"} << "CboAbsen";
        QTest::newRow("class attendance with the class emptied")
            << n << QStringList{"pick CboAbsen MI1A", "clear CboAbsen", "click CmdCetakAbsenKelas"}
            << QStringList{} << QStringList{"Anda belum memilih Kelasnya"} << "CboAbsen";
        QTest::newRow("exam attendance")
            << n << QStringList{"pick CboAbsenUjian " + MI, "click CmdCetakAbsenUjian"}
            << QStringList{"\\absen ujian.rpt|{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'"}
            << QStringList{} << "";
        // The wording differs from the KTM message in the small j of "jurusannya"; texts are
        // compared exactly, so the difference is part of the expectation.
        QTest::newRow("exam attendance without a department")
            << n << QStringList{"click CmdCetakAbsenUjian"} << QStringList{}
            << QStringList{"Anda belum memilih jurusannya"} << "CboAbsenUjian";
        QTest::newRow("grade-list form without a choice")
            << n << QStringList{"click Command1"} << QStringList{"\\form daftar nilai.rpt|"}
            << QStringList{} << "";
        // The command leaves the formula of the control untouched, so the form's run still carries
        // the one from the KTM report before it. In the row above nothing was set earlier and the
        // formula is empty.
        QTest::newRow("grade-list form sets no formula")
            << n << QStringList{"pick CboKTM " + KA, "click CmdCetakKTM", "click Command1"}
            << QStringList{"\\KTM.rpt|{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'",
                           "\\form daftar nilai.rpt|{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'"}
            << QStringList{} << "";
        // The department is picked once. The second click needs just the semester added, which
        // gives one message followed by one run.
        QTest::newRow("a message keeps the choices")
            << n
            << QStringList{"pick CboKRS " + KA, "click CmdCetakKRS", "pick CboSMT 3",
                           "click CmdCetakKRS"}
            << QStringList{"\\KPU.rpt|" + deptSmt(KA, "2", "3")}
            << QStringList{"Pilih Jurusan dan semesternya"} << "";
    }
    void cetakBerkas() { runCommandCase(); }

    void cetakNilaiSemester_data() {
        commandColumns();
        const QString n = "CetakNilaiSemester";
        // No period is picked, so the formula ends with the preselected one, 20261.
        QTest::newRow("KOMPUTER AKUNTANSI semester 2")
            << n << QStringList{"pick Combo1 " + KA, "pick Combo2 2", "click Command1"}
            << QStringList{"\\Nilai Semester.rpt|" + deptSmt(KA, "2", "2") + current}
            << QStringList{} << "";
        // Choosing all periods removes the period condition altogether instead of listing every
        // code.
        QTest::newRow("every period")
            << n
            << QStringList{"pick Combo1 " + KA, "pick Combo2 2", "pick CboPeriode Semua periode",
                           "click Command1"}
            << QStringList{"\\Nilai Semester.rpt|" + deptSmt(KA, "2", "2")} << QStringList{} << "";
        QTest::newRow("an earlier period, its final grades only")
            << n
            << QStringList{"pick Combo1 " + KA, "pick Combo2 2",
                           "pick CboPeriode 2025/2026 Genap (20252)", "check ChkFinal",
                           "click Command1"}
            << QStringList{"\\Nilai Semester.rpt|" + deptSmt(KA, "2", "2") + earlier + finalOnly}
            << QStringList{} << "";
        // A "check" step toggles the box: the first run contains the condition for final grades,
        // the second is back to the period alone.
        QTest::newRow("final grades only, then marked again")
            << n << QStringList{"pick Combo1 " + KA, "pick Combo2 2",  "check ChkFinal",
                                "click Command1",    "check ChkFinal", "click Command1"}
            << QStringList{"\\Nilai Semester.rpt|" + deptSmt(KA, "2", "2") + current + finalOnly,
                           "\\Nilai Semester.rpt|" + deptSmt(KA, "2", "2") + current}
            << QStringList{} << "";
        // The semester is what is missing, but this window puts the focus on the department box in
        // either case, unlike the exam cards in CetakBerkas.
        QTest::newRow("without a semester")
            << n << QStringList{"pick Combo1 " + KA, "click Command1"} << QStringList{}
            << QStringList{"Pilih Jurusan dan Semesternya..!"} << "Combo1";
        QTest::newRow("semester emptied by typing")
            << n
            << QStringList{"pick Combo1 " + KA, "pick Combo2 2", "clear Combo2", "click Command1"}
            << QStringList{} << QStringList{"Pilih Jurusan dan Semesternya..!"} << "Combo1";
        QTest::newRow("without a department")
            << n << QStringList{"pick Combo2 1", "click Command1"} << QStringList{}
            << QStringList{"Pilih Jurusan dan Semesternya..!"} << "Combo1";
        // Without any pick there is no digit, so the general message appears. In the next row the
        // digit of the earlier pick exists, and the refusal is the one that quotes the typed name.
        QTest::newRow("department typed: no digit")
            << n << QStringList{"type Combo1 " + KA, "pick Combo2 2", "click Command1"}
            << QStringList{} << QStringList{"Pilih Jurusan dan Semesternya..!"} << "Combo1";
        QTest::newRow("department typed after a pick: not the picked one")
            << n
            << QStringList{"pick Combo1 " + MI, "type Combo1 " + KA, "pick Combo2 2",
                           "click Command1"}
            << QStringList{} << QStringList{notPicked("Jurusan", KA)} << "Combo1";
        // This department has no digit, and here that counts as an incomplete choice even though
        // it was picked from the list.
        QTest::newRow("department without a digit")
            << n << QStringList{"pick Combo1 " + HT, "pick Combo2 1", "click Command1"}
            << QStringList{} << QStringList{"Pilih Jurusan dan Semesternya..!"} << "Combo1";
        // KOMPUTER AKUNTANSI is picked first to supply a digit: its 2 stays in place when the
        // department with the quote is picked, and the expected formula combines that name with
        // digit 2.
        QTest::newRow("department with a quote")
            << n
            << QStringList{"pick Combo1 " + KA, "pick Combo1 " + ARTE, "pick Combo2 2",
                           "click Command1"}
            << QStringList{"\\Nilai Semester.rpt|" + deptSmt("TATA BOGA D''ARTE", "2", "2") +
                           current}
            << QStringList{} << "";
        // The class report puts the semester first and names its fields in lower case, so deptSmt
        // cannot build this text. Its period comes from CboPeriodeKelas, not from the box of the
        // upper report.
        QTest::newRow("class report")
            << n << QStringList{"pick Combo3 MI1A", "pick Combo4 1", "click Command2"}
            << QStringList{"\\Nilai Kelas.rpt|{matakuliah.smt}[1]='1' and "
                           "{mahasiswa.kelas}='MI1A'" +
                           current}
            << QStringList{} << "";
        QTest::newRow("class report of an earlier period")
            << n
            << QStringList{"pick Combo3 MI1A", "pick Combo4 1",
                           "pick CboPeriodeKelas 2025/2026 Genap (20252)", "click Command2"}
            << QStringList{"\\Nilai Kelas.rpt|{matakuliah.smt}[1]='1' and "
                           "{mahasiswa.kelas}='MI1A'" +
                           earlier}
            << QStringList{} << "";
        QTest::newRow("class report, class with a quote")
            << n << QStringList{"pick Combo3 K'1A", "pick Combo4 3", "click Command2"}
            << QStringList{"\\Nilai Kelas.rpt|{matakuliah.smt}[1]='3' and "
                           "{mahasiswa.kelas}='K''1A'" +
                           current}
            << QStringList{} << "";
        // Both rows for a missing choice expect the focus on the class box, even when the semester
        // is the missing one.
        QTest::newRow("class report without a class")
            << n << QStringList{"pick Combo4 1", "click Command2"} << QStringList{}
            << QStringList{"Pilih Kelas dan semester..!"} << "Combo3";
        QTest::newRow("class report without a semester")
            << n << QStringList{"pick Combo3 MI1A", "click Command2"} << QStringList{}
            << QStringList{"Pilih Kelas dan semester..!"} << "Combo3";
        // A class emptied after a pick gives the short "pick from the list" sentence, while a
        // class never picked gives the general message above.
        QTest::newRow("class report, class emptied by typing")
            << n
            << QStringList{"pick Combo3 MI1A", "clear Combo3", "pick Combo4 1", "click Command2"}
            << QStringList{} << QStringList{notPicked("Kelas", "")} << "Combo3";
        // Here the focus goes to the semester box itself, because the refusal names that box.
        QTest::newRow("class report, semester emptied by typing")
            << n
            << QStringList{"pick Combo3 KA1A", "pick Combo4 2", "clear Combo4", "click Command2"}
            << QStringList{} << QStringList{notPicked("Semester", "")} << "Combo4";
    }
    void cetakNilaiSemester() { runCommandCase(); }

    void cetakNilaiTranskrip_data() {
        commandColumns();
        const QString n = "CetakNilaiTranskrip";
        // The formula has no period part, because this window starts on all periods.
        QTest::newRow("a department")
            << n << QStringList{"pick Combo1 " + MI, "click Command1"}
            << QStringList{"\\Nilai Transkrip.rpt|{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'"}
            << QStringList{} << "";
        QTest::newRow("a department, one period, its final grades only")
            << n
            << QStringList{"pick Combo1 " + MI, "pick CboPeriode 2026/2027 Ganjil (20261)",
                           "check ChkFinal", "click Command1"}
            << QStringList{"\\Nilai Transkrip.rpt|{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'" +
                           current + finalOnly}
            << QStringList{} << "";
        // There is no digit in this report, so a typed name is refused with the quoting message at
        // once, even for a department that has none.
        QTest::newRow("a department typed: not picked")
            << n << QStringList{"type Combo1 " + HT, "click Command1"} << QStringList{}
            << QStringList{notPicked("Jurusan", HT)} << "Combo1";
        QTest::newRow("a department with a quote")
            << n << QStringList{"pick Combo1 " + ARTE, "click Command1"}
            << QStringList{"\\Nilai Transkrip.rpt|{Mahasiswa.Jurusan}='TATA BOGA D''ARTE'"}
            << QStringList{} << "";
        QTest::newRow("without a department") << n << QStringList{"click Command1"} << QStringList{}
                                              << QStringList{"Pilih Jurusannya"} << "Combo1";
        // An emptied box is treated like an untouched one, with the same message and focus.
        QTest::newRow("department emptied")
            << n << QStringList{"pick Combo1 " + MI, "clear Combo1", "click Command1"}
            << QStringList{} << QStringList{"Pilih Jurusannya"} << "Combo1";
    }
    void cetakNilaiTranskrip() { runCommandCase(); }

    // The three remedial commands share one set of checks, so seven rows are generated for each,
    // twenty-one in all. They differ in window, button and report file; the formula has the same
    // form.
    void remedialWindows_data() {
        commandColumns();
        const QString message = "Pilih Jurusan dan semesternya..!";
        const struct {
            const char* window;
            const char* command;
            const char* file;
        } commands[] = {{"CetakDataHer", "Command1", "\\KPU Her.rpt"},
                        {"CetakDataHer", "Command2", "\\peserta her.rpt"},
                        {"CetakNilaiHer", "Command1", "\\nilai her.rpt"}};
        for (const auto& c : commands) {
            const QString n = c.window;
            const QString click = QStringLiteral("click ") + c.command;
            const QString file = c.file;
            // Returns the new row by reference so that values can be streamed into it. The name
            // starts with window and command, as in "CetakDataHer Command2: without a semester",
            // which keeps rows apart between the three commands.
            auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s %s: %s", c.window, c.command, what);
            };
            // TEKNIK KOMPUTER has digit 3. No period or final-grade condition is expected from
            // these commands.
            row("TEKNIK KOMPUTER semester 1")
                << n << QStringList{"pick Combo1 " + TK, "pick Combo2 1", click}
                << QStringList{file + "|" + deptSmt(TK, "3", "1")} << QStringList{} << "";
            row("without a semester") << n << QStringList{"pick Combo1 " + TK, click}
                                      << QStringList{} << QStringList{message} << "Combo1";
            row("without a department") << n << QStringList{"pick Combo2 2", click} << QStringList{}
                                        << QStringList{message} << "Combo1";
            // Unlike in the semester report, a semester emptied after a pick is refused by name
            // and gets the focus itself.
            row("semester emptied by typing")
                << n << QStringList{"pick Combo1 " + KA, "pick Combo2 2", "clear Combo2", click}
                << QStringList{} << QStringList{notPicked("Semester", "")} << "Combo2";
            row("department typed: no digit")
                << n << QStringList{"type Combo1 " + TK, "pick Combo2 1", click} << QStringList{}
                << QStringList{message} << "Combo1";
            row("department typed after a pick: not the picked one")
                << n
                << QStringList{"pick Combo1 " + MI, "type Combo1 " + TK, "pick Combo2 1", click}
                << QStringList{} << QStringList{notPicked("Jurusan", TK)} << "Combo1";
            // As in the semester report, the digit comes from the department picked first, here 3,
            // and the quote in the second name is doubled.
            row("department with a quote")
                << n
                << QStringList{"pick Combo1 " + TK, "pick Combo1 " + ARTE, "pick Combo2 1", click}
                << QStringList{file + "|" + deptSmt("TATA BOGA D''ARTE", "3", "1")} << QStringList{}
                << "";
        }
    }
    void remedialWindows() { runCommandCase(); }

    // A refused command puts the focus into a list box; what the operator
    // types next replaces the text the box shows, as when tabbing into it.
    void typingAfterAMessageReplacesTheBoxText_data() {
        // The steps of a row must produce exactly one message, and the box is the one expected to
        // have the focus afterwards.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("box");
        QTest::newRow("semester report")
            << "CetakNilaiSemester" << QStringList{"click Command1"} << "Combo1";
        // The class box already shows MI1A when the missing semester is reported, so the typed
        // text has to replace a real choice and not just a caption.
        QTest::newRow("class report")
            << "CetakNilaiSemester" << QStringList{"pick Combo3 MI1A", "click Command2"}
            << "Combo3";
        QTest::newRow("transcript")
            << "CetakNilaiTranskrip" << QStringList{"click Command1"} << "Combo1";
        QTest::newRow("remedial cards")
            << "CetakDataHer" << QStringList{"click Command1"} << "Combo1";
        QTest::newRow("student cards")
            << "CetakBerkas" << QStringList{"click CmdCetakKTM"} << "CboKTM";
        QTest::newRow("exam cards without a semester")
            << "CetakBerkas" << QStringList{"pick CboKRS " + KA, "click CmdCetakKRS"} << "CboSMT";
        QTest::newRow("class attendance")
            << "CetakBerkas" << QStringList{"click CmdCetakAbsenKelas"} << "CboAbsen";
        QTest::newRow("remedial results")
            << "CetakNilaiHer" << QStringList{"pick Combo1 " + KA, "click Command1"} << "Combo1";
    }
    void typingAfterAMessageReplacesTheBoxText() {
        QFETCH(QString, name);
        QFETCH(QStringList, steps);
        QFETCH(QString, box);
        open(name);
        const QString fault = test::runSteps(window, steps);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // More than one message would mean the steps did something besides the single refusal.
        QCOMPARE(MessageBox::messages().size(), 1);
        auto* combo = window->findChild<QComboBox*>(box);
        // The keys are sent after the focus has arrived, since gaining it is what prepares the
        // text to be replaced.
        QTRY_VERIFY(combo->hasFocus());
        QTest::keyClicks(combo, "TK1A");
        // If the old text were kept, the box would hold a mixture of both, for example MI1A and
        // TK1A joined together.
        QCOMPARE(combo->currentText(), QString("TK1A"));
    }

    // Escape closes a print window, wherever the focus is; a list that is
    // open closes first.
    void escapeClosesThePrintWindow_data() {
        // Each row names a box of its window whose list can be opened.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::newRow("CetakBerkas") << "CetakBerkas"
                                     << "CboAbsen";
        QTest::newRow("CetakNilaiSemester") << "CetakNilaiSemester"
                                            << "Combo3";
        QTest::newRow("CetakNilaiTranskrip") << "CetakNilaiTranskrip"
                                             << "Combo1";
        QTest::newRow("CetakDataHer") << "CetakDataHer"
                                      << "Combo2";
        QTest::newRow("CetakNilaiHer") << "CetakNilaiHer"
                                       << "Combo1";
    }
    // Sends Escape twice: the first closes the open list and must leave the window visible, the
    // second closes the window. Neither may print or show a message.
    void escapeClosesThePrintWindow() {
        QFETCH(QString, name);
        QFETCH(QString, box);
        open(name);
        auto* combo = window->findChild<QComboBox*>(box);
        combo->setFocus();
        // Focus and popup changes are waited for, so each key is sent in the state it is meant to
        // test.
        QTRY_VERIFY(combo->hasFocus());
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        // While the list is open the key goes to its view; the second Escape is sent to the box
        // itself.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTRY_VERIFY(!combo->view()->isVisible());
        QVERIFY(window->isVisible());
        QTest::keyClick(combo, Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(MessageBox::messages().isEmpty());
        QVERIFY(ReportControl::runs().isEmpty());
    }

    // The semester window leaves the shared connection closed once its lists
    // are read; its commands and every later operation that opens the
    // connection first still work.
    void semesterWindowLeavesTheConnectionClosed() {
        // This window is opened first to show that the connection is open beforehand, so the
        // closed state found later is the doing of the semester window.
        open("CetakBerkas");
        QVERIFY(Module1::Conn->IsOpen());
        // Deleted here because the next open overwrites the pointer and cleanup would no longer
        // reach this window.
        delete window;
        open("CetakNilaiSemester");
        QVERIFY(Module1::Conn);
        QVERIFY(!Module1::Conn->IsOpen());
        // Runs both commands of the window while the connection starts out closed; the two runs
        // and the absence of messages show that neither depends on it being open.
        QVERIFY(test::runSteps(window, {"pick Combo1 " + KA, "pick Combo2 2", "click Command1",
                                        "pick Combo3 KA1A", "pick Combo4 2", "click Command2"})
                    .isEmpty());
        QCOMPARE(ReportControl::runs().size(), 2);
        QVERIFY(MessageBox::messages().isEmpty());

        // Keeps hold of the semester window, which stays alive while the transcript window opens
        // the shared connection again.
        QPointer<QWidget> semester = window;
        open("CetakNilaiTranskrip");
        QVERIFY(Module1::Conn->IsOpen());
        QCOMPARE(items(window->findChild<QComboBox*>("Combo1")),
                 test::column(*folder, "select Distinct Jurusan from Mahasiswa"));
        // Uses the shared recordset directly on the reopened connection. The count must be the six
        // inserted students.
        Module1::Rs3->Open("select count(*) from Mahasiswa", *Module1::Conn);
        QCOMPARE(Module1::Rs3->Value(0).toInt(), 6);
        // Removes the transcript window and puts the semester window back into the member, so
        // cleanup destroys it before the database folder.
        delete window;
        window = semester;
    }
};

// Supplies main with the application object that widgets need. The class with Q_OBJECT stands in a
// source file, so the moc file is included after it.
QTEST_MAIN(TestPrintWindows)
#include "test_printwindows.moc"
