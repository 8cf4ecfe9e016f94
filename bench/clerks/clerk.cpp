// One clerk of the several-clerks campaign (scripts/clerks): a program
// instance that links the real screens and works them offscreen with key
// presses and clicks for a given time, in the roles it is given, logging what
// it did and every message it was shown (JSON lines, Log.h). `clerk check`
// reads the logs of a whole run and the database afterwards (Check.cpp).
//
//   clerk run --dir APPDIR --name CLERK1 --pc TU-PC1 --log FILE --seconds N
//             --roles students:MI,marks:MI,remedial,semester [--seed N]
//   clerk hold --dir APPDIR --name .. --pc .. --log FILE --kelas MI1A
//   clerk take --dir APPDIR --name .. --pc .. --log FILE --kelas MI1A --seconds N
//   clerk snapshot --dir OWNERDIR --out FILE
//   clerk check --dir OWNERDIR --logs DIR [--snapshot FILE] [--backup OWNERDIR2]
//               [--restarts N]

#include "Check.h"
#include "Drive.h"
#include "Log.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/Holds.h"
#include "data/Recordset.h"
#include "grades/OlahNilai2.h"
#include "masterdata/Mahasiswa.h"
#include "remedial/DaftarHer.h"
#include "remedial/EntriNilaiHer.h"
#include "semester/TransferMhs.h"
#include "semester/UpdateMaster.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>

using tovarin::ui::DataGrid;
using tovarin::ui::MessageBox;

namespace {

struct Options {
    QString command, dir, name, pc, log, roles, kelas, logs, snapshot, backup, out;
    int seconds = 600;
    int restarts = 0;
    unsigned seed = 0;
};

Options parse(const QStringList& args) {
    Options o;
    o.command = args.value(1);
    for (int i = 2; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == "--dir")
            o.dir = value;
        else if (key == "--name")
            o.name = value;
        else if (key == "--pc")
            o.pc = value;
        else if (key == "--log")
            o.log = value;
        else if (key == "--roles")
            o.roles = value;
        else if (key == "--kelas")
            o.kelas = value;
        else if (key == "--logs")
            o.logs = value;
        else if (key == "--snapshot")
            o.snapshot = value;
        else if (key == "--backup")
            o.backup = value;
        else if (key == "--out")
            o.out = value;
        else if (key == "--seconds")
            o.seconds = value.toInt();
        else if (key == "--seed")
            o.seed = value.toUInt();
        else if (key == "--restarts")
            o.restarts = value.toInt();
        else
            qFatal("clerk: unknown option %s", qPrintable(key));
    }
    return o;
}

QJsonArray toJson(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

// A code typed into a box and Enter pressed; what the box held (a try told
// that the server cannot be reached) is typed over.
void enter(QLineEdit* box, const QString& text) {
    drive::focus(box);
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Whether a message says that the server could not be reached and the step
// is to be tried again once it is back; not when it says that the work is
// stored all the same (and nothing is left to click again).
bool unreachable(const QStringList& texts) {
    for (const QString& t : texts) {
        const bool lost = t.contains("Server database tidak dapat dihubungi") ||
                          t.contains("Hubungan ke server database terputus");
        const bool stored = t.contains("telah tersimpan") && !t.contains("\"Simpan\" lagi");
        if (lost && !stored)
            return true;
    }
    return false;
}

// How long a clerk goes on trying a step told that the server cannot be
// reached before giving up its window (the server is down for 30 s in the
// campaign).
constexpr qint64 patienceMs = 120000;

class Clerk {
public:
    // A seed other than 0 makes the random draws repeatable, though not the timing against the
    // other clerks. With 0 the clock seeds the generator.
    Clerk(const Options& o)
        : m_options(o), m_log(o.log, o.name), m_watchdog(m_log),
          m_random(o.seed ? o.seed : unsigned(QDateTime::currentMSecsSinceEpoch())) {
        // Takes the last character only: "CLERK3" gives 3, "CLERK12" gives 2, a name ending in a
        // letter gives 0. The typed marks carry this number, so the clerks of a run should differ
        // in it.
        m_number = o.name.right(1).toInt();
        m_db.Open(tovarin::data::connectionStringFor(o.dir));
    }

    void run();
    void hold();
    void take();

private:
    int between(int low, int high) { return low + int(m_random() % unsigned(high - low + 1)); }
    QStringList column(const QString& sql, const QVariantList& params = {});
    void step(const QString& what) { m_watchdog.setStep(what); }
    // Does one step of the work in an open window and returns the messages
    // it was shown. A step told that the server cannot be reached is done
    // again in the same window every two seconds until it is not, as a clerk
    // would, each such try logged; nothing when the clerk gave the window up
    // after patienceMs of it (logged, the window closed).
    std::optional<QStringList> tried(const QString& what, const std::function<void()>& action,
                                     QWidget* window);
    // A new window of type W shown in `w`; one whose opening was told that
    // the server cannot be reached is closed and opened again. False (the
    // window closed) when it was not shown or given up; the messages of the
    // opening in `texts`.
    template <typename W> bool open(QPointer<W>& w, const QString& name, QStringList& texts);
    // open() for a screen that one PC at a time works in; false when it is
    // held elsewhere.
    template <typename W> bool openScreen(QPointer<W>& w, const QString& name);
    // tried() with the messages logged under the screen's class and `logStep`;
    // false when the window was given up.
    bool logged(QWidget* w, const QString& what, const QString& logStep,
                const std::function<void()>& action);

    void students(const QString& department);
    // Picks the class; false (and the window closed) when it was refused.
    bool openClass(QPointer<OlahNilai2>& w, const QString& kodeDsn, const QString& kodeMK,
                   const QString& kelas);
    void marks(const QString& classPrefix);
    void registration();
    void remedialMarks();
    bool semester(bool rebuild);

    Options m_options;
    ClerkLog m_log;
    Watchdog m_watchdog;
    std::mt19937 m_random;
    int m_number = 0;
    // Shared by students, grade sittings and remedial marks. The numbers in the students' names
    // can therefore have gaps, but none comes twice.
    int m_sequence = 0;
    tovarin::data::Connection m_db;
};

// The clerk's own look at the database (what to work on next): while the
// server cannot be reached it looks again every two seconds.
QStringList Clerk::column(const QString& sql, const QVariantList& params) {
    tovarin::data::Recordset rs;
    for (const qint64 first = now();;) {
        try {
            rs.Open(sql, m_db, params);
            break;
        } catch (const tovarin::data::DbError& e) {
            if (!e.unreachable() || now() - first > patienceMs)
                throw;
            m_log.write("driver_unreachable", {{"error", QString::fromUtf8(e.what())}});
            drive::pause(2000);
        }
    }
    QStringList values;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList row;
        for (int i = 0; i < rs.FieldCount(); ++i)
            row << rs.Value(i).toString();
        values << row.join('|');
    }
    return values;
}

std::optional<QStringList> Clerk::tried(const QString& what, const std::function<void()>& action,
                                        QWidget* window) {
    const QPointer<QWidget> w = window;
    const qint64 first = now();
    for (int attempt = 1;; ++attempt) {
        // What was shown since the last step (a window closed, say) is its own.
        for (const QString& text : drive::newMessages())
            m_log.write("message", {{"step", "before " + what}, {"text", text}});
        step(what);
        const qint64 began = now();
        if (!window || w)
            action();
        const QStringList texts = drive::newMessages();
        if (!unreachable(texts)) {
            if (attempt > 1)
                m_log.write("retried",
                            {{"step", what}, {"tries", attempt}, {"messages", toJson(texts)}});
            return texts;
        }
        m_log.write(
            "unreachable",
            {{"step", what}, {"try", attempt}, {"began", began}, {"messages", toJson(texts)}});
        if (now() - first > patienceMs) {
            m_log.write("window_reopened", {{"step", what}, {"tries", attempt}});
            if (w)
                w->close();
            drive::pause(50);
            return std::nullopt;
        }
        drive::pause(2000);
    }
}

bool Clerk::logged(QWidget* w, const QString& what, const QString& logStep,
                   const std::function<void()>& action) {
    const QString window = w->metaObject()->className();
    const auto shown = tried(what, action, w);
    for (const QString& text : shown.value_or(QStringList()))
        m_log.write("message", {{"window", window}, {"step", logStep}, {"text", text}});
    return shown.has_value();
}

template <typename W> bool Clerk::open(QPointer<W>& w, const QString& name, QStringList& texts) {
    bool shown = false;
    const auto opened = tried(
        name + ": open",
        [&] {
            if (w) { // its opening was told that the server cannot be reached
                w->close();
                drive::pause(50);
            }
            w = new W;
            shown = drive::show(w);
        },
        nullptr);
    texts = opened.value_or(QStringList());
    if (opened && shown && w && w->isVisible())
        return true;
    if (w)
        w->close();
    drive::pause(50);
    delete w;
    return false;
}

// New students of one department, a few in one sitting, each named after the
// clerk and its count so that the checker finds who typed it.
void Clerk::students(const QString& department) {
    QPointer<Mahasiswa> w;
    QStringList opening;
    if (!open(w, "Mahasiswa", opening)) {
        m_log.write("window_not_shown", {{"window", "Mahasiswa"}, {"messages", toJson(opening)}});
        return;
    }
    for (const QString& text : opening)
        m_log.write("message", {{"window", "Mahasiswa"}, {"step", "open"}, {"text", text}});
    const int count = between(2, 4);
    for (int i = 0; i < count && w; ++i) {
        auto* input = w->findChild<QPushButton*>("Command1");
        auto* box = w->findChild<QComboBox*>("CBJurusan");
        const auto inputTexts = tried(
            "students: input", [&] { drive::click(input); }, w);
        bool picked = false;
        const auto pickTexts =
            inputTexts ? tried(
                             "students: department",
                             [&] { picked = drive::pick(box, box->findText(department)); }, w)
                       : std::nullopt;
        if (!pickTexts)
            return;
        if (!picked) {
            m_log.write("step_failed", {{"step", "pick department"}});
            break;
        }
        const QString shown = w->findChild<QLineEdit*>("TNIM")->text();
        const QString name = QString("%1 MHS %2").arg(m_options.name).arg(++m_sequence);
        step("students: name");
        drive::focus(w->findChild<QLineEdit*>("TNama"));
        // A clerk takes a while over the name: long enough for another to
        // store a student of the department meanwhile.
        for (const QChar c : name.toLower()) {
            drive::type(c);
            drive::pause(between(20, 150));
        }
        drive::type("\r");
        const auto saveTexts = tried(
            "students: save",
            [&] {
                drive::focus(input, 1000);
                QTest::keyClick(input, Qt::Key_Return);
            },
            w);
        if (!saveTexts)
            return;
        const QStringList texts = *inputTexts + *pickTexts + *saveTexts;
        // Stored: the window is back at rest, its boxes empty.
        const bool saved = w && w->findChild<QLineEdit*>("TNama")->text().isEmpty() &&
                           input->text() != QLatin1String("Simpan");
        QString nim = shown;
        for (const QString& t : texts) {
            const auto m = QRegularExpression("disimpan dengan NIM (\\d+)").match(t);
            if (m.hasMatch())
                nim = m.captured(1);
        }
        if (w && !saved) // what the clerk typed is given up
            drive::click(w->findChild<QPushButton*>("Command4"));
        m_log.write(saved ? "student_saved" : "student_not_saved", {{"name", name},
                                                                    {"shown", shown},
                                                                    {"nim", nim},
                                                                    {"department", department},
                                                                    {"messages", toJson(texts)}});
        drive::pause(between(200, 1200));
    }
    step("students: close");
    if (w)
        w->close();
    drive::pause(50);
}

bool Clerk::openClass(QPointer<OlahNilai2>& w, const QString& kodeDsn, const QString& kodeMK,
                      const QString& kelas) {
    QStringList texts;
    if (!open(w, "OlahNilai2", texts)) {
        m_log.write("window_not_shown", {{"window", "OlahNilai2"}, {"messages", toJson(texts)}});
        return false;
    }
    // Each box's entry is looked for again at every try: a try told that the
    // server cannot be reached may have left the next box empty.
    bool picked = true;
    const auto pickStep = [&](const QString& what, const char* box, const QString& entry,
                              bool byPrefix) {
        if (!picked)
            return true;
        const auto shown = tried(
            "marks: " + what,
            [&] {
                auto* c = w->findChild<QComboBox*>(box);
                picked = drive::pick(c, byPrefix ? drive::entryStartingWith(c, entry + ' ')
                                                 : c->findText(entry));
            },
            w);
        if (shown)
            texts << *shown;
        return shown.has_value();
    };
    if (!pickStep("lecturer", "Combo1", kodeDsn, true) ||
        !pickStep("course", "Combo2", kodeMK, true) || !pickStep("class", "Combo3", kelas, false))
        return false;
    const QJsonObject what{{"kodemk", kodeMK}, {"kelas", kelas}};
    for (const QString& text : texts) {
        QJsonObject f = what;
        f.insert("text", text);
        m_log.write("message", f);
    }
    if (!picked || !texts.isEmpty()) {
        QJsonObject f = what;
        f.insert("messages", toJson(texts));
        m_log.write(texts.isEmpty() ? "step_failed" : "class_refused", f);
        w->close();
        drive::pause(50);
        return false;
    }
    m_log.write("class_taken", what);
    return true;
}

// One course and class: a few students' marks typed, the class saved. The
// marks are the clerk's own: UTS is ten times the clerk's number plus a digit.
void Clerk::marks(const QString& classPrefix) {
    QStringList taught;
    for (const QString& row :
         column("select KodeDsn, KodeMK, Kelas from DETAILDOSEN order by 1, 2, 3"))
        if (row.section('|', 2).startsWith(classPrefix))
            taught << row;
    if (taught.isEmpty())
        return;
    const QStringList pickedRow = taught[between(0, int(taught.size()) - 1)].split('|');
    const QString kodeDsn = pickedRow[0], kodeMK = pickedRow[1], kelas = pickedRow[2];
    QPointer<OlahNilai2> w;
    if (!openClass(w, kodeDsn, kodeMK, kelas))
        return;
    auto* grid = w->findChild<DataGrid*>("DataGrid1");
    const int rows = grid->model()->rowCount();
    QStringList typed;
    const int typing = std::min(rows, between(1, 4));
    ++m_sequence;
    for (int i = 0; i < typing && w; ++i) {
        const int row = between(0, rows - 1);
        step("marks: typing");
        const QString marks[] = {
            QString::number(between(60, 100)), QString::number(between(40, 100)),
            QString::number(10 * m_number + m_sequence % 10), QString::number(between(40, 100))};
        bool ok = true;
        for (int c = 0; c < 4 && ok; ++c) {
            const auto shown = tried(
                "marks: typing", [&] { ok = drive::typeCell(grid, row, 3 + c, marks[c]); }, w);
            if (!shown)
                return;
            for (const QString& text : *shown)
                m_log.write(
                    "message",
                    {{"kodemk", kodeMK}, {"kelas", kelas}, {"step", "typing"}, {"text", text}});
        }
        if (!ok)
            m_log.write("step_failed", {{"step", "typing"}, {"row", row}});
        typed << drive::cell(grid, row, 0);
        drive::pause(between(50, 300));
    }
    drive::pause(between(200, 1500));
    if (!w)
        return;
    QJsonArray grades; // what the grid showed at the try of the save that was not told
    const auto shown = tried(
        "marks: save",
        [&] {
            grades = {};
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                QJsonArray row{drive::cell(grid, r, 0)};
                for (int c = 3; c <= 7; ++c) // the four marks and the total
                    row.append(drive::cell(grid, r, c));
                grades.append(row);
            }
            drive::click(w->findChild<QPushButton*>("CmdSimpanData"));
        },
        w);
    if (!shown)
        return;
    const QStringList texts = *shown;
    const bool stored =
        texts.isEmpty() && w && w->findChild<QComboBox*>("Combo3")->currentText().isEmpty();
    m_log.write(stored ? "marks_stored" : "marks_not_stored", {{"kodemk", kodeMK},
                                                               {"kelas", kelas},
                                                               {"rows", grades},
                                                               {"typed", toJson(typed)},
                                                               {"messages", toJson(texts)}});
    step("marks: close");
    if (w)
        w->close();
    drive::pause(50);
}

// Shows a screen that one PC at a time works in; false (the screen closed)
// when it is held elsewhere.
template <typename W> bool Clerk::openScreen(QPointer<W>& w, const QString& name) {
    QStringList refused;
    if (open(w, name, refused) && refused.isEmpty()) {
        m_log.write("screen_taken", {{"window", name}});
        return true;
    }
    m_log.write("screen_refused", {{"window", name}, {"messages", toJson(refused)}});
    if (w)
        w->close();
    drive::pause(50);
    return false;
}

// A failing student registered for one or two of its failed courses.
void Clerk::registration() {
    const QStringList failing =
        column("select distinct NIM, KodeMK from Nilai where Total < 60 order by 1, 2");
    if (failing.isEmpty())
        return;
    const QStringList chosen = failing[between(0, int(failing.size()) - 1)].split('|');
    QPointer<DaftarHer> w;
    if (!openScreen(w, "DaftarHer"))
        return;
    auto* nim = w->findChild<QLineEdit*>("TxtNIM");
    if (!logged(w, "registration: nim", "nim", [&] { enter(nim, chosen[0]); }))
        return;
    auto* grid = w->findChild<DataGrid*>("DataGrid1");
    if (!logged(w, "registration: codes", "code", [&] { drive::typeCell(grid, 0, 1, chosen[1]); }))
        return;
    drive::pause(between(200, 1500));
    const auto shown = tried(
        "registration: save", [&] { drive::click(w->findChild<QPushButton*>("CmdSimpan")); }, w);
    if (!shown)
        return;
    const QStringList texts = *shown;
    const bool stored = w && w->findChild<QLineEdit*>("TxtNIM")->text().isEmpty();
    m_log.write(stored ? "registration_stored" : "registration_not_stored",
                {{"nim", chosen[0]}, {"codes", toJson({chosen[1]})}, {"messages", toJson(texts)}});
    step("registration: close");
    if (w)
        w->close();
    drive::pause(50);
}

// A remedial mark of one failing student of a course; the mark is the
// clerk's own (ten times its number plus 50 and a digit).
void Clerk::remedialMarks() {
    const QStringList failing =
        column("select distinct KodeMK, NIM from Nilai where Total < 60 order by 1, 2");
    if (failing.isEmpty())
        return;
    const QStringList chosen = failing[between(0, int(failing.size()) - 1)].split('|');
    QPointer<EntriNilaiHer> w;
    if (!openScreen(w, "EntriNilaiHer"))
        return;
    auto* code = w->findChild<QLineEdit*>("TxtKodeMK");
    if (!logged(w, "remedial: course", "course", [&] { enter(code, chosen[0]); }))
        return;
    auto* grid = w->findChild<DataGrid*>("DataGrid1");
    const QString mark = QString::number(std::min(100, 40 + 10 * m_number + (++m_sequence) % 10));
    if (!logged(w, "remedial: nim", "typing", [&] { drive::typeCell(grid, 0, 1, chosen[1]); }) ||
        !logged(w, "remedial: mark", "typing", [&] { drive::typeCell(grid, 0, 3, mark); }))
        return;
    drive::pause(between(200, 1500));
    const auto shown = tried(
        "remedial: save", [&] { drive::click(w->findChild<QPushButton*>("CmdSimpan")); }, w);
    if (!shown)
        return;
    const QStringList texts = *shown;
    const bool stored = w && w->findChild<QLineEdit*>("TxtKodeMK")->text().isEmpty();
    m_log.write(
        stored ? "remedial_stored" : "remedial_not_stored",
        {{"kodemk", chosen[0]}, {"nim", chosen[1]}, {"mark", mark}, {"messages", toJson(texts)}});
    step("remedial: close");
    if (w)
        w->close();
    drive::pause(50);
}

// The rebuild or the transfer, by its window's one button; true when the
// window said it was done.
bool Clerk::semester(bool rebuild) {
    const QString name = rebuild ? "UpdateMaster" : "TransferMhs";
    QPointer<QWidget> w;
    QStringList texts;
    bool shown = false;
    if (rebuild) {
        QPointer<UpdateMaster> u;
        shown = open(u, name, texts);
        w = u;
    } else {
        QPointer<TransferMhs> t;
        shown = open(t, name, texts);
        w = t;
    }
    if (!shown) {
        m_log.write("window_not_shown", {{"window", name}, {"messages", toJson(texts)}});
        return false;
    }
    qint64 ms = 0;
    const auto run = tried(
        name + ": run",
        [&] {
            const qint64 start = now();
            drive::click(w->findChild<QPushButton*>("Command1"));
            ms = now() - start;
        },
        w);
    if (!run)
        return false;
    texts << *run;
    const bool done = !w || !w->isVisible();
    m_log.write(done ? "semester_done" : "semester_refused",
                {{"window", name}, {"ms", ms}, {"messages", toJson(texts)}});
    if (w)
        w->close();
    drive::pause(50);
    return done;
}

void Clerk::run() {
    m_log.write("start", {{"roles", m_options.roles}, {"pc", m_options.pc}});
    QStringList roles = m_options.roles.split(',', Qt::SkipEmptyParts);
    // Taken out of the list because it goes by the clock and is not drawn by chance like the
    // others. A clerk with no other role is left with an empty list.
    const bool semesterRole = roles.removeAll("semester") > 0;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const qint64 end = start + qint64(m_options.seconds) * 1000;
    bool rebuilt = false, transferred = false;
    // Seconds times 500 is half the run in milliseconds: with 600 seconds the first try comes
    // after 300000 ms, amid the work of the other clerks.
    qint64 nextSemesterTry = start + qint64(m_options.seconds) * 500;
    // The time is tested between sittings only, so one begun shortly before the end is still
    // finished and the run can last a little longer.
    while (QDateTime::currentMSecsSinceEpoch() < end) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (semesterRole && !transferred && now >= nextSemesterTry) {
            // The transfer is tried only after the rebuild is done. `rebuilt` outlives the pass,
            // so a refused transfer is repeated without a second rebuild.
            if (!rebuilt)
                rebuilt = semester(true);
            if (rebuilt)
                transferred = semester(false);
            // Counts from `now`, which was read before the windows ran; after a try of more than
            // three seconds the next one is due at once.
            nextSemesterTry = now + 3000;
            if (!transferred)
                continue;
        }
        if (roles.isEmpty()) {
            drive::pause(500);
            continue;
        }
        // "marks:MI" gives the role "marks" and the prefix "MI". For a role without a colon
        // value(1) is an empty text, where role[1] would be out of range.
        const QStringList role = roles[between(0, int(roles.size()) - 1)].split(':');
        if (role[0] == "students")
            students(role.value(1));
        else if (role[0] == "marks")
            marks(role.value(1));
        else if (role[0] == "remedial")
            between(0, 1) ? registration() : remedialMarks();
        drive::pause(between(100, 800));
    }
    if (semesterRole && !transferred)
        m_log.write("semester_never_done", {{"rebuilt", rebuilt}});
    m_log.write("end");
}

// Takes a class and keeps it until the program is killed.
void Clerk::hold() {
    // take() uses the same query and also takes the first row, so both commands go for the same
    // lecturer, course and class.
    const QStringList taught = column(
        "select KodeDsn, KodeMK from DETAILDOSEN where Kelas = ? order by 1, 2", {m_options.kelas});
    if (taught.isEmpty())
        qFatal("clerk: class %s is taught by no one", qPrintable(m_options.kelas));
    const QStringList t = taught.first().split('|');
    QPointer<OlahNilai2> w;
    // A refused try has closed its window, so the next one starts with a new window.
    while (!openClass(w, t[0], t[1], m_options.kelas))
        drive::pause(2000);
    m_log.write("holding", {{"kelas", m_options.kelas}});
    // The pauses keep the event loop running, so the window's timers go on working while the class
    // is held. The loop has no exit; only the end of the process stops it.
    for (;;)
        drive::pause(1000);
}

// Tries the class every two seconds until it is taken or the time is up.
void Clerk::take() {
    const QStringList taught = column(
        "select KodeDsn, KodeMK from DETAILDOSEN where Kelas = ? order by 1, 2", {m_options.kelas});
    if (taught.isEmpty())
        qFatal("clerk: class %s is taught by no one", qPrintable(m_options.kelas));
    const QStringList t = taught.first().split('|');
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const qint64 end = start + qint64(m_options.seconds) * 1000;
    QPointer<OlahNilai2> w;
    while (QDateTime::currentMSecsSinceEpoch() < end) {
        if (openClass(w, t[0], t[1], m_options.kelas)) {
            // `after_ms` counts from the start of take(). The checker reads it as the time since
            // the kill, so this command has to be started together with the kill.
            m_log.write("taken", {{"kelas", m_options.kelas},
                                  {"after_ms", QDateTime::currentMSecsSinceEpoch() - start}});
            w->close();
            drive::pause(50);
            return;
        }
        drive::pause(2000);
    }
    // take() ends with either "taken" or "not_taken", and each of them switches on the checker's
    // kill_9 check.
    m_log.write("not_taken", {{"kelas", m_options.kelas}});
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parse(app.arguments());
    if (o.dir.isEmpty()) {
        std::fputs("usage: clerk run|hold|take|snapshot|check --dir DIR ...\n", stderr);
        return 2;
    }
    tovarin::data::setApplicationFolder(o.dir);
    try {
        if (o.command == "snapshot")
            return clerks::snapshot(o.dir, o.out);
        if (o.command == "check")
            return clerks::check(o.dir, o.logs, o.snapshot, o.backup, o.restarts);
        MessageBox::setRecording(true);
        tovarin::data::history::setOperator(o.name);
        // As the program records it: the caption of the window in front.
        tovarin::data::history::setOperationSource([] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                w = QApplication::activeWindow();
            return w ? w->windowTitle() : QString();
        });
        tovarin::data::holds::setComputerName(o.pc);
        Clerk clerk(o);
        if (o.command == "run")
            clerk.run();
        else if (o.command == "hold")
            clerk.hold();
        else if (o.command == "take")
            clerk.take();
        else
            return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clerk: %s\n", e.what());
        return 1;
    }
    return 0;
}
