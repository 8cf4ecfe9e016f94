#include "app/RegisterScreens.h"
#include "data/Connection.h"
#include "data/Password.h"
#include "data/Recordset.h"
#include "masterdata/MahasiswaNumbering.h"
#include "printing/Document.h"
#include "printing/preview/PreviewWindow.h"
#include "shell/Login.h"
#include "shell/Menu.h"
#include "support/LogIn.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Tools.h"
#include "support/Windows.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Keyboard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/QtTexts.h"
#include "toolkit/ScreenRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tovarin::test;
using tovarin::printing::PreviewWindow;
using tovarin::ui::MessageBox;
using tovarin::ui::ScreenRegistry;

namespace {

// Every table of the program with the columns that read the same on any PC
// at any time: no timestamps, no password hashes, no row keys of the history;
// the holds of shared work are left out as a whole.
struct Table {
    const char* name;
    const char* columns;
    const char* section = nullptr; // the table's name when none
};
const QList<Table>& dumpedTables() {
    static const QList<Table> tables{
        {"Kasir", "KodeKsr, NamaKsr"},
        {"Operator", "NamaOpr, Status"},
        {"Mahasiswa", "NIM, NamaMhs, Jurusan, Kelas, SMT1, SMT2, SMT3, SMT4, SMT5, SMT6"},
        {"MataKuliah", "KodeMK, NamaMK, SKS, SMT"},
        {"Dosen", "KodeDsn, NamaDsn"},
        {"DETAILDOSEN", "KodeDsn, KodeMK, Kelas"},
        {"TRDosen", "Nomor, Kode, Nama, SKS, Kelas"},
        {"Master", "NIM, KodeMK"},
        {"TransNilai", "NIM, NamaMhs, Kelas, Absen, Tugas, UTS, UAS, Total, Grade, Ket"},
        {"Nilai", "Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, Grade, Ket"},
        {"PesertaHer", "Nim, KodeMK"},
        {"NilaiHer", "KodeMK, NIM, Nilai"},
        {"TRDaftarher", "Nomor, Kode, Nama, SKS"},
        {"TRNilaiHer", "Nomor, NIM, Nama, Nilai"},
        {"RiwayatNilai",
         "NamaOpr, Operasi, Aksi, NIM, KodeMK, Kelas, AbsenLama, TugasLama, UTSLama, UASLama, "
         "TotalLama, GradeLama, KetLama, AbsenBaru, TugasBaru, UTSBaru, UASBaru, TotalBaru, "
         "GradeBaru, KetBaru"},
        // The totals as the database itself writes them out (a spreadsheet
        // of the office, another program reading the server): the same
        // decimals as the program reads back.
        {"Nilai", "Kelas, KodeMK, NIM, cast(Total as text)", "Nilai as text"},
        {"RiwayatNilai", "NIM, KodeMK, cast(TotalLama as text), cast(TotalBaru as text)",
         "RiwayatNilai as text"},
    };
    return tables;
}

// A value as the dump writes it: numbers in their shortest form, no value
// apart from an empty text.
QString dumpText(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

// One section of the dump: a heading line "== NAME: COLUMNS" and its rows.
struct Section {
    QString name;
    QStringList columns;
    QStringList rows;
};

QList<Section> parseDump(const QString& text) {
    QList<Section> sections;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("== "))) {
            const QString head = line.mid(3);
            sections.append({head.section(QStringLiteral(": "), 0, 0),
                             head.section(QStringLiteral(": "), 1).split(QStringLiteral(", ")),
                             {}});
        } else if (!line.isEmpty() && !sections.isEmpty()) {
            sections.last().rows << line;
        }
    }
    return sections;
}

// What differs between two dumps, each difference named by its section, row
// (from 1) and column.
QStringList differences(const QString& got, const QString& expected) {
    const QList<Section> g = parseDump(got);
    const QList<Section> e = parseDump(expected);
    QStringList out;
    for (const Section& want : e) {
        auto have =
            std::find_if(g.begin(), g.end(), [&](const Section& s) { return s.name == want.name; });
        if (have == g.end()) {
            out << QStringLiteral("%1: missing").arg(want.name);
            continue;
        }
        const qsizetype n = std::max(have->rows.size(), want.rows.size());
        for (qsizetype r = 0; r < n; ++r) {
            if (r >= have->rows.size()) {
                out << QStringLiteral("%1 row %2: missing, expected %3")
                           .arg(want.name)
                           .arg(r + 1)
                           .arg(want.rows[r]);
                continue;
            }
            if (r >= want.rows.size()) {
                out << QStringLiteral("%1 row %2: not expected: %3")
                           .arg(want.name)
                           .arg(r + 1)
                           .arg(have->rows[r]);
                continue;
            }
            const QStringList a = have->rows[r].split(QLatin1Char('|'));
            const QStringList b = want.rows[r].split(QLatin1Char('|'));
            for (qsizetype c = 0; c < std::max(a.size(), b.size()); ++c)
                if (a.value(c) != b.value(c))
                    out << QStringLiteral("%1 row %2 column %3: '%4', expected '%5'")
                               .arg(want.name)
                               .arg(r + 1)
                               .arg(want.columns.value(c, QString::number(c + 1)), a.value(c),
                                    b.value(c));
        }
    }
    for (const Section& s : g)
        if (std::none_of(e.begin(), e.end(), [&](const Section& x) { return x.name == s.name; }))
            out << QStringLiteral("%1: not expected").arg(s.name);
    return out;
}

// The name of the control that has the focus: the nearest named widget of
// the focus widget and its parents (the line edit of a combo box, the open
// cell of a grid are inner widgets of their own).
QString focusName() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            return name;
    }
    return QString();
}

// Where a key goes: an open menu, else the widget with the focus, else the
// active window.
QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}

// The preview window that is shown, if any.
PreviewWindow* shownPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

// A new office's first semester, by the keyboard alone, from the login to
// every document: the users, students, courses and lecturers, the rebuild
// and the transfer, the marks of two classes, a remedial registration and
// its marks. Afterwards every table, every message and every document is
// compared with tests/app/walk.txt, which holds them as they must be on
// either engine.
class TestWalk : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    QPointer<Menu> menu;
    QStringList documents; // what each preview showed
    QStringList lists;     // the entries of the list boxes
    QStringList grids;     // the captions and first row of each grid
    QTemporaryDir pdfs;

    // ---- keys ----------------------------------------------------------

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = keyTarget();
        QVERIFY2(target, "no window takes the keys");
        QTest::keyClick(target, key, modifiers);
        settle();
    }
    // What a key posted for later is done before the next key, as between
    // two key presses of a clerk.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    static void type(const QString& text) {
        for (QChar c : text) {
            QWidget* target = keyTarget();
            QVERIFY2(target, "no window takes the keys");
            QTest::keyClick(target, c.toLatin1());
            settle();
        }
    }
    // Types `text` and presses Enter.
    static void enter(const QString& text) {
        type(text);
        press(Qt::Key_Return);
    }
    static void expectFocus(const QString& name) { QTRY_COMPARE(focusName(), name); }
    // Picks the entry `text` of the list box that has the focus with the
    // arrow keys, as many as the list asks; the list's entries are noted.
    // The entries are compared in the order the list offers them: a clerk
    // counts the presses of Down.
    void pick(const char* box, const QString& text) {
        expectFocus(box);
        QComboBox* c = nullptr;
        for (QWidget* w = QApplication::focusWidget(); w && !c; w = w->parentWidget())
            c = qobject_cast<QComboBox*>(w);
        QVERIFY(c);
        QStringList entries;
        for (int i = 0; i < c->count(); ++i)
            entries << c->itemText(i);
        const QString list =
            QStringLiteral("%1 %2: %3")
                .arg(c->window()->objectName(), box, entries.join(QLatin1Char('|')));
        if (!lists.contains(list))
            lists << list;
        const int at = int(entries.indexOf(text));
        QVERIFY2(at >= 0, qPrintable(text + " is not in " + list));
        for (int i = c->currentIndex(); i < at; ++i)
            press(Qt::Key_Down);
        for (int i = c->currentIndex(); i > at; --i)
            press(Qt::Key_Up);
        QCOMPARE(c->currentText(), text);
    }
    // Alt pressed and released alone opens the first menu; the arrows go to
    // the entry and the item, Enter opens it.
    void menuItem(int entry, int item) {
        QTRY_VERIFY(menu->isActiveWindow());
        QTest::keyPress(menu, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(menu, Qt::Key_Alt);
        for (int i = 0; i < entry; ++i)
            press(Qt::Key_Right);
        for (int i = 0; i < item; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Return);
    }
    // The window of a menu item, opened and active.
    static QWidget* opened(const char* item) {
        QWidget* w = nullptr;
        [&] { QTRY_VERIFY((w = ScreenRegistry::instance().window(item))); }();
        if (w)
            backToTheFront(w);
        return w;
    }
    // Tabs to the window's last button, "Tutup", and presses it.
    static void closeByTabs(QWidget* window, int tabs) {
        for (int i = 0; i < tabs; ++i)
            press(Qt::Key_Tab);
        expectFocus("CmdTutup");
        QVERIFY(window->isVisible());
        press(Qt::Key_Return);
    }
    // The window closed; the main window is active again.
    void closedAgain(const char* item) {
        QTRY_VERIFY(!ScreenRegistry::instance().window(item));
        backToTheFront(menu);
    }

    // Without a window manager a window is not always handed the
    // activation as one would hand it (a window opened from a command of
    // the menu bar itself, the window under a closed one): it is given here.
    static void backToTheFront(QWidget* window) {
        if (!window->isActiveWindow())
            window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // The grids of a window as the clerk sees them: the caption of each
    // shown column and the first row, in the order the grid shows them. The
    // same on either engine: names as the tables spell them, rows in the
    // order the window asks for.
    void noteGrids(QWidget* window) {
        auto found = window->findChildren<tovarin::ui::DataGrid*>();
        std::sort(found.begin(), found.end(),
                  [](auto* a, auto* b) { return a->objectName() < b->objectName(); });
        for (const tovarin::ui::DataGrid* grid : found) {
            const QAbstractItemModel* model = grid->model();
            QVERIFY(model);
            QStringList captions;
            QStringList first;
            for (int c = 0; c < model->columnCount(); ++c) {
                if (grid->isColumnHidden(c))
                    continue;
                captions << model->headerData(c, Qt::Horizontal).toString();
                if (model->rowCount() > 0)
                    first << model->index(0, c).data().toString();
            }
            grids << QStringLiteral("%1 %2: %3: %4")
                         .arg(window->objectName(), grid->objectName(),
                              captions.join(QLatin1Char('|')), first.join(QLatin1Char('|')));
        }
    }

    // ---- documents -----------------------------------------------------

    // The preview the command just opened: its document noted, saved as a
    // PDF (as "Simpan sebagai PDF..." saves it, without the file dialog),
    // closed with Escape; the keys go back to `window`.
    void previewShown(QWidget* window) {
        // The preview deletes itself when it closes.
        QPointer<PreviewWindow> preview;
        QTRY_VERIFY2((preview = shownPreview()),
                     qPrintable("no preview; the last message: " + lastMessage()));
        QTRY_VERIFY(preview->isActiveWindow());
        QTRY_VERIFY(preview->layoutDone());
        const tovarin::printing::Document& doc = preview->document();
        QStringList values;
        for (const QVariant& v : doc.rows.values)
            values << dumpText(v);
        documents << QStringLiteral("%1: %2 pages, %3 records: %4")
                         .arg(tovarin::printing::documentName(doc))
                         .arg(doc.pages.size())
                         .arg(doc.rows.count())
                         .arg(values.join(QLatin1Char('|')));
        const QString pdf = pdfs.filePath(QString::number(documents.size()) + ".pdf");
        QVERIFY(preview->savePdf(pdf));
        QVERIFY2(pdfPageCount(pdf) == int(doc.pages.size()), qPrintable(pdf));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!preview || !preview->isVisible());
        backToTheFront(window);
    }

    // ---- the dump ------------------------------------------------------

    // The dump with the current period (made from the day the database was
    // made) written by its role, "<periode>" and "<nama periode>", so that
    // walk.txt holds on any day.
    QString withCurrentPeriodNamed(QString text) const {
        const QStringList current = tovarin::test::column(
            *folder, QStringLiteral("select Kode || '|' || Nama from Periode where Aktif = 1"));
        if (current.size() != 1)
            return text;
        const QString code = current[0].section(QLatin1Char('|'), 0, 0);
        text.replace(current[0].section(QLatin1Char('|'), 1), QStringLiteral("<nama periode>"));
        text.replace(QRegularExpression(QStringLiteral("(?<!\\d)%1(?!\\d)").arg(code)),
                     QStringLiteral("<periode>"));
        return text;
    }

    QString dump() const {
        QString out;
        for (const Table& t : dumpedTables()) {
            QStringList lines;
            tovarin::data::Connection c;
            c.Open(folder->connectionString());
            tovarin::data::Recordset rs;
            rs.Open(QStringLiteral("select %1 from %2").arg(t.columns, t.name), c);
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList fields;
                for (int i = 0; i < rs.FieldCount(); ++i)
                    fields << dumpText(rs.Value(i));
                lines << fields.join(QLatin1Char('|'));
            }
            lines.sort();
            out += QStringLiteral("== %1: %2\n")
                       .arg(t.section ? t.section : t.name, QString::fromLatin1(t.columns));
            for (const QString& l : lines)
                out += l + QLatin1Char('\n');
        }
        out += QStringLiteral("== messages: text\n");
        for (const QString& m : messageTexts())
            // On the server the login reminds the office of the server's
            // backup, which a new office has not made yet; the file has its
            // daily copy instead.
            if (!m.startsWith(QLatin1String("Database ada di server")))
                out += QString(m).replace(QLatin1Char('\r'), QStringLiteral("\\r")) +
                       QLatin1Char('\n');
        out += QStringLiteral("== lists: window box: entries\n");
        for (const QString& l : lists)
            out += l + QLatin1Char('\n');
        out += QStringLiteral("== grids: window grid: captions: first row\n");
        for (const QString& g : grids)
            out += g + QLatin1Char('\n');
        out += QStringLiteral("== documents: document\n");
        for (const QString& d : documents)
            out += d + QLatin1Char('\n');
        return out;
    }

private slots:
    void initTestCase() {
        MessageBox::setRecording(true);
        tovarin::ui::installIndonesianTexts();
        tovarin::ui::installKeyboard();
        registerScreens();
        // The students get the numbers of the year 2026.
        tovarin::masterdata::setClock([] { return QDate(2026, 8, 3); });
        folder = std::make_unique<TestFolder>();
        const QDir reports(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + "/reports");
        for (const QString& name : reports.entryList(QDir::Files))
            QVERIFY(QFile::copy(reports.filePath(name), folder->path() + "/" + name));
        folder->addOperator(QStringLiteral("ADMIN"), QStringLiteral("RAHASIA"),
                            QStringLiteral("ADMINISTRATOR"));
    }

    void cleanupTestCase() {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        delete menu;
        folder.reset();
    }

    // A step that failed leaves its windows; the next starts from the main
    // window.
    void cleanup() {
        if (!QTest::currentTestFailed())
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != menu.data() && w->isVisible())
                w->close();
        if (menu)
            backToTheFront(menu);
    }

    void login() {
        Login* login = openLogin(menu);
        QVERIFY(login);
        QVERIFY(logIn(login, "admin", "rahasia", menu));
        QVERIFY(QTest::qWaitForWindowActive(menu));
    }

    // Master, Pemakai: one user of the office.
    void users() {
        menuItem(0, 0);
        QWidget* w = opened("mnpemakai");
        QVERIFY(w);
        press(Qt::Key_I, Qt::AltModifier);
        expectFocus("Text1");
        enter("ks001");
        expectFocus("Text2");
        enter("siti aminah");
        expectFocus("Text3");
        enter("rahasia");
        expectFocus("CmdInput");
        press(Qt::Key_Return);
        QTRY_COMPARE(scalar(*folder, "select count(*) from Kasir").toInt(), 1);
        QVERIFY(tovarin::data::verifyPassword(
            scalar(*folder, "select PasswordKsr from Kasir").toString(), "RAHASIA"));
        press(Qt::Key_T, Qt::AltModifier);
        closedAgain("mnpemakai");
    }

    // Master, Mahasiswa: the department's code, Enter, the name, Enter,
    // Enter on "Simpan"; the number and the class are the program's.
    void students() {
        menuItem(0, 1);
        QWidget* w = opened("mnmahasiswa");
        QVERIFY(w);
        const QList<std::pair<QString, QString>> students{
            {"mi", "andi pratama"},  {"mi", "budi santoso"}, {"mi", "citra lestari"},
            {"mi", "dewi nur'aini"}, {"mi", "eko wahyudi"},  {"mi", "fajar nugroho"},
            {"ka", "gita permata"},  {"ka", "hadi susanto"}, {"tk", "indra kusuma"},
            {"ht", "joko widodo"}};
        for (const auto& [jurusan, nama] : students) {
            press(Qt::Key_I, Qt::AltModifier);
            expectFocus("CBJurusan");
            enter(jurusan);
            expectFocus("TNama");
            enter(nama);
            expectFocus("Command1");
            press(Qt::Key_Return);
            expectFocus("Command1");
        }
        QTRY_COMPARE(count(*folder, "Mahasiswa"), int(students.size()));
        noteGrids(w);
        press(Qt::Key_T, Qt::AltModifier);
        closedAgain("mnmahasiswa");
    }

    // Master, Mata Kuliah: code, name, credits, the semester proposed; the
    // courses not in the order of their codes or semesters, as the grid and
    // the boxes of semesters list them.
    void courses() {
        menuItem(0, 2);
        QWidget* w = opened("mnmtkl");
        QVERIFY(w);
        const QList<std::pair<QString, QString>> courses{{"1201", "sistem basis data"},
                                                         {"2101", "akuntansi dasar"},
                                                         {"1101", "algoritma"},
                                                         {"1102", "bahasa inggris"},
                                                         {"3101", "rangkaian listrik"}};
        for (const auto& [kode, nama] : courses) {
            press(Qt::Key_I, Qt::AltModifier);
            expectFocus("Text1");
            enter(kode);
            expectFocus("Text2");
            enter(nama);
            expectFocus("Text3");
            enter("3");
            expectFocus("Text4");
            press(Qt::Key_Return);
            expectFocus("Command1");
            press(Qt::Key_Return);
            QTRY_COMPARE(w->findChild<QPushButton*>("Command1")->text(), QString("&Input"));
        }
        QTRY_COMPARE(count(*folder, "MataKuliah"), int(courses.size()));
        noteGrids(w);
        press(Qt::Key_T, Qt::AltModifier);
        closedAgain("mnmtkl");
    }

    // Master, Dosen: two lecturers, what they teach typed into the grid.
    void lecturers() {
        menuItem(0, 3);
        QWidget* w = opened("mndosen");
        QVERIFY(w);
        const QList<std::tuple<QString, QString, QStringList>> lecturers{
            {"d01", "bambang hartono", {"1101", "mi1a", "1102", "mi1a", "1101", "mi1b"}},
            {"d02", "rina marlina", {"2101", "ka1a", "3101", "tk1a"}}};
        for (const auto& [kode, nama, teaches] : lecturers) {
            press(Qt::Key_I, Qt::AltModifier);
            expectFocus("Text1");
            enter(kode);
            expectFocus("Text2");
            enter(nama);
            expectFocus("DataGrid1");
            for (const QString& cell : teaches) {
                enter(cell);
            }
            press(Qt::Key_S, Qt::AltModifier);
            QTRY_COMPARE(w->findChild<QPushButton*>("Command1")->text(), QString("&Input"));
        }
        QTRY_COMPARE(count(*folder, "DETAILDOSEN"), 5);
        noteGrids(w);
        press(Qt::Key_T, Qt::AltModifier);
        closedAgain("mndosen");
    }

    // Updating: the rebuild and the transfer, each one button the window
    // opens on.
    void rebuildAndTransfer() {
        for (auto [item, name] : {std::pair{0, "mnupdatemaster"}, std::pair{1, "mntransmhs"}}) {
            menuItem(1, item);
            QWidget* w = opened(name);
            QVERIFY(w);
            expectFocus("Command1");
            press(Qt::Key_Return);
            closedAgain(name);
        }
        QCOMPARE(count(*folder, "TransNilai"), 10);
    }

    // Nilai Semester, Entri Nilai: lecturer, course and class picked with the
    // arrow keys, the four marks of each student typed column by column.
    void marks() {
        struct ClassMarks {
            QString lecturer, course, kelas;
            QList<std::array<const char*, 4>> marks;
        };
        const QList<ClassMarks> classes{
            {"D01     BAMBANG HARTONO",
             "1101     ALGORITMA",
             "MI1A",
             {{"90", "85", "80", "88"},
              {"70", "75", "65", "70"},
              {"60", "55", "50", "45"},
              {"80", "80", "80", "80"},
              {"40", "50", "30", "35"}}},
            {"D02     RINA MARLINA",
             "2101     AKUNTANSI DASAR",
             "KA1A",
             {{"85", "90", "88", "92"}, {"50", "40", "45", "50"}}},
        };
        menuItem(3, 0);
        QWidget* w = opened("mnolahnilai");
        QVERIFY(w);
        for (const ClassMarks& c : classes) {
            pick("Combo1", c.lecturer);
            press(Qt::Key_Tab);
            pick("Combo2", c.course);
            press(Qt::Key_Tab);
            pick("Combo3", c.kelas);
            QTRY_COMPARE(w->findChild<QLabel*>("LBJumlah")->text(),
                         QString::number(c.marks.size()));
            if (&c == &classes.first())
                noteGrids(w);
            for (int i = 0; i < 3; ++i)
                press(Qt::Key_Tab);
            expectFocus("DataGrid1");
            for (int column = 0; column < 4; ++column) {
                press(Qt::Key_Home, Qt::ControlModifier);
                for (int i = 0; i < 3 + column; ++i)
                    press(Qt::Key_Right);
                for (const auto& student : c.marks)
                    enter(QString::fromLatin1(student[size_t(column)]));
            }
            press(Qt::Key_Tab, Qt::ShiftModifier);
            press(Qt::Key_Tab, Qt::ShiftModifier);
            expectFocus("CmdSimpanData");
            press(Qt::Key_Return);
            expectFocus("Combo1");
        }
        QTRY_COMPARE(count(*folder, "Nilai"), 7);
        press(Qt::Key_T, Qt::AltModifier);
        closedAgain("mnolahnilai");
    }

    // Remedial: the failed courses of three students registered, their
    // remedial marks entered by course.
    void remedial() {
        menuItem(4, 0);
        QWidget* w = opened("mndaftarher");
        QVERIFY(w);
        for (auto [nim, kode] : {std::pair{"2601003", "1101"}, std::pair{"2601005", "1101"},
                                 std::pair{"2602002", "2101"}}) {
            expectFocus("TxtNIM");
            enter(nim);
            expectFocus("DataGrid1");
            enter(kode);
            press(Qt::Key_Tab);
            expectFocus("CmdSimpan");
            press(Qt::Key_Return);
        }
        expectFocus("TxtNIM");
        QTRY_COMPARE(count(*folder, "PesertaHer"), 3);
        noteGrids(w);
        closeByTabs(w, 4);
        closedAgain("mndaftarher");

        menuItem(4, 2);
        w = opened("mnentrinilaiher");
        QVERIFY(w);
        const QList<std::pair<QString, QStringList>> marks{
            {"1101", {"2601003", "75", "2601005", "65"}}, {"2101", {"2602002", "70"}}};
        for (const auto& [kode, cells] : marks) {
            expectFocus("TxtKodeMK");
            enter(kode);
            expectFocus("DataGrid1");
            for (const QString& cell : cells)
                enter(cell);
            press(Qt::Key_Tab);
            expectFocus("CmdSimpan");
            press(Qt::Key_Return);
        }
        expectFocus("TxtKodeMK");
        QTRY_COMPARE(count(*folder, "NilaiHer"), 3);
        noteGrids(w);
        closeByTabs(w, 4);
        closedAgain("mnentrinilaiher");
    }

    // Runs the steps of a print window, each "pick BOX ENTRY", "tab" or
    // "print COMMAND" (Enter on the command that has the focus, and the
    // preview it opens).
    void runSteps(QWidget* window, const QStringList& steps) {
        for (const QString& step : steps) {
            const QString verb = step.section(QLatin1Char(' '), 0, 0);
            const QString control = step.section(QLatin1Char(' '), 1, 1);
            if (verb == QLatin1String("tab")) {
                press(Qt::Key_Tab);
            } else if (verb == QLatin1String("pick")) {
                pick(qPrintable(control), step.section(QLatin1Char(' '), 2));
            } else if (verb == QLatin1String("print")) {
                expectFocus(control);
                press(Qt::Key_Return);
                previewShown(window);
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Every document, each chosen in its window with the arrow keys and
    // printed to the preview; Escape closes the window.
    void everyDocument() {
        const QString mi = QStringLiteral(" MANAJEMEN INFORMATIKA");
        const struct {
            int entry, item;
            const char* name;
            QStringList steps;
        } windows[]{
            // Cetak Berkas Awal: cards, study plans, two attendance lists,
            // the blank grade form.
            {2,
             0,
             "mnawal",
             {"pick CboKTM" + mi, "tab", "print CmdCetakKTM", "tab", "pick CboKRS" + mi, "tab",
              "pick CboSMT 1", "tab", "print CmdCetakKRS", "tab", "pick CboAbsen MI1A", "tab",
              "print CmdCetakAbsenKelas", "tab", "pick CboAbsenUjian" + mi, "tab",
              "print CmdCetakAbsenUjian", "tab", "print Command1"}},
            // Cetak Nilai Semester: a department's semester, a class's, of
            // the current period, the grades not yet final marked.
            {3,
             1,
             "mnnilaismt",
             {"pick Combo1" + mi, "tab", "pick Combo2 1", "tab", "tab", "tab", "print Command1",
              "tab", "pick Combo3 MI1A", "tab", "pick Combo4 1", "tab", "tab", "print Command2"}},
            // Cetak Berkas Ujian Remedial: cards and the list of the sitting.
            {4,
             1,
             "mncetakberkasher",
             {"pick Combo1" + mi, "tab", "pick Combo2 1", "tab", "print Command1", "tab",
              "print Command2"}},
            {4,
             3,
             "mncetaknilaiher",
             {"pick Combo1" + mi, "tab", "pick Combo2 1", "tab", "print Command1"}},
            {5, 0, "Mncetaknilai", {"pick Combo1" + mi, "tab", "tab", "tab", "print Command1"}},
        };
        for (const auto& pw : windows) {
            menuItem(pw.entry, pw.item);
            QWidget* w = opened(pw.name);
            QVERIFY2(w, pw.name);
            runSteps(w, pw.steps);
            if (QTest::currentTestFailed())
                return;
            press(Qt::Key_Escape);
            closedAgain(pw.name);
        }
        // The students who must sit a remedial, run by the main window.
        menuItem(3, 2);
        previewShown(menu);
    }

    // What the walk stored, said and printed, as tests/app/walk.txt holds
    // it. TOVARIN_WALK_WRITE=FILE writes what this run found to FILE.
    void storedRows() {
        const QString got = withCurrentPeriodNamed(dump());
        if (const QString out = qEnvironmentVariable("TOVARIN_WALK_WRITE"); !out.isEmpty()) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(got.toUtf8());
        }
        QFile golden(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + "/tests/app/walk.txt");
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
        const QStringList diff = differences(got, QString::fromUtf8(golden.readAll()));
        QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestWalk)
#include "test_walk.moc"
