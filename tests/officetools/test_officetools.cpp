/*
 * Works ten office tool windows mostly by key presses and judges each by the text in its labels
 * and tables, the recorded messages and reports, and the rows read back by SQL. A test fills the
 * database through `folder`, hands one window to show(), which keeps it in `screen`, and works it
 * with helpers that find controls by object name. The recorded messages, the report runs and the
 * logged-in operator belong to the whole process, so init() resets them for each test. cleanup()
 * deletes the windows before the folder they work on.
 */
#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/History.h"
#include "data/Operator.h"
#include "data/Password.h"
#include "data/Recordset.h"
#include "data/StudentAccount.h"
#include "grades/GradeRule.h"
#include "officetools/AkunWebMahasiswa.h"
#include "officetools/Cadangan.h"
#include "officetools/DataOperator.h"
#include "officetools/ImporMahasiswa.h"
#include "officetools/ImporNilai.h"
#include "officetools/PengesahanNilai.h"
#include "officetools/PerbaikanNilai.h"
#include "officetools/PeriksaDatabase.h"
#include "officetools/PeriodeAkademik.h"
#include "officetools/RiwayatNilai.h"
#include "printing/preview/PreviewWindow.h"
#include "printing/preview/ReportControl.h"
#include "sheets/Workbooks.h"
#include "shell/core/Module1.h"
#include "support/Holds.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Windows.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

#include <memory>

using tovarin::printing::ReportControl;
using tovarin::test::lastMessage;
using tovarin::test::TestFolder;
using tovarin::ui::MessageBox;
namespace data = tovarin::data;

namespace {

// A workbook whose first sheet holds `rows`; a field that reads as a whole
// number is written as a number cell, as a spreadsheet program keeps a NIM
// or a mark typed into it.
void writeWorkbook(const QString& path, const QList<QStringList>& rows) {
    // The UTF-8 bytes sit in a named variable because constData() points into them; those of a
    // temporary would be gone once its statement ended.
    const QByteArray file = path.toUtf8();
    lxw_workbook* book = workbook_new(file.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            bool number = false;
            // `number` turns true only if the whole field parses: "2501001" and "80" become number
            // cells, "MI" and "1oo" stay text. A code with leading zeros would lose them here,
            // since "007" is written as 7.
            const qlonglong n = rows[r][c].toLongLong(&number);
            if (number)
                worksheet_write_number(sheet, r, c, double(n), nullptr);
            else
                worksheet_write_string(sheet, r, c, rows[r][c].toUtf8().constData(), nullptr);
        }
    // Closing is what writes the file and frees the workbook, so nothing is on disk before it. A
    // failed QCOMPARE in a helper returns from the helper alone: the test is marked failed, but
    // its caller goes on.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// Replaces a file already at `path`, which lets a test mend or spoil a file between two steps of a
// window. The bytes go out as given, so text that is not valid UTF-8 can be written too.
void writeFile(const QString& path, const QByteArray& bytes) {
    // `f` closes when the function returns, so the bytes are on disk before a window is asked to
    // read them.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The office's tool windows, driven by the keyboard; what they stored is
// read back with SQL.
class TestOfficeTools : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    // The window deletes itself when closed, and a QPointer then turns null. The closing test
    // waits for just that, and the delete in cleanup() does nothing for a window already gone.
    QPointer<QWidget> screen;

    // Looks through all levels below the window for a control with both this name and this type; a
    // label asked for as a line edit is not found. `screen` must hold a window when it is called.
    template <typename T> T* child(const char* name) const {
        T* w = screen->findChild<T*>(QString::fromLatin1(name));
        // qFatal ends the whole test program, not just the one test. A QVERIFY could not stand
        // here, as it returns without a value, and a null pointer would crash in the caller.
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QTableWidget* table(const char* name) const { return child<QTableWidget>(name); }
    QString label(const char* name) const { return child<QLabel>(name)->text(); }

    // Brings the window up and waits until it is active, because hasFocus() is true only within an
    // active window and several helpers rely on it. A window from an earlier call is not deleted
    // here, so a test calls this once.
    void show(QWidget* w) {
        screen = w;
        // Set before anything can close the window. The deletion after a close is deferred to the
        // event loop, so `screen` turns null a little later than the key press that closes it.
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen));
    }
    // Types into a box, replacing what it held.
    void type(const char* name, const QString& text) {
        QLineEdit* box = child<QLineEdit>(name);
        box->setFocus();
        // Selecting all and pressing Backspace empties the box even when `text` is empty and no
        // further key follows; type("TxtKelas", "") clears the class this way.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        // The box must hold exactly what was typed. A box that changes its input, such as one
        // turning letters to capitals, would fail here; typeAndEnter makes no such comparison and
        // serves for those.
        QCOMPARE(box->text(), text);
    }
    // Enter on a focused button clicks it.
    void press(const char* name) {
        QPushButton* b = child<QPushButton>(name);
        // A disabled button ignores keys, so without this check the press would pass unnoticed and
        // a later comparison would fail for an unclear reason.
        QVERIFY2(b->isEnabled(), name);
        b->setFocus();
        // The tests read messages, tables and stored rows right after press() returns, so they
        // count on the click being handled within this key press.
        QTest::keyClick(b, Qt::Key_Return);
    }
    // `entry` must match a list entry in full, with its case and inner spaces.
    void pick(const char* box, const QString& entry) {
        QComboBox* c = child<QComboBox>(box);
        const int index = c->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry));
        c->setFocus();
        // Stops one entry short so that the Down key makes the choice, as a user's key would;
        // setting the index from code does not send the combo box's activated signal. For the
        // first entry the index becomes -1, which is no choice, and Down then moves to entry 0.
        c->setCurrentIndex(index - 1);
        QTest::keyClick(c, Qt::Key_Down);
        // Down skips disabled entries, so the result is compared by its text.
        QCOMPARE(c->currentText(), entry);
    }
    // Types into a box key by key and presses Enter there.
    void typeAndEnter(const char* name, const QString& keys) {
        QWidget* box = child<QWidget>(name);
        // The focus is awaited, not set: this checks that Enter in the box before led here. A test
        // that comes from elsewhere has to focus the box itself first, as the one for "TxtKelas"
        // does.
        QTRY_VERIFY2(box->hasFocus(), name);
        // Nothing is cleared first, so the box should be empty. The text is not compared
        // afterwards because the window may change it: "siti" is stored as SITI.
        QTest::keyClicks(box, keys);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The students' accounts as the office's owner reads them: NIM, whether
    // the first password is still to be changed, and the hash.
    QStringList studentAccounts() const {
        // `owner` is declared before the recordset, so the recordset is destroyed first and the
        // connection it reads from outlives it.
        data::Connection owner;
        owner.OpenAsOwner(data::connectionStringFor(folder->ownerPath()));
        data::Recordset rs;
        rs.Open("select NIM, HarusGanti, Sandi from AkunMahasiswa order by NIM", owner);
        QStringList out;
        // One row reads as "2501001|1|" followed by the hash. Callers split at "|" and take part 2
        // as the hash, and the order by NIM lets them match entry 0 with the first letter.
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.Text("NIM") + "|" + rs.Text("HarusGanti") + "|" + rs.Text("Sandi");
        return out;
    }
    // The letters the window's preview holds, as their PDF reads: per
    // student "NIM password", the password the one on his letter.
    QStringList letters() {
        // Without an open preview, or if the PDF cannot be saved, the list is empty, and the
        // callers' comparison of its size reports it. A preview left over from an earlier print
        // should be deleted before the next one is read.
        auto* preview = child<tovarin::printing::ReportControl>("CR")->preview();
        if (!preview)
            return {};
        // The directory is removed with the PDF in it when the function returns.
        QTemporaryDir dir;
        const QString pdf = dir.filePath("surat.pdf");
        if (!preview->savePdf(pdf))
            return {};
        QProcess p;
        // Needs pdftotext on the search path. -layout keeps a caption and its value on one text
        // line, and "-" sends the text to standard output. If the program does not start, the text
        // is empty and no letters are found.
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(30000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QStringList out;
        static const QRegularExpression nim("NIM\\s*:\\s*(\\d+)");
        // Exactly ten capitals or digits with white space after them count as the password; a
        // longer or shorter run does not match.
        static const QRegularExpression password("Sandi pertama\\s+([A-Z0-9]{10})\\s");
        // pdftotext ends each page with a form feed, so the parts are the pages plus an empty last
        // one. That one has no NIM and is skipped below.
        for (const QString& page : text.split('\f')) {
            const auto n = nim.match(page);
            const auto w = password.match(page);
            // A letter whose password cannot be read is kept as "2501001 ?", so the count of
            // letters stays right and the failure shows up when the password is compared with the
            // hash.
            if (n.hasMatch())
                out << n.captured(1) + " " + (w.hasMatch() ? w.captured(1) : "?");
        }
        return out;
    }
    // The operators as the office would read them: name, status and the
    // password their hash was made of, among `passwords`.
    QStringList operators(const QStringList& passwords = {"RAHASIA", "BARU"}) const {
        // A hash cannot be turned back into its password, so each candidate is tried against it.
        // The result reads "BUDI OPERATOR RAHASIA", or ends in "?" if none fits or the stored
        // value is no hash at all. Comparing two such lists therefore also reveals a changed
        // password, as long as the old one was among the candidates.
        QStringList out;
        for (const QString& row :
             rows("select NamaOpr, Status, PasswordOpr from Operator order by NamaOpr")) {
            const QStringList cells = row.split('|');
            QString password = "?";
            for (const QString& p : passwords)
                if (data::looksLikePasswordHash(cells[2]) && data::verifyPassword(cells[2], p))
                    password = p;
            out << cells[0] + " " + cells[1] + " " + password;
        }
        return out;
    }
    // The window of the operators, ADMIN logged in, BUDI a restricted
    // operator.
    void openOperators() {
        // ADMIN is the one administrator here, and the tests about the last administrator build on
        // that. Both records are stored before the window is made, so its list shows them on
        // opening.
        folder->addOperator("ADMIN", "RAHASIA", "ADMINISTRATOR");
        folder->addOperator("BUDI", "RAHASIA", "OPERATOR");
        // Replaces the BUDI that init() logged in.
        data::history::setOperator("ADMIN");
        show(new DataOperator);
    }
    // The table's texts row by row, in the order displayed. A cell without an item gives a null
    // string, which compares equal to "", so an expected row can write "" for it.
    static QList<QStringList> cells(const QTableWidget* t) {
        QList<QStringList> out;
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < t->columnCount(); ++c)
                row << (t->item(r, c) ? t->item(r, c)->text() : QString());
            out << row;
        }
        return out;
    }
    // Gives one string per row with the fields joined by "|", in the order of the query's columns.
    // A query that can return several rows needs an "order by" before its result is compared.
    QStringList rows(const QString& query) const { return tovarin::test::rows(*folder, query); }
    QString file(const QString& name) const { return folder->path() + "/" + name; }

    // A class MI1A of three students and one of MI1B; lecturer D01 teaches
    // course 1101 to both.
    void fillClasses() {
        // Makes no rows in Nilai; tests that need stored grades add their own. The students'
        // numbers run on across the classes: 2501001 to 2501003 are in MI1A, 2501004 is in MI1B.
        folder->exec("insert into Dosen (KodeDsn, NamaDsn) values ('D01', 'ANDI WIJAYA')");
        folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values "
                     "('1101', 'ALGORITMA', 3, '1')");
        folder->exec("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values "
                     "('D01', '1101', 'MI1A'), ('D01', '1101', 'MI1B')");
        for (const auto& [nim, name, kelas] :
             {std::tuple{"2501001", "AGUS", "MI1A"}, std::tuple{"2501002", "BUDI", "MI1A"},
              std::tuple{"2501003", "CITRA", "MI1A"}, std::tuple{"2501004", "DEWI", "MI1B"}}) {
            // No columns are named, so the ten values go by position: NIM, name, department,
            // class, then the numbers. A change in the order of the table's columns has to be
            // followed here and in the other inserts written this way.
            folder->exec("insert into Mahasiswa values (?, ?, 'MANAJEMEN INFORMATIKA', ?, 1, 0, "
                         "0, 0, 0, 0)",
                         {nim, name, kelas});
            folder->exec("insert into TransNilai (NIM, NamaMhs, Kelas) values (?, ?, ?)",
                         {nim, name, kelas});
        }
    }

    // The import window on course 1101 of class MI1A, with `csv` as its file.
    void openMarksOfMI1A(const QByteArray& csv) {
        // The file is in place before its name is typed. Its lines are not judged until the test
        // presses "CmdPeriksa", and a test may write other content to the same name and check
        // again.
        writeFile(file("nilai.csv"), csv);
        show(new ImporNilai);
        // The entries are the code, five spaces and the name, and pick() compares the full text.
        pick("Combo1", "D01     ANDI WIJAYA");
        pick("Combo2", "1101     ALGORITMA");
        pick("Combo3", "MI1A");
        type("TxtBerkas", file("nilai.csv"));
    }

private slots:
    // Every tool window is left with Alt+T, as the other screens are, and
    // with Escape, wherever the focus is; the others of its buttons answer
    // their underlined letters too.
    void everyToolWindowClosesByKeyboard_data() {
        // The number in "window" is the position in `names` and also the case in the test's
        // switch, so the two lists must keep the same order. The names serve as row titles only.
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("escape"); // else Alt+T
        const char* const names[] = {"Impor Data Mahasiswa",   "Impor Nilai",
                                     "Cadangan dan Pemulihan", "Periksa Database",
                                     "Riwayat Nilai",          "Data Operator",
                                     "Periode Akademik",       "Pengesahan Nilai",
                                     "Perbaikan Nilai",        "Akun Web Mahasiswa"};
        // Two rows per window, which makes twenty for the ten names.
        for (int i = 0; i < int(std::size(names)); ++i) {
            QTest::addRow("%s, Alt+T", names[i]) << i << false;
            QTest::addRow("%s, Escape", names[i]) << i << true;
        }
    }
    void everyToolWindowClosesByKeyboard() {
        QFETCH(int, window);
        QFETCH(bool, escape);
        QWidget* w = nullptr;
        // The default case stands for position 9. A window added to the names needs its own case
        // as well, or its rows would open AkunWebMahasiswa again.
        switch (window) {
        case 0:
            w = new ImporMahasiswa;
            break;
        case 1:
            w = new ImporNilai;
            break;
        case 2:
            w = new Cadangan;
            break;
        case 3:
            w = new PeriksaDatabase;
            break;
        case 4:
            w = new RiwayatNilai;
            break;
        case 5:
            w = new DataOperator;
            break;
        case 6:
            w = new PeriodeAkademik;
            break;
        case 7:
            w = new PengesahanNilai;
            break;
        case 8:
            w = new PerbaikanNilai;
            break;
        default:
            w = new AkunWebMahasiswa;
            break;
        }
        show(w);
        QStringList letters;
        // For "&Tutup" the letter found is "t". Letters are compared in lower case because Alt
        // shortcuts ignore case. Two buttons sharing a letter would make the shortcut ambiguous,
        // and Qt then moves the focus between them without clicking either.
        for (QPushButton* b : screen->findChildren<QPushButton*>()) {
            const int amp = b->text().indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(b->objectName() + " has no underlined letter"));
            const QString letter = b->text().mid(amp + 1, 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable("two buttons answer Alt+" + letter));
            letters << letter;
        }
        // The key goes to the control that has the focus when the window opens, as a user's would,
        // so a control that swallows Escape or Alt+T there is noticed. With no focused control the
        // window itself gets it.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : screen.data();
        if (escape)
            QTest::keyClick(focus, Qt::Key_Escape);
        else
            QTest::keyClick(focus, Qt::Key_T, Qt::AltModifier);
        // Waits for the deferred deletion, so the window must really be gone, not just hidden.
        QTRY_VERIFY(!screen);
    }

    // Recording is switched on once, before any window is made; without the records the tests
    // could not read the messages shown or the reports run.
    void initTestCase() {
        MessageBox::setRecording(true);
        ReportControl::setRecording(true);
    }
    // The old records are cleared so that a message of the test before cannot be taken for this
    // one's.
    void init() {
        folder = std::make_unique<TestFolder>();
        MessageBox::clearMessages();
        ReportControl::clearRuns();
        // Several tests log in someone else, so BUDI is set anew each time. marksOfAClass relies
        // on it when it looks for BUDI in the history of the grades.
        data::history::setOperator("BUDI");
    }
    // Runs after failed tests too, so a test that returns early leaves no window behind for the
    // next one.
    void cleanup() {
        // Previews are top-level windows of their own and are looked for by type.
        // topLevelWidgets() returns a list of its own, so deleting windows does not disturb the
        // loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<tovarin::printing::PreviewWindow*>(w))
                delete w;
        // The window goes while the folder still exists, since it may still use the database.
        // Deleting a null `screen` does nothing.
        delete screen;
        folder.reset();
    }

    // An .xlsx with a header row and a bad line stores nothing and names the
    // line; the mended workbook is stored whole, numbered as the student
    // screen numbers.
    void studentsFromAWorkbook() {
        // One student is stored already, so the numbering has to go on after an existing NIM, and
        // "select count(*)" gives 1 for as long as nothing is imported.
        folder->exec("insert into Mahasiswa values ('2501001', 'ANI', 'MANAJEMEN INFORMATIKA', "
                     "'MI1A', 1, 0, 0, 0, 0, 0)");
        const QString book = file("mahasiswa baru.xlsx");
        writeWorkbook(book, {{"Jurusan", "Nama"}, {"MI", "budi"}, {"XX", "CITRA"}, {"KA", "DEWI"}});
        show(new ImporMahasiswa);
        type("TxtBerkas", book);
        press("CmdPeriksa");
        QCOMPARE(cells(table("TblSalah")),
                 QList<QStringList>({{"3", "jurusan \"XX\" tidak dikenal (MI, KA, TK, HT atau "
                                           "nama lengkapnya)"}}));
        QVERIFY(!child<QPushButton>("CmdSimpan")->isEnabled());
        QCOMPARE(rows("select count(*) from Mahasiswa"), QStringList({"1"}));

        // The mended workbook takes the same name, so the box keeps its text and a second check
        // has to read the file afresh.
        writeWorkbook(book, {{"Jurusan", "Nama"}, {"MI", "budi"}, {"KA", "DEWI"}});
        press("CmdPeriksa");
        QCOMPARE(cells(table("TblSalah")), QList<QStringList>());
        QCOMPARE(rows("select count(*) from Mahasiswa"), QStringList({"1"})); // only shown
        QVERIFY(child<QPushButton>("CmdSimpan")->hasFocus());
        QCOMPARE(cells(table("TblMahasiswa")).size(), 2);
        const QList<QStringList> shown = cells(table("TblMahasiswa"));
        // Column 0 is the line in the file and column 1 the NIM. The name typed as "budi" is shown
        // in capitals, and the code "MI" as the full department name with class MI1A.
        QCOMPARE(shown.value(0).mid(2), QStringList({"BUDI", "MANAJEMEN INFORMATIKA", "MI1A"}));
        QCOMPARE(shown.value(1).mid(2), QStringList({"DEWI", "KOMPUTER AKUNTANSI", "KA1A"}));
        QCOMPARE(shown.value(0).value(0), QString("2"));
        QCOMPARE(shown.value(1).value(0), QString("3"));
        press("CmdSimpan");
        QCOMPARE(lastMessage(), QString("2 mahasiswa disimpan"));
        QStringList stored;
        // The NIMs are taken from the window, not written out here, so this checks that the
        // students are stored under the numbers shown before the save. `stored` is in file order
        // and the query in NIM order, so the numbers must also rise with the lines.
        for (const QStringList& row : shown)
            stored << QStringList{row[1], row[2], row[3], row[4]}.join('|');
        QCOMPARE(rows("select NIM, NamaMhs, Jurusan, Kelas from Mahasiswa where NIM <> '2501001' "
                      "order by NIM"),
                 stored);
    }

    // A file that went bad after its check (one bad line among good ones)
    // stores nothing when "Simpan" reads it again, and names the line.
    void studentsFileBadAtTheSave() {
        const QString book = file("mahasiswa baru.xlsx");
        writeWorkbook(book, {{"Jurusan", "Nama"}, {"MI", "budi"}, {"KA", "DEWI"}});
        show(new ImporMahasiswa);
        type("TxtBerkas", book);
        press("CmdPeriksa");
        QVERIFY(child<QPushButton>("CmdSimpan")->isEnabled());
        writeWorkbook(book, {{"Jurusan", "Nama"}, {"MI", "budi"}, {"XX", "CITRA"}, {"KA", "DEWI"}});
        press("CmdSimpan");
        QCOMPARE(cells(table("TblSalah")),
                 QList<QStringList>({{"3", "jurusan \"XX\" tidak dikenal (MI, KA, TK, HT atau "
                                           "nama lengkapnya)"}}));
        QCOMPARE(rows("select count(*) from Mahasiswa"), QStringList({"0"}));
        // After the failed save the button is disabled again, so a new check has to come before
        // another try.
        QVERIFY(!child<QPushButton>("CmdSimpan")->isEnabled());
    }

    // A file that cannot be read is said so, and the table stays empty.
    void studentsFileRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        // Plain text under an .xlsx name, refused for its content.
        QTest::newRow("no workbook") << QByteArray("MI;ANI\n") << "data.xlsx"
                                     << "bukan buku kerja .xlsx yang utuh";
        // The byte 0xff does not occur in UTF-8, so this text cannot be decoded.
        QTest::newRow("not UTF-8") << QByteArray("MI;AN\xff\n") << "data.csv"
                                   << "bukan teks UTF-8; simpan berkas sebagai CSV UTF-8";
        namespace wb = tovarin::test::workbooks;
        // A data function runs before init(), when there is no `folder` yet. The archive is
        // therefore made in a directory of its own and travels in the row as bytes, which the test
        // writes into its own folder.
        QTemporaryDir dir;
        const QString zip = dir.filePath("z.xlsx");
        QVERIFY(wb::writeZip(
            zip, wb::workbook(wb::sharedRow(1, {0, 1}), wb::item("MI") + wb::item("ANI"))));
        QFile made(zip);
        QVERIFY(made.open(QIODevice::ReadOnly));
        QByteArray damaged = made.readAll();
        // Only the checksum stored for the sheet is overwritten; the sheet's content stays as it
        // was. The archive still opens, and the fault is found when that member is read.
        QVERIFY(wb::patch(damaged, "xl/worksheets/sheet1.xml", wb::Field::Crc, 0));
        QTest::newRow("a member damaged")
            << damaged << "data.xlsx"
            << "bukan buku kerja .xlsx yang utuh: bagian xl/worksheets/sheet1.xml rusak (CRC "
               "tidak cocok)";
    }
    void studentsFileRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, why);
        writeFile(file(name), bytes);
        show(new ImporMahasiswa);
        type("TxtBerkas", file(name));
        // Enter in the file box starts the check too, not just the "CmdPeriksa" button.
        QTest::keyClick(child<QLineEdit>("TxtBerkas"), Qt::Key_Return);
        QCOMPARE(lastMessage(), file(name) + ": " + why);
        QCOMPARE(table("TblMahasiswa")->rowCount(), 0);
        QCOMPARE(rows("select count(*) from Mahasiswa"), QStringList({"0"}));
    }

    // The marks of a class from a CSV: the table gives the rule's results,
    // lists who is missing, and "Simpan" stores them as the grade window does.
    void marksOfAClass() {
        fillClasses();
        openMarksOfMI1A("NIM;Absen;Tugas;UTS;UAS\n2501001;80;80;80;80\n2501002;50;60;70;1oo\n");
        press("CmdPeriksa");
        // The third line is bad, and CITRA is left out of the class's first
        // grades: nothing can be stored.
        QCOMPARE(cells(table("TblSalah")),
                 QList<QStringList>(
                     {{"3", "nilai UAS \"1oo\" bukan bilangan bulat 0 sampai 100"},
                      {"", "nilai pertama 1101 disimpan untuk seluruh 3 mahasiswa kelas; belum "
                           "ada: 2501003"}}));
        // 2501002 is not listed here although its line is bad: the student is in the file, just
        // not with usable marks. The error about the missing student has an empty line number, as
        // it belongs to no line.
        QCOMPARE(cells(table("TblKurang")), QList<QStringList>({{"2501003 CITRA"}}));
        QVERIFY(!child<QPushButton>("CmdSimpan")->isEnabled());

        writeFile(file("nilai.csv"), "NIM;Absen;Tugas;UTS;UAS\n2501001;80;80;80;80\n"
                                     "2501002;50;60;70;100\n2501003;90;90;90;90\n");
        press("CmdPeriksa");
        const QList<QStringList> shown = cells(table("TblNilai"));
        QCOMPARE(shown.size(), 3);
        for (const QStringList& row : shown) {
            // Columns 3 to 6 hold the marks. Total, grade and remark are worked out again with the
            // grade rule's own functions, so the window may not differ from them. A total of 84
            // must read "84,00", with a decimal comma.
            const double total = tovarin::grades::weightedTotal(row[3].toInt(), row[4].toInt(),
                                                                row[5].toInt(), row[6].toInt());
            QCOMPARE(row[7], QString::number(total, 'f', 2).replace('.', ','));
            QCOMPARE(row[8], tovarin::grades::gradeForTotal(total));
            QCOMPARE(row[9], tovarin::grades::remarkForGrade(row[8]));
        }
        QCOMPARE(table("TblKurang")->rowCount(), 0);
        press("CmdSimpan");
        // Takes the columns in the order of the query below and leaves out the line, the name and
        // the total.
        QStringList expected;
        for (const QStringList& row : shown)
            expected << QStringList{row[1], row[3], row[4], row[5], row[6], row[8], row[9]}.join(
                '|');
        QCOMPARE(rows("select NIM, Absen, Tugas, UTS, UAS, Grade, Ket from Nilai where KodeMK = "
                      "'1101' and Kelas = 'MI1A' order by NIM"),
                 expected);
        // One name for all recorded changes: the operator init() logged in.
        QCOMPARE(rows("select distinct NamaOpr from RiwayatNilai"), QStringList({"BUDI"}));
    }

    // Marks of a class whose grades a clerk has open on another PC are not
    // stored (that clerk's save would overwrite them); the clerk is told who.
    // The marks go to the course and class picked: a box typed over since
    // (the class after a check, another course's code) stores nothing.
    void marksOnlyUnderTheEntriesPicked_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        QTest::newRow("the class") << "Combo3"
                                   << "MI1B"
                                   << "Kelas harus dipilih dari daftarnya; \"MI1B\" tidak "
                                      "dipilih dari daftar.";
        QTest::newRow("the course") << "Combo2"
                                    << "1102"
                                    << "Mata Kuliah harus dipilih dari daftarnya; \"1102\" "
                                       "tidak dipilih dari daftar.";
    }
    void marksOnlyUnderTheEntriesPicked() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        // Both typed values exist: MI1B is a class that D01 teaches in 1101, and course 1102 is
        // added below. The refusal thus comes from the text not being picked from the list, not
        // from an unknown code.
        fillClasses();
        folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values "
                     "('1102', 'BASIS DATA', 3, '1')");
        // There is no header line in this file, and the check accepts it all the same.
        openMarksOfMI1A("2501001;80;80;80;80\n2501002;50;60;70;100\n2501003;90;90;90;90\n");
        press("CmdPeriksa");
        QVERIFY(child<QPushButton>("CmdSimpan")->isEnabled());
        QComboBox* c = child<QComboBox>(qPrintable(box));
        c->setFocus();
        // Ctrl+A and the keys replace the text of the box without choosing an entry, which is why
        // pick() is not used here.
        QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c, typed);
        MessageBox::clearMessages();
        press("CmdSimpan");
        QCOMPARE(lastMessage(), told);
        QCOMPARE(tovarin::test::count(*folder, "Nilai"), 0);
    }

    // The check works while someone else holds the class; the save needs the hold itself and
    // fails.
    void marksOfAClassOpenElsewhere() {
        fillClasses();
        // The hold's name must be spelt as the window spells it for this class and course, or the
        // two would not meet.
        tovarin::test::holdElsewhere(*folder, "Kelas MI1A mata kuliah 1101");
        openMarksOfMI1A("2501001;80;80;80;80\n2501002;50;60;70;100\n2501003;90;90;90;90\n");
        press("CmdPeriksa");
        // Cleared so that the count below covers the save alone.
        MessageBox::clearMessages();
        press("CmdSimpan");
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY2(
            lastMessage().startsWith(tovarin::test::heldMessage("Kelas MI1A mata kuliah 1101") +
                                     ".\rNilai tidak diimpor"),
            qPrintable(lastMessage()));
        QCOMPARE(tovarin::test::count(*folder, "Nilai"), 0);
        // The other clerk's hold is still the only one: the window neither took it away nor left
        // one of its own.
        QCOMPARE(rows("select Apa from KunciKerja"), QStringList({"Kelas MI1A mata kuliah 1101"}));
        QVERIFY(child<QLabel>("LblHasil")->text().contains("belum disimpan"));
        // The checked marks stay in the window, so the clerk can press "Simpan" again once the
        // class is free.
        QVERIFY(child<QPushButton>("CmdSimpan")->isEnabled());
    }

    // A copy made, a grade changed, the copy restored: the grade is back, the
    // database as it was is kept, and the shared connection reads the
    // restored file.
    void backupAndRestore() {
        fillClasses();
        folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                     "Total, Grade, Ket) values ('MI1A', '1101', '2501001', 'AGUS', 80, 80, 80, "
                     "80, 80, 'B', 'BAIK')");
        show(new Cadangan);
        // A copy's name ends as the engine's copies do (a dump on a server).
        const QString ending = data::backup::copyEnding(folder->path());
        // The copy goes into a subfolder that this test does not create, so making it is left to
        // the backup.
        const QString copy = file("salinan/DBNILAI-copy" + ending);
        type("TxtTujuan", copy);
        press("CmdBuat");
        QVERIFY2(lastMessage().startsWith("Cadangan database sudah dibuat"),
                 qPrintable(lastMessage()));
        QVERIFY(data::backup::isCopyFile(folder->path(), copy));

        // Changed after the copy was made, so a "B" found later can have come only from the copy.
        folder->exec("update Nilai set Grade = 'E' where NIM = '2501001'");
        // A foreign file is refused, nothing changes.
        writeFile(file("bukan" + ending), "bukan database");
        // The name has the right ending, so the file can be refused only for what it contains.
        type("TxtSumber", file("bukan" + ending));
        press("CmdPulihkan");
        QVERIFY2(lastMessage().startsWith("Berkas ini bukan salinan database yang utuh"),
                 qPrintable(lastMessage()));
        QCOMPARE(rows("select Grade from Nilai"), QStringList({"E"}));
        // "Tidak" to the question changes nothing either.
        type("TxtSumber", copy);
        // The answer is set before the press, because the question is asked and answered within
        // it.
        MessageBox::setNextAnswer(MessageBox::Answer::No);
        press("CmdPulihkan");
        QVERIFY2(lastMessage().contains("akan diganti dengan salinan"), qPrintable(lastMessage()));
        QCOMPARE(rows("select Grade from Nilai"), QStringList({"E"}));

        MessageBox::setNextAnswer(MessageBox::Answer::Yes);
        press("CmdPulihkan");
        QVERIFY2(lastMessage().startsWith("Database sudah dipulihkan"), qPrintable(lastMessage()));
        QCOMPARE(rows("select Grade from Nilai"), QStringList({"B"}));
        // rows() reads through the test folder; this reads through the connection the windows
        // share, which must not stay on the database that was replaced.
        data::Recordset rs;
        rs.Open("select Grade from Nilai", *Module1::Conn);
        QCOMPARE(rs.Text("Grade"), QString("B"));
        // The database as it was is kept in the backup folder, and listed.
        const QStringList kept = QDir(data::backup::backupFolder(folder->path()))
                                     .entryList({"DBNILAI-before-restore-*" + ending});
        // Exactly one: the refused file and the question answered with "Tidak" left no such copy
        // behind.
        QCOMPARE(kept.size(), 1);
        QVERIFY(cells(table("TblCadangan")).value(0).value(2).endsWith(kept[0]));
    }

    // The backup is never written over the database or a file that is no
    // copy.
    void backupRefusesItsTarget_data() {
        // The target "catatan" is completed in the test with the engine's ending, which depends on
        // the folder and is not known while the rows are made.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("the database") << "DBNILAI.mdb"
                                      << "Cadangan tidak boleh menimpa database";
        QTest::newRow("another file") << "catatan"
                                      << "Berkas keluaran sudah ada dan bukan database";
    }
    void backupRefusesItsTarget() {
        QFETCH(QString, target);
        QFETCH(QString, message);
        // A file that is no copy, named as the engine's copies are.
        const QString notes = "catatan" + data::backup::copyEnding(folder->path());
        writeFile(file(notes), "catatan");
        show(new Cadangan);
        // The database's name is used as it stands; the other target becomes the name of the notes
        // file just written, so a file is already there.
        type("TxtTujuan", file(target == "catatan" ? notes : target));
        press("CmdBuat");
        QVERIFY2(lastMessage().startsWith(message), qPrintable(lastMessage()));
        // The content is compared for both rows, so a refusal that had emptied the file first
        // would be noticed.
        QFile f(file(notes));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("catatan"));
    }

    // A server's database is not replaced under another client: the restore
    // is refused, nothing changes, and the window's connection works again.
    void restoreWaitsForOtherClients() {
        if (!tovarin::test::TestFolder::onServer())
            QSKIP("server only: a file is restored under its other programs");
        fillClasses();
        show(new Cadangan);
        // The copy is put beside the database and not in the backup folder, so the window's list
        // stays empty.
        const QString copy = file("DBNILAI-copy.dump");
        type("TxtTujuan", copy);
        press("CmdBuat");
        QVERIFY2(lastMessage().startsWith("Cadangan database sudah dibuat"),
                 qPrintable(lastMessage()));
        QCOMPARE(cells(table("TblCadangan")).size(), 0); // not in the backup folder
        // With the students gone the two states can be told apart: 0 means unchanged, 4 would mean
        // restored.
        folder->exec("delete from Mahasiswa");
        // This connection stays open to the end of the test and plays the other client. Nothing is
        // read through it; being connected is enough to stop the restore.
        data::Connection clerk;
        clerk.Open(folder->connectionString());
        type("TxtSumber", copy);
        // The question is answered with Yes, so the refusal comes from the other client and not
        // from the clerk.
        MessageBox::setNextAnswer(MessageBox::Answer::Yes);
        press("CmdPulihkan");
        QVERIFY2(lastMessage().startsWith("Database sedang dipakai komputer lain"),
                 qPrintable(lastMessage()));
        QVERIFY2(lastMessage().contains("Database tidak diubah"), qPrintable(lastMessage()));
        QCOMPARE(rows("select count(*) from Mahasiswa"), QStringList({"0"}));
        // Read through the shared connection, to show that it is usable after the refused restore.
        data::Recordset rs;
        rs.Open("select count(*) from Mahasiswa", *Module1::Conn);
        QCOMPARE(rs.Value(0).toLongLong(), 0);
    }

    // Checks the same window three times: on a fresh database, with a grade that refers to
    // nothing, and with its references mended but its total wrong.
    void healthCheck() {
        show(new PeriksaDatabase);
        press("CmdPeriksa");
        QCOMPARE(label("LblHasil"), QString("Database dalam keadaan baik: tidak ada temuan"));
        QCOMPARE(table("TblTemuan")->rowCount(), 0);
        // The clerks' role may not run the server's own storage check: the
        // window says it did not run, and where to read how to enable it.
        QCOMPARE(child<QLabel>("LblCatatan")->isVisible(), tovarin::test::TestFolder::onServer());
        if (tovarin::test::TestFolder::onServer())
            QVERIFY(label("LblCatatan").contains("amcheck"));

        // Neither the student nor the course exists, as fillClasses() is not called. The marks,
        // total and grade agree with each other, so these two missing references are the only
        // findings.
        folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                     "Total, Grade, Ket) values ('MI1A', '1101', '2599999', 'HILANG', 0, 0, 0, 0, "
                     "0, 'E', 'GAGAL')");
        press("CmdPeriksa");
        QCOMPARE(label("LblHasil"), QString("2 temuan"));
        const QList<QStringList> found = cells(table("TblTemuan"));
        QCOMPARE(found.size(), 2);
        // The order counts: the missing student comes before the missing course.
        QCOMPARE(found, QList<QStringList>({{"Nilai", "NIM 2599999, KodeMK 1101, Kelas MI1A",
                                             "mahasiswa tidak ada di tabel Mahasiswa"},
                                            {"Nilai", "KodeMK 1101, NIM 2599999, Kelas MI1A",
                                             "mata kuliah tidak ada di tabel MataKuliah"}}));
        // A total the marks do not give names what it should be.
        folder->exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1101', 'A', 3, "
                     "'1')");
        folder->exec("insert into Mahasiswa values ('2599999', 'HILANG', 'MANAJEMEN INFORMATIKA', "
                     "'MI1A', 1, 0, 0, 0, 0, 0)");
        // Student and course exist by now, so both earlier findings must vanish. The total is
        // still 0 while the UAS mark is 100, which leaves one finding.
        folder->exec("update Nilai set UAS = 100");
        press("CmdPeriksa");
        const double total = tovarin::grades::weightedTotal(0, 0, 0, 100);
        // The expected total comes from the grade rule, so this text follows if the weights
        // change.
        QCOMPARE(cells(table("TblTemuan")),
                 QList<QStringList>(
                     {{"Nilai", "NIM 2599999, KodeMK 1101, Kelas MI1A",
                       QString("Total 0, seharusnya %1 menurut nilai 0, 0, 0, 100").arg(total)}}));
    }

    // A period typed and stored, then made the current one; a code that is
    // not a period's is refused, nothing stored.
    void academicPeriods() {
        // Gives the fresh folder's current period a fixed code and name; its dates are left as
        // they are and turn up in the comparison further down.
        folder->exec("update Periode set Kode = '20261', Nama = '2026/2027 Ganjil' where Aktif = "
                     "1");
        show(new PeriodeAkademik);
        QCOMPARE(label("LblBerjalan"), QString("Periode berjalan: 2026/2027 Ganjil (20261)"));
        QCOMPARE(table("TblPeriode")->rowCount(), 1);
        // Four digits where five are asked for. The other boxes are filled properly, so the code
        // alone can be the reason for the refusal.
        type("TxtKode", "2026");
        type("TxtNama", "2026/2027 Genap");
        type("TxtMulai", "2027-02-01");
        type("TxtSelesai", "2027-07-31");
        QTest::keyClick(child<QLineEdit>("TxtSelesai"), Qt::Key_Return);
        QVERIFY2(lastMessage().startsWith("Kode periode harus lima angka"),
                 qPrintable(lastMessage()));
        QCOMPARE(rows("select count(*) from Periode"), QStringList{"1"});
        // Only the code is typed again: the other boxes must have kept their text after the
        // refusal.
        type("TxtKode", "20262");
        QTest::keyClick(child<QLineEdit>("TxtSelesai"), Qt::Key_Return);
        QCOMPARE(lastMessage(), QString("Periode 20262 sudah disimpan"));
        // No row is chosen first, so the button has to act on the period just stored.
        press("CmdBerjalan");
        // Making 20262 current also took the mark from 20261, so one period is current and not
        // two.
        QCOMPARE(rows("select Kode, Nama, Mulai, Selesai, Aktif from Periode order by Kode"),
                 (QStringList{"20261|2026/2027 Ganjil|2026-08-01|2027-01-31|0",
                              "20262|2026/2027 Genap|2027-02-01|2027-07-31|1"}));
        QCOMPARE(label("LblBerjalan"), QString("Periode berjalan: 2026/2027 Genap (20262)"));
        // A grade stored now is of the new period.
        folder->exec("insert into Nilai (Kelas, KodeMK, NIM, UAS) values ('MI1A', '1101', "
                     "'2501001', 80)");
        // The insert names no period and no window took part, so the database itself must have
        // filled in the current one.
        QCOMPARE(rows("select Periode from Nilai"), QStringList{"20262"});
    }

    // The current period's classes with their states: a class with a mark
    // missing is refused, naming the student; a complete one is submitted,
    // validated and opened again with a reason.
    void validationOfGrades() {
        // Both this test and the one for corrections log in as the registrar before their window
        // is made.
        folder->loginAsRegistrar();
        folder->exec("update Periode set Kode = '20261', Nama = '2026/2027 Ganjil' where Aktif = "
                     "1");
        fillClasses();
        // The class MI1A gets its full marks and MI1B none, which gives one class ready to submit
        // and one that is not.
        for (const char* nim : {"2501001", "2501002", "2501003"})
            folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                         "Total, Grade, Ket) values ('MI1A', '1101', ?, '', 80, 80, 80, 80, 80, "
                         "'B', 'BAIK')",
                         {nim});
        data::history::setOperator("RINA");
        show(new PengesahanNilai);
        QCOMPARE(label("LblPeriode"), QString("Periode: 2026/2027 Ganjil (20261)"));
        // The fifth and sixth columns are the students and those still without marks: 3 and 0 for
        // MI1A, 1 and 1 for MI1B.
        QCOMPARE(cells(table("TblKelas")),
                 (QList<QStringList>{
                     {"1101", "ALGORITMA", "MI1A", "ANDI WIJAYA", "3", "0", "Draf", "", ""},
                     {"1101", "ALGORITMA", "MI1B", "ANDI WIJAYA", "1", "1", "Draf", "", ""}}));
        QTableWidget* list = table("TblKelas");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        // One Down reaches row 1 only if row 0 was current when the window opened.
        QCOMPARE(list->currentRow(), 1);
        press("CmdAjukan");
        QVERIFY2(lastMessage().endsWith("Nilai yang belum diisi:\r2501004 DEWI"),
                 qPrintable(lastMessage()));
        QTest::keyClick(list, Qt::Key_Up);
        // A draft cannot be validated directly; it has to be submitted first.
        press("CmdSahkan");
        QVERIFY2(lastMessage().contains("belum diajukan"), qPrintable(lastMessage()));
        press("CmdAjukan");
        QCOMPARE(lastMessage(), QString("Nilai mata kuliah 1101 kelas MI1A sudah diajukan"));
        list->setFocus();
        // The class stays chosen after its state has changed, so the next button acts on the same
        // one.
        QCOMPARE(list->currentRow(), 0);
        press("CmdSahkan");
        QCOMPARE(lastMessage(),
                 QString("Nilai mata kuliah 1101 kelas MI1A sudah disahkan: nilainya final dan "
                         "dikunci"));
        QCOMPARE(rows("select Periode, KodeMK, Kelas, Status, DiajukanOleh, DisahkanOleh from "
                      "StatusNilai"),
                 QStringList{"20261|1101|MI1A|Final|RINA|RINA"});
        // The list shows the new state without the window being opened again.
        QCOMPARE(cells(list)[0][6], QString("Final"));
        // Opening a final class again needs a reason; without one nothing is changed and the
        // window asks for it.
        press("CmdBuka");
        QCOMPARE(lastMessage(), QString("Tulis dulu alasan membuka kembali"));
        type("TxtAlasan", "UAS salah ketik");
        QTest::keyClick(child<QLineEdit>("TxtAlasan"), Qt::Key_Return);
        QCOMPARE(lastMessage(), QString("Nilai mata kuliah 1101 kelas MI1A dibuka kembali (draf)"));
        QCOMPARE(rows("select Status from StatusNilai"), QStringList{"Draf"});
        // The stored reason is followed by the operator's name in brackets; what comes after the
        // name is not compared.
        QVERIFY(rows("select AlasanBuka from StatusNilai")[0].startsWith("UAS salah ketik (RINA"));
    }

    // A final grade corrected with the reason typed: stored by the grade
    // rule, recorded with reason and approver, the class still final.
    void correctionOfAFinalGrade() {
        folder->loginAsRegistrar();
        fillClasses();
        for (const char* nim : {"2501001", "2501002", "2501003"})
            folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                         "Total, Grade, Ket) values ('MI1A', '1101', ?, 'X', 80, 80, 80, 80, 80, "
                         "'B', 'BAIK')",
                         {nim});
        // The period is read from the table because this test gives it no code of its own.
        const QString periode = rows("select Kode from Periode where Aktif = 1").value(0);
        // The class is made final directly in the table, so the test does not depend on the
        // validation window.
        folder->exec("insert into StatusNilai (Periode, KodeMK, Kelas, Status, DisahkanOleh) "
                     "values (?, '1101', 'MI1A', 'Final', 'RINA')",
                     {periode});
        data::history::setOperator("RINA");
        show(new PerbaikanNilai);
        type("TxtNIM", "2501002");
        QTest::keyClick(child<QLineEdit>("TxtNIM"), Qt::Key_Return);
        type("TxtKodeMK", "1101");
        QTest::keyClick(child<QLineEdit>("TxtKodeMK"), Qt::Key_Return);
        // The marks are loaded once both NIM and course are entered, and the label shows the
        // stored ones with the state of the class.
        QVERIFY2(label("LblTersimpan").contains("(Final): Absen 80"),
                 qPrintable(label("LblTersimpan")));
        for (const auto& [box, mark] : {std::pair{"TxtAbsen", "90"}, std::pair{"TxtTugas", "90"},
                                        std::pair{"TxtUTS", "90"}, std::pair{"TxtUAS", "95"}})
            type(box, mark);
        QTest::keyClick(child<QLineEdit>("TxtUAS"), Qt::Key_Return);
        // The first Enter leaves the last mark, and this one goes to whatever has the focus then.
        // No reason is typed yet, so the correction is refused and UAS stays 80 in the table.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(lastMessage(), QString("Alasan perbaikan harus diisi"));
        QCOMPARE(rows("select UAS from Nilai where NIM = '2501002'"), QStringList{"80"});
        type("TxtAlasan", "UAS salah baca");
        QTest::keyClick(child<QLineEdit>("TxtAlasan"), Qt::Key_Return);
        QCOMPARE(lastMessage(), QString("Nilai 2501002 mata kuliah 1101 sudah diperbaiki"));
        // Marks of 90, 90, 90 and 95 give total 92 and grade A, in place of 80 and B. The cast
        // makes the total a text that can be compared.
        QCOMPARE(rows("select Absen, UAS, cast(Total as text), Grade, Ket from Nilai where NIM = "
                      "'2501002'"),
                 QStringList{"90|95|92|A|MEMUASKAN"});
        // The three inserts above are recorded as changes too, but without a reason; the condition
        // leaves the correction alone. RINA appears twice, as operator and as approver.
        QCOMPARE(rows("select NamaOpr, Alasan, Pengesah, Periode, UASLama, UASBaru from "
                      "RiwayatNilai where Alasan is not null"),
                 QStringList{"RINA|UAS salah baca|RINA|" + periode + "|80|95"});
        QCOMPARE(rows("select Status from StatusNilai"), QStringList{"Final"});
    }

    // The operators kept by the keyboard: one added with a role and a
    // password typed twice (stored as the tool stores it), a role changed, a
    // password set, one removed after the question.
    // First passwords for a class, then one student's again: only hashes
    // are stored, each letter holds the password of its own student's hash,
    // and a password is never shown in a message.
    void studentAccountsFromTheirWindow() {
        fillClasses();
        // The letter's report file and kop.txt are copied from the source tree, so
        // TOVARIN_SOURCE_DIR must be set for this test. Without the report there would be no
        // letters to read.
        for (const char* name : {"sandi web mahasiswa.rpt", "kop.txt"})
            QFile::copy(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + "/reports/" + name,
                        file(name));
        show(new AkunWebMahasiswa);
        pick("CboJurusan", "MANAJEMEN INFORMATIKA");
        QCOMPARE(table("TblAkun")->rowCount(), 0);
        // typeAndEnter waits for the focus, which is elsewhere after the department was picked.
        // The class typed as "mi1a" finds MI1A.
        child<QLineEdit>("TxtKelas")->setFocus();
        typeAndEnter("TxtKelas", "mi1a");
        QCOMPARE(cells(table("TblAkun")),
                 QList<QStringList>({{"2501001", "AGUS", "MI1A", "belum ada"},
                                     {"2501002", "BUDI", "MI1A", "belum ada"},
                                     {"2501003", "CITRA", "MI1A", "belum ada"}}));
        press("CmdBuat");
        // No answer was set, yet the accounts are made, so a question without a set answer counts
        // as agreed to.
        QCOMPARE(lastMessage(), QString("Buat sandi pertama yang baru untuk 3 mahasiswa? Sandi "
                                        "lama mereka tidak berlaku lagi."));
        const QStringList stored = studentAccounts();
        QCOMPARE(stored.size(), 3);
        const QStringList given = letters();
        QCOMPARE(given.size(), 3);
        // Accounts come in NIM order and letters in page order, and both must name the same
        // student at each position. The "1" says that the first password still has to be changed.
        for (int i = 0; i < 3; ++i) {
            const QStringList account = stored[i].split('|');
            const QStringList letter = given[i].split(' ');
            QCOMPARE(letter[0], account[0]);
            QCOMPARE(account[1], QString("1"));
            QVERIFY2(data::looksLikePasswordHash(account[2]), qPrintable(account[2]));
            QVERIFY2(data::verifyPassword(account[2], letter[1]), qPrintable(given[i]));
            // Goes through all recorded messages, not just the last, so a password shown in
            // passing would be found as well.
            for (const auto& m : MessageBox::messages())
                QVERIFY(!m.text.contains(letter[1]));
        }
        QCOMPARE(cells(table("TblAkun")).value(1).value(3), QString("sandi pertama belum diganti"));

        // BUDI's again: his letter alone, the others' hashes as they were.
        delete child<tovarin::printing::ReportControl>("CR")->preview();
        // Row 0 is selected from code and the Down key moves on to BUDI, so the window learns of
        // the choice through the keyboard.
        QTableWidget* list = table("TblAkun");
        list->setFocus();
        list->selectRow(0);
        QTest::keyClick(list, Qt::Key_Down);
        press("CmdSetel");
        QCOMPARE(lastMessage(), QString("Sandi web mahasiswa 2501002 (BUDI) diganti dengan sandi "
                                        "pertama yang baru?"));
        const QStringList again = studentAccounts();
        // The whole entries are compared, hash included, so the accounts of the other two students
        // must be untouched.
        QCOMPARE(again[0], stored[0]);
        QCOMPARE(again[2], stored[2]);
        QVERIFY(again[1] != stored[1]);
        const QStringList letter = letters();
        QCOMPARE(letter.size(), 1);
        QVERIFY(letter[0].startsWith("2501002 "));
        QVERIFY(data::verifyPassword(again[1].split('|')[2], letter[0].split(' ')[1]));

        // The whole department: the class of MI1B too.
        MessageBox::setNextAnswer(MessageBox::Answer::No);
        // An empty class box stands for the whole department. The "No" set above is still waiting,
        // as listing the students asks nothing; the question of "CmdBuat" uses it up.
        type("TxtKelas", "");
        press("CmdTampil");
        QCOMPARE(table("TblAkun")->rowCount(), 4);
        press("CmdBuat");
        QCOMPARE(lastMessage(), QString("Buat sandi pertama yang baru untuk 4 mahasiswa? Sandi "
                                        "lama mereka tidak berlaku lagi."));
        // After "No" all three accounts are as before, and the fourth student has none.
        QCOMPARE(studentAccounts(), again);
    }

    void operatorsFromTheirWindow() {
        openOperators();
        QCOMPARE(cells(table("TblOperator")),
                 QList<QStringList>({{"ADMIN", "ADMINISTRATOR"}, {"BUDI", "OPERATOR"}}));
        // The name is typed in small letters and stored as SITI. No focus is set first, so the
        // window must open with the focus in this box.
        typeAndEnter("TxtNama", "siti");
        QTRY_VERIFY(child<QComboBox>("CboStatus")->hasFocus());
        QTest::keyClick(child<QComboBox>("CboStatus"), Qt::Key_Down);
        QCOMPARE(child<QComboBox>("CboStatus")->currentText(), QString("OPERATOR"));
        QTest::keyClick(child<QComboBox>("CboStatus"), Qt::Key_Return);
        // Typed in small letters, while the stored hash fits "RAHASIA": the password is turned to
        // capitals before it is hashed.
        typeAndEnter("TxtPassword", "rahasia");
        typeAndEnter("TxtUlangi", "rahasia");
        QTRY_VERIFY(child<QPushButton>("CmdTambah")->hasFocus());
        QTest::keyClick(child<QPushButton>("CmdTambah"), Qt::Key_Return);
        QCOMPARE(lastMessage(), QString("Operator SITI ditambahkan dengan peran OPERATOR."));
        QCOMPARE(operators(), QStringList({"ADMIN ADMINISTRATOR RAHASIA", "BUDI OPERATOR RAHASIA",
                                           "SITI OPERATOR RAHASIA"}));
        QCOMPARE(table("TblOperator")->rowCount(), 3);

        // SITI chosen in the list, made an administrator.
        QTableWidget* list = table("TblOperator");
        list->setFocus();
        // Three presses end on the last of the three rows, whether the list started with no
        // current row or with the first one.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        // Choosing a row copies its name into the box, and the buttons then act on that name.
        QCOMPARE(child<QLineEdit>("TxtNama")->text(), QString("SITI"));
        pick("CboStatus", "ADMINISTRATOR");
        press("CmdUbahStatus");
        QCOMPARE(lastMessage(), QString("Peran operator SITI sekarang ADMINISTRATOR."));

        type("TxtNama", "BUDI");
        type("TxtPassword", "BARU");
        type("TxtUlangi", "BARU");
        press("CmdGantiPassword");
        QCOMPARE(lastMessage(), QString("Password operator BUDI sudah diganti."));

        type("TxtNama", "ADMIN");
        // ADMIN is the operator logged in, yet the question is asked first; the "No" ends it
        // before any refusal.
        MessageBox::setNextAnswer(MessageBox::Answer::No);
        press("CmdHapus");
        QCOMPARE(lastMessage(), QString("Operator ADMIN akan dihapus. Lanjutkan?"));
        type("TxtNama", "SITI");
        // The "No" above held for one question. This one has no set answer and goes through.
        press("CmdHapus");
        QCOMPARE(lastMessage(), QString("Operator SITI sudah dihapus."));
        QCOMPARE(operators(), QStringList({"ADMIN ADMINISTRATOR RAHASIA", "BUDI OPERATOR BARU"}));
        QCOMPARE(cells(table("TblOperator")),
                 QList<QStringList>({{"ADMIN", "ADMINISTRATOR"}, {"BUDI", "OPERATOR"}}));
    }

    // What the window refuses leaves the operators as they were.
    void operatorWindowRefuses_data() {
        // ADMIN is the only administrator in each row, as openOperators() stores it. "loggedIn"
        // need not be a stored operator, and ANI is not one.
        QTest::addColumn<QString>("loggedIn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("said");
        QTest::newRow("remove the operator logged in")
            << "ADMIN"
            << "ADMIN"
            << ""
            << ""
            << "CmdHapus"
            << "Operator ADMIN sedang login dan tidak dapat dihapus.";
        QTest::newRow("take the role of the operator logged in")
            << "ADMIN"
            << "ADMIN"
            << ""
            << ""
            << "CmdUbahStatus"
            << "Operator ADMIN sedang login: perannya tidak dapat diubah dari login ini.";
        // ANI is logged in here because ADMIN would be refused earlier, for being the operator
        // logged in; only with someone else is the rule about the last administrator reached.
        QTest::newRow("remove the last administrator")
            << "ANI"
            << "ADMIN"
            << ""
            << ""
            << "CmdHapus"
            << "ADMIN adalah administrator terakhir: harus selalu ada satu administrator. "
               "Tambahkan dulu administrator lain.";
        QTest::newRow("the last administrator made restricted")
            << "ANI"
            << "ADMIN"
            << ""
            << ""
            << "CmdUbahStatus"
            << "ADMIN adalah administrator terakhir: harus selalu ada satu administrator. "
               "Tambahkan dulu administrator lain.";
        QTest::newRow("add a name stored already") << "ADMIN"
                                                   << "BUDI"
                                                   << "X"
                                                   << "X"
                                                   << "CmdTambah"
                                                   << "Operator BUDI sudah ada";
        QTest::newRow("add with passwords that differ") << "ADMIN"
                                                        << "SITI"
                                                        << "SATU"
                                                        << "DUA"
                                                        << "CmdTambah"
                                                        << "Password dan ulangannya tidak sama";
        QTest::newRow("add without a password") << "ADMIN"
                                                << "SITI"
                                                << ""
                                                << ""
                                                << "CmdTambah"
                                                << "Password harus diisi";
        QTest::newRow("add without a name") << "ADMIN"
                                            << ""
                                            << "X"
                                            << "X"
                                            << "CmdTambah"
                                            << "Isi dulu nama operator";
        // ANI is not stored, so there is no operator whose password could be set.
        QTest::newRow("a password for nobody") << "ADMIN"
                                               << "ANI"
                                               << "X"
                                               << "X"
                                               << "CmdGantiPassword"
                                               << "Operator ANI tidak ada.";
    }
    void operatorWindowRefuses() {
        QFETCH(QString, loggedIn);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, button);
        QFETCH(QString, said);
        openOperators();
        // Set after the window has opened, so the window must ask who is logged in when the button
        // is pressed, not when it was made.
        data::history::setOperator(loggedIn);
        const QStringList before = operators();
        type("TxtNama", name);
        // The role is picked for all rows. It is the new role in the two rows about changing one,
        // and the role of the operator to be added in the rows that add.
        pick("CboStatus", "OPERATOR");
        type("TxtPassword", password);
        type("TxtUlangi", again);
        press(button.toLatin1().constData());
        QCOMPARE(lastMessage(), said);
        // The list includes the password each hash fits, so a refused "add" that had still
        // replaced BUDI's password would show as "?".
        QCOMPARE(operators(), before);
    }

    // On a server whose setting names no owner the clerk's login cannot
    // change the operators: the window says so when it opens and when asked.
    void operatorWindowNeedsTheOwner() {
        if (!TestFolder::onServer())
            QSKIP("server only: the database file has no roles");
        // The server's setting loses its owner line before the window is made, since the window
        // already has to show the note when it opens.
        QFile setting(file("DBNILAI.server"));
        QVERIFY(setting.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(setting.readAll());
        setting.close();
        // Removes the line together with its line end and leaves the other settings alone.
        text.remove(QRegularExpression("owner_user = [^\n]*\n"));
        writeFile(file("DBNILAI.server"), text.toUtf8());
        openOperators();
        const QString needOwner = data::operatorsNeedOwner();
        QCOMPARE(label("LblCatatan"), needOwner);
        const QStringList before = operators();
        type("TxtNama", "EVIL");
        pick("CboStatus", "ADMINISTRATOR");
        type("TxtPassword", "X");
        type("TxtUlangi", "X");
        // Adding and removing are both tried with proper input, so the missing owner is the only
        // reason left to refuse them.
        press("CmdTambah");
        QCOMPARE(lastMessage(), needOwner);
        type("TxtNama", "BUDI");
        press("CmdHapus");
        QCOMPARE(lastMessage(), needOwner);
        QCOMPARE(operators(), before);
    }

    // Changes of the grade table, newest first, filtered; "Cetak" prints
    // with the same filter.
    void historyOfGrades() {
        fillClasses();
        // Set before the grades are stored, because the operator is recorded at the moment of each
        // change.
        data::history::setOperator("SITI");
        folder->exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                     "Total, Grade, Ket) values ('MI1A', '1101', '2501001', 'AGUS', 80, 80, 80, "
                     "80, 80, 'B', 'BAIK'), ('MI1A', '1101', '2501002', 'BUDI', 50, 50, 50, 50, "
                     "50, 'D', 'KURANG')");
        folder->exec("update Nilai set UAS = 90, Total = 84, Grade = 'A' where NIM = '2501001'");
        show(new RiwayatNilai);
        // Two grades inserted in one statement and one updated make three changes.
        QCOMPARE(table("TblRiwayat")->rowCount(), 3);
        QCOMPARE(label("LblHasil"), QString("3 perubahan, yang terbaru lebih dulu"));
        const QStringList newest = cells(table("TblRiwayat")).value(0);
        // The operator, and the login the change came through: the owner's
        // role on the server, the computer's user on the file.
        QCOMPARE(newest.mid(1, 2),
                 QStringList({"SITI", TestFolder::onServer() ? QString("postgres")
                                                             : data::history::computerLogin()}));
        // A value that did not change is shown once, a changed one as old and new. The update left
        // the remark alone, so "BAIK" stands without an arrow though the grade became A.
        QCOMPARE(newest.mid(4),
                 QStringList({"UBAH", "2501001", "1101", "MI1A", "80", "80", "80", "80 \u2192 90",
                              "80,00 \u2192 84,00", "B \u2192 A", "BAIK"}));

        type("TxtNIM", "2501002");
        QTest::keyClick(child<QLineEdit>("TxtNIM"), Qt::Key_Return);
        QCOMPARE(table("TblRiwayat")->rowCount(), 1);
        // The update was of 2501001, so the one change left for 2501002 is its insert.
        QCOMPARE(cells(table("TblRiwayat"))[0][4], QString("TAMBAH"));
        // The operator is typed without listing again, and the printout must still follow it:
        // "CmdCetak" reads the boxes, not the table. The name goes into the formula in capitals.
        type("TxtOperator", "siti");
        press("CmdCetak");
        QCOMPARE(ReportControl::runs().size(), 1);
        QVERIFY(ReportControl::runs()[0].reportFile.endsWith("\\riwayat nilai.rpt"));
        QCOMPARE(ReportControl::runs()[0].formula,
                 QString("{RiwayatNilai.NIM}='2501002' and {RiwayatNilai.NamaOpr}='SITI'"));

        // A day range: the changes of today, printed as the times they were
        // made; none is of tomorrow.
        type("TxtOperator", "");
        type("TxtDari", QDate::currentDate().toString("dd/MM/yyyy"));
        type("TxtSampai", QDate::currentDate().toString("dd/MM/yyyy"));
        press("CmdTampil");
        QCOMPARE(table("TblRiwayat")->rowCount(), 1);
        press("CmdCetak");
        QCOMPARE(ReportControl::runs().size(), 2);
        // The day range does not appear as days in the formula. It becomes the time of the one
        // change found, written as the table's first column shows it.
        QCOMPARE(ReportControl::runs()[1].formula,
                 QString("({RiwayatNilai.Waktu}='%1') and {RiwayatNilai.NIM}='2501002'")
                     .arg(cells(table("TblRiwayat"))[0][0]));
        // The NIM is cleared too, so all three changes would be listed if the start day did not
        // leave them out. The empty end leaves the range open.
        type("TxtNIM", "");
        type("TxtSampai", "");
        type("TxtDari", QDate::currentDate().addDays(1).toString("dd/MM/yyyy"));
        press("CmdTampil");
        QCOMPARE(table("TblRiwayat")->rowCount(), 0);
        // A day that no calendar has, although it is written in the right form.
        type("TxtDari", "31/02/2026");
        press("CmdTampil");
        QVERIFY2(lastMessage().startsWith("Tanggal \"31/02/2026\" tidak dikenal"),
                 qPrintable(lastMessage()));
    }
};

// QTEST_MAIN makes the QApplication that widgets need and runs the slots. The .moc include is
// needed because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestOfficeTools)
#include "test_officetools.moc"
