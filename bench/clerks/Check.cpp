/*
 * Judges a finished run of several clerks by setting three sources against each other: the JSON
 * state written before the run, the events the clerks logged, and what SQL finds in the database
 * afterwards. snapshot() writes the first, so it has to run before the clerks change anything.
 * check() reads the logs in time order, replays the saves over the starting state and hands its
 * verdicts to a Report, whose count of failures decides the return value. Marks from the tables
 * and from logged saves are brought to one text form per student, so that whole classes can be
 * compared with plain equality.
 */
#include "Check.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Recordset.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace clerks {

namespace {

using Marks = QMap<QString, QString>; // NIM -> "Absen|Tugas|UTS|UAS"
using Classes = QMap<QString, Marks>; // "KodeMK/Kelas" -> marks

// Gives equal marks equal text, however they were written: " 80.50 " and "80.5" both become
// "80.5". Text that is no number, the empty string included, becomes "0", so an empty mark and a
// zero count as the same.
QString number(const QString& text) {
    return QString::number(text.trimmed().toDouble());
}

// Joins the marks in the order given, so callers must pass Absen, Tugas, UTS, UAS: "80.0", "",
// "75", "9.50" becomes "80|0|75|9.5". The comparisons in check() rely on this exact form, also for
// the default "0|0|0|0".
QString marksOf(const QStringList& four) {
    QStringList n;
    for (const QString& t : four)
        n << number(t);
    return n.join('|');
}

struct Database {
    // The connection stays open as long as the object lives, and its queries share it. check()
    // holds two of these when there is a copy to judge, one for each folder.
    explicit Database(const QString& dir) { c.Open(tovarin::data::connectionStringFor(dir)); }
    // Reads the whole result into memory as text, so the recordset is closed before the caller
    // runs its next query. Columns are found by their position in the select, which means a
    // changed column list needs the indexes at the call changed too.
    QList<QStringList> rows(const QString& sql, const QVariantList& params = {}) {
        tovarin::data::Recordset rs;
        rs.Open(sql, c, params);
        QList<QStringList> out;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs.FieldCount(); ++i)
                row << rs.Value(i).toString();
            out << row;
        }
        return out;
    }
    // Columns 0 and 1 make the class key, column 2 the student, and mid(3) leaves the four marks
    // in the order marksOf() expects. Were a student listed twice in a class, the row read last
    // would win.
    Classes classes() {
        Classes all;
        for (const QStringList& r :
             rows("select KodeMK, Kelas, NIM, Absen, Tugas, UTS, UAS from Nilai"))
            all[r[0] + '/' + r[1]][r[2]] = marksOf(r.mid(3));
        return all;
    }
    tovarin::data::Connection c;
};

// The marks go out as the joined strings they already are, so fromJson() gets them back without
// normalising again.
QJsonObject toJson(const Classes& classes) {
    QJsonObject o;
    for (auto k = classes.begin(); k != classes.end(); ++k) {
        QJsonObject m;
        for (auto r = k->begin(); r != k->end(); ++r)
            m.insert(r.key(), r.value());
        o.insert(k.key(), m);
    }
    return o;
}

// Reverse of toJson(). A class is created only when its first student is read, so one without
// students does not come back; a missing object gives an empty map.
Classes fromJson(const QJsonObject& o) {
    Classes classes;
    for (auto k = o.begin(); k != o.end(); ++k) {
        const QJsonObject m = k->toObject();
        for (auto r = m.begin(); r != m.end(); ++r)
            classes[k.key()][r.key()] = r->toString();
    }
    return classes;
}

// Merges the logs of all clerks into one list, each event marked with the file it came from. A
// line that does not parse, such as one cut short, leaves an object with no event name, which the
// checks pass over.
QList<QJsonObject> readLogs(const QString& folder) {
    QList<QJsonObject> events;
    for (const QFileInfo& f : QDir(folder).entryInfoList({"*.jsonl"}, QDir::Files)) {
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty())
                continue;
            QJsonObject o = QJsonDocument::fromJson(line).object();
            o.insert("file", f.fileName());
            events << o;
        }
    }
    // Later steps replay the events as they happened, so they need one order by time across the
    // files. The sort is stable to keep events of the same millisecond in the order their log has
    // them.
    std::stable_sort(events.begin(), events.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a["t"].toDouble() < b["t"].toDouble();
    });
    return events;
}

// Every message text an event carries.
QStringList textsOf(const QJsonObject& e) {
    QStringList texts;
    if (e.contains("text"))
        texts << e["text"].toString();
    for (const QJsonValue& v : e["messages"].toArray())
        texts << v.toString();
    return texts;
}

// Collects the verdicts of a run. Only result() can make the run fail; detail() adds lines for the
// reader below the verdict.
struct Report {
    int failed = 0;
    // Called once for a check, after its counts are complete. Printing goes on after a failure, so
    // one run shows all that is wrong.
    void result(const QString& name, bool ok, const QString& summary) {
        std::printf("check: %s %s %s\n", qPrintable(name), ok ? "ok" : "FAIL", qPrintable(summary));
        if (!ok)
            ++failed;
    }
    void detail(const QString& line) { std::printf("    %s\n", qPrintable(line)); }
};

// The event as one line for the details. The cut is made after decoding, so it counts characters
// and cannot split a UTF-8 sequence.
QString shortLine(const QJsonObject& e) {
    return QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact)).left(400);
}

// The marks a "marks_stored" event reports, in the form Database::classes() gives. Each logged row
// is an array of NIM and four marks, all as JSON strings: toString() returns an empty text for a
// JSON number, and marksOf() would turn that into 0.
Marks marksOfSave(const QJsonObject& e) {
    Marks m;
    for (const QJsonValue& v : e["rows"].toArray()) {
        const QJsonArray r = v.toArray();
        QStringList four;
        for (int i = 1; i <= 4; ++i)
            four << r[i].toString();
        m[r[0].toString()] = marksOf(four);
    }
    return m;
}

// Must build the same "KodeMK/Kelas" text as Database::classes(), since events, snapshot, database
// and copy are matched by this key.
QString key(const QJsonObject& e) {
    return e["kodemk"].toString() + '/' + e["kelas"].toString();
}

// One save reported stored of a class: what the class held before it, what
// it stored, the rows its clerk typed.
struct Save {
    // Full sets of the class, not only the changed rows. The check of the copy uses both to
    // recognise a class caught between them.
    Marks before, after;
    // The NIMs of the rows the clerk typed. The other rows of `after` were only carried along by
    // the save.
    QSet<QString> typed;
    QString clerk;
    double t = 0;
};

// Log times are milliseconds since the epoch. They are shown in UTC, so the output does not depend
// on the time zone of the machine.
QString clock(double t) {
    return QDateTime::fromMSecsSinceEpoch(qint64(t), Qt::UTC).toString("HH:mm:ss");
}

// One stop of the server and its start again (ms since the epoch; -1: not
// logged), as scripts/clerks logs them.
struct Restart {
    QString mode;
    // A time below zero means that the event is not in the log; the tests on `started` in check()
    // depend on that.
    double stopping = -1, stopped = -1, started = -1;
};

// Pairs the events by order alone: a "stopped" or "started" belongs to the latest "stopping"
// before it, which is why the list must be sorted by time. One that comes before the first stop is
// ignored.
QList<Restart> restartsOf(const QList<QJsonObject>& events) {
    QList<Restart> list;
    for (const QJsonObject& e : events) {
        const QString ev = e["event"].toString();
        if (ev == "server_stopping")
            list << Restart{e["mode"].toString(), e["t"].toDouble()};
        else if (ev == "server_stopped" && !list.isEmpty())
            list.last().stopped = e["t"].toDouble();
        else if (ev == "server_started" && !list.isEmpty())
            list.last().started = e["t"].toDouble();
    }
    return list;
}

} // namespace

// Returns 1 when the output file cannot be opened. The database is read first, so in that case
// only the file is missing.
int snapshot(const QString& dir, const QString& out) {
    Database db(dir);
    QJsonObject o;
    o.insert("classes", toJson(db.classes()));
    QJsonArray students;
    for (const QStringList& r : db.rows("select NIM from Mahasiswa"))
        students.append(r[0]);
    o.insert("students", students);
    // Only the count is kept, since check() compares how many rows were added. A count(*) without
    // grouping gives exactly one row, so first() has something to return.
    o.insert("peserta", db.rows("select count(*) from PesertaHer").first()[0].toInt());
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    return 0;
}

// Each block below works on the same events and the same database and reports its own verdict. The
// blocks for the copy, the restarts and the killed program run only if there is something to
// judge.
int check(const QString& dir, const QString& logs, const QString& snapshotFile,
          const QString& backupDir, int restartsAsked) {
    Report report;
    const QList<QJsonObject> events = readLogs(logs);
    QJsonObject before;
    {
        // If the snapshot cannot be opened, `before` stays empty: the run is then judged as if it
        // had started with no classes, no students and no registrations.
        QFile f(snapshotFile);
        if (f.open(QIODevice::ReadOnly))
            before = QJsonDocument::fromJson(f.readAll()).object();
    }
    Database db(dir);

    // Student numbers: none twice; every student reported stored is there
    // once, with the number the clerk was told; none reported unsaved is.
    {
        const auto twice = db.rows("select NIM, count(*) from Mahasiswa group by NIM having "
                                   "count(*) > 1");
        int saved = 0, wrong = 0, renumbered = 0;
        QStringList details;
        for (const QJsonObject& e : events) {
            const QString ev = e["event"].toString();
            if (ev != "student_saved" && ev != "student_not_saved")
                continue;
            // Found by name because the number may have changed between showing and saving. The
            // names the clerks enter therefore have to be unique, or a correct save would find two
            // rows.
            const auto found =
                db.rows("select NIM from Mahasiswa where NamaMhs = ?", {e["name"].toString()});
            // A student reported saved needs exactly one row with the reported NIM; one reported
            // unsaved must have no row. The size is tested first, so found[0] is read only when it
            // exists.
            const bool ok = ev == "student_saved"
                                ? found.size() == 1 && found[0][0] == e["nim"].toString()
                                : found.isEmpty();
            saved += ev == "student_saved";
            renumbered += e["nim"].toString() != e["shown"].toString();
            if (!ok) {
                ++wrong;
                details << QString("%1: stored as %2 (%3)")
                               .arg(e["name"].toString(),
                                    found.isEmpty() ? QString("nothing") : found[0][0],
                                    shortLine(e));
            }
        }
        report.result("nim_unique", twice.isEmpty() && wrong == 0,
                      QString("%1 students stored by the clerks, %2 given another number than "
                              "shown, %3 NIMs twice, %4 not as reported")
                          .arg(saved)
                          .arg(renumbered)
                          .arg(twice.size())
                          .arg(wrong));
        for (const QStringList& r : twice)
            report.detail("twice: " + r.join(' '));
        for (const QString& d : details)
            report.detail(d);
    }

    // Grades: each class holds the marks of the save reported last; each
    // save holds its clerk's typed rows and, for the rest, what the class
    // held before it (no row typed by another clerk).
    const Classes start = fromJson(before["classes"].toObject());
    // Declared outside the block below because the check of the copy needs both long after the
    // grades are judged.
    QMap<QString, QList<Marks>> savedSets; // every stored set of a class
    QMap<QString, QList<Save>> savesOf;    // every save of a class, in order
    const QList<Restart> restarts = restartsOf(events);
    {
        // The state after the run, used for the last save of each class. Saves that were
        // overwritten later can no longer be seen here, so they are looked up in the history
        // instead.
        const Classes now = db.classes();
        // The history of grades, written in the transaction of each change:
        // "NIM/KodeMK/Kelas/operator/marks" of every row written.
        QSet<QString> written;
        for (const QStringList& r :
             db.rows("select NIM, KodeMK, Kelas, NamaOpr, AbsenBaru, TugasBaru, UTSBaru, UASBaru "
                     "from RiwayatNilai where Aksi <> 'HAPUS'"))
            written << QStringList{r[0], r[1], r[2], r[3], marksOf(r.mid(4))}.join('/');
        int changedRows = 0, lostRows = 0, beforeStop = 0, lostBeforeStop = 0;
        QStringList lostDetails;
        QMap<QString, QJsonObject> last;
        // The marks each class should hold at this point of the replay. It begins with the
        // snapshot and is moved on after each stored save.
        QMap<QString, Marks> state = start;
        int saves = 0, notStored = 0, foreign = 0;
        QStringList foreignDetails;
        for (const QJsonObject& e : events) {
            const QString ev = e["event"].toString();
            if (ev == "marks_not_stored")
                ++notStored;
            if (ev != "marks_stored")
                continue;
            ++saves;
            const QString k = key(e);
            const Marks saved = marksOfSave(e);
            QSet<QString> typed;
            for (const QJsonValue& v : e["typed"].toArray())
                typed << v.toString();
            // A reference into `state`, not a copy: it shows the marks before this save only until
            // state[k] is assigned at the end of the loop.
            const Marks& was = state[k];
            // A save stored in the minute before a stop of the server.
            const double t = e["t"].toDouble();
            // The minute includes the moment of the stop and leaves out its far end. For a stop at
            // 600000 ms, saves from 540001 to 600000 count and one at 540000 does not.
            const bool nearStop =
                std::any_of(restarts.begin(), restarts.end(), [t](const Restart& r) {
                    return t <= r.stopping && t > r.stopping - 60000;
                });
            beforeStop += nearStop;
            bool lost = false;
            for (auto r = saved.begin(); r != saved.end(); ++r) {
                // A typed row is looked for in the history, but only if it changed something:
                // typing 80 over 80 is not expected to leave a row there. A student the class did
                // not hold yet counts as having four zeros.
                if (typed.contains(r.key())) {
                    if (r.value() == was.value(r.key(), "0|0|0|0"))
                        continue;
                    ++changedRows;
                    // The order of the parts must match the strings in `written`: NIM, KodeMK,
                    // Kelas, operator, marks. With another order no row would be found and all
                    // changed rows would count as lost.
                    const QString row =
                        QStringList{r.key(), e["kodemk"].toString(), e["kelas"].toString(),
                                    e["clerk"].toString(), r.value()}
                            .join('/');
                    if (!written.contains(row)) {
                        ++lostRows;
                        lost = true;
                        lostDetails
                            << QString("%1 %2 %3 by %4 at %5: no such row written")
                                   .arg(k, r.key(), r.value(), e["clerk"].toString(), clock(t));
                    }
                    continue;
                }
                // A row the clerk did not type must go back as it was. If another clerk had just
                // raised a student to 70 and this save stores 60 from an older grid, the row is
                // counted as foreign.
                const QString expected = was.value(r.key(), "0|0|0|0");
                if (r.value() != expected) {
                    ++foreign;
                    foreignDetails << QString("%1 %2: %3 where the class held %4 (%5 %6)")
                                          .arg(k, r.key(), r.value(), expected,
                                               e["file"].toString(), e["clerk"].toString());
                }
            }
            // Counts saves, not rows: a save with three lost rows adds one here and three to
            // lostRows.
            lostBeforeStop += nearStop && lost;
            // Has to come before the assignment to state[k]. `was` refers to that entry, so
            // afterwards the Save would get the new marks as its `before`.
            savesOf[k] << Save{was, saved, typed, e["clerk"].toString(), t};
            state[k] = saved;
            savedSets[k] << saved;
            // Overwritten by each later save, so after the loop it holds the latest one of each
            // class.
            last[k] = e;
        }
        QString nearStops;
        if (!restarts.isEmpty())
            nearStops = QString("; %1 saves stored in the minute before a stop of the server, %2 "
                                "of them lost")
                            .arg(beforeStop)
                            .arg(lostBeforeStop);
        report.result("saves_kept", lostRows == 0,
                      QString("%1 rows changed by saves reported stored, %2 of them not in the "
                              "history of grades (the save's own transaction)%3")
                          .arg(changedRows)
                          .arg(lostRows)
                          .arg(nearStops));
        // The details are cut at 40 lines to keep the output readable; the verdict above has the
        // full count.
        for (const QString& d : lostDetails.mid(0, 40))
            report.detail(d);
        int differ = 0;
        QStringList details;
        for (auto l = last.begin(); l != last.end(); ++l) {
            const Marks expected = marksOfSave(*l);
            // A class gone from the database gives an empty map here, so all its expected rows are
            // listed as not stored.
            const Marks stored = now.value(l.key());
            if (expected == stored)
                continue;
            ++differ;
            QStringList rows;
            // Two passes are needed: this one finds rows stored with other marks or never saved,
            // the next one finds rows that were saved and are missing.
            for (auto r = stored.begin(); r != stored.end(); ++r)
                if (expected.value(r.key()) != r.value())
                    rows << QString("%1 stored %2, saved %3")
                                .arg(r.key(), r.value(), expected.value(r.key(), "none"));
            for (auto r = expected.begin(); r != expected.end(); ++r)
                if (!stored.contains(r.key()))
                    rows << QString("%1 saved %2, not stored").arg(r.key(), r.value());
            details << QString("%1 (last save by %2 at %3): %4")
                           .arg(l.key(), (*l)["clerk"].toString(),
                                QString::number((*l)["t"].toDouble(), 'f', 0),
                                rows.join("; ").left(600));
        }
        report.result("marks_last_save", differ == 0,
                      QString("%1 saves reported stored of %2 classes, %3 reported not stored; "
                              "%4 classes hold other marks than their last save")
                          .arg(saves)
                          .arg(last.size())
                          .arg(notStored)
                          .arg(differ));
        for (const QString& d : details)
            report.detail(d);
        report.result("marks_own_rows", foreign == 0,
                      QString("%1 rows of a save neither typed by its clerk nor as the class "
                              "held them")
                          .arg(foreign));
        for (const QString& d : foreignDetails.mid(0, 40))
            report.detail(d);
    }

    // Remedial: every registration reported stored is there; every
    // remedial mark stored last is the one the table holds.
    {
        int registered = 0;
        QMap<QString, QJsonObject> lastMark;
        for (const QJsonObject& e : events) {
            // One event can register a student for several courses, and each code is expected to
            // add one row.
            if (e["event"] == "registration_stored")
                registered += int(e["codes"].toArray().size());
            // Keyed by course and student. The events are sorted by time, so the last assignment
            // leaves the mark stored last.
            if (e["event"] == "remedial_stored")
                lastMark[e["kodemk"].toString() + '/' + e["nim"].toString()] = e;
        }
        const int peserta = db.rows("select count(*) from PesertaHer").first()[0].toInt();
        // The rows added are the difference of two counts: 12 before the run and 17 after it give
        // 5, which must equal the codes logged.
        const int added = peserta - before["peserta"].toInt();
        report.result("remedial_registrations", added == registered,
                      QString("%1 registrations reported stored, %2 rows added to PesertaHer")
                          .arg(registered)
                          .arg(added));
        int differ = 0;
        for (auto m = lastMark.begin(); m != lastMark.end(); ++m) {
            const auto stored = db.rows("select Nilai from NilaiHer where KodeMK = ? and NIM = ?",
                                        {(*m)["kodemk"].toString(), (*m)["nim"].toString()});
            // Both sides pass through number(), so "75" and "75.0" agree. No row or more than one
            // row also counts as a difference, and testing the size first keeps stored[0] from
            // being read on an empty result.
            if (stored.size() != 1 || number(stored[0][0]) != number((*m)["mark"].toString())) {
                ++differ;
                report.detail(QString("%1: stored %2, last saved %3")
                                  .arg(m.key(), stored.isEmpty() ? "nothing" : stored[0][0],
                                       (*m)["mark"].toString()));
            }
        }
        report.result("remedial_marks", differ == 0,
                      QString("%1 remedial marks, %2 differ from their last save")
                          .arg(lastMark.size())
                          .arg(differ));
    }

    // A grade save stores the whole grid: a total that a remedial mark
    // changed after the grid was read goes back to what the grid showed, the
    // marks unchanged (the history tells).
    {
        // Picks the history rows of grade saves where the four marks stayed the same but the total
        // moved. Differences up to 0.005 are taken as rounding and left out.
        const auto undone = db.rows(
            "select NamaOpr, Waktu, NIM, KodeMK, Kelas, TotalLama, TotalBaru from RiwayatNilai "
            "where Operasi = 'Pengolahan Nilai' and Aksi = 'UBAH' and AbsenLama = AbsenBaru and "
            "TugasLama = TugasBaru and UTSLama = UTSBaru and UASLama = UASBaru and "
            "abs(TotalLama - TotalBaru) > 0.005 order by Nomor");
        report.result("remedial_totals_kept", undone.isEmpty(),
                      QString("%1 totals set back by a grade save that changed no mark of the "
                              "row")
                          .arg(undone.size()));
        for (const QStringList& r : undone.mid(0, 20)) {
            QString remedial;
            // Lists the remedial marks logged for the same student and course, whatever their
            // time, so that the reader can set them beside the time of the save.
            for (const QJsonObject& e : events)
                if (e["event"] == "remedial_stored" && e["nim"] == r[2] && e["kodemk"] == r[3])
                    remedial += QString(" remedial mark %1 by %2 at %3;")
                                    .arg(e["mark"].toString(), e["clerk"].toString(),
                                         QString::number(e["t"].toDouble(), 'f', 0));
            report.detail(QString("%1 %2: %3/%4 %5 total %6 -> %7;%8")
                              .arg(r[1], r[0], r[3], r[4], r[2], r[5], r[6], remedial));
        }
    }

    // Messages: every refusal names its holder (operator and PC, another
    // clerk's); every text is listed by its form with how often it came.
    {
        // Group 2 is the operator and group 3 the PC. The pattern is anchored at both ends and
        // meant for a single line, which is why a text is split at its carriage returns before
        // matching.
        const QRegularExpression held("^(.+?) (?:sedang|kini) dikerjakan oleh (\\S+) di (\\S+) "
                                      "sejak \\d\\d:\\d\\d(?:[;:].*)?$");
        // English words, or a statement, in what the clerk is to read: the
        // lines above those for the administrator (the statement, the
        // engine's own words), which belong there.
        const QRegularExpression english(
            "\\b(locked|error|failed|busy|timeout|constraint|the|where|rowid)\\b",
            QRegularExpression::CaseInsensitiveOption);
        QMap<QString, int> forms;
        QMap<QString, QString> example;
        int refusals = 0, bad = 0;
        QStringList badDetails;
        for (const QJsonObject& e : events) {
            for (const QString& text : textsOf(e)) {
                // Numbers and holders are replaced so that messages differing only in those count
                // as one form: "oleh CLERK2 di TU-PC3 sejak 09:15" becomes "oleh X di Y sejak
                // #:#".
                QString form = text;
                form.replace(QRegularExpression("\\d+"), "#");
                form.replace(QRegularExpression("oleh \\S+ di \\S+"), "oleh X di Y");
                ++forms[form];
                example.insert(form, text);
                // Any of the three phrases makes the text a refusal, and a refusal must then have
                // at least one line that names a holder.
                const bool isRefusal = text.contains("sedang dikerjakan") ||
                                       text.contains("kini dikerjakan") ||
                                       text.contains("tidak dapat dijalankan");
                // The part before the marker, or the whole text if there is no marker, so a
                // message without lines for the administrator is searched completely.
                const QString forClerk = text.section("Keterangan untuk administrator:", 0, 0);
                bool ok = !english.match(forClerk).hasMatch();
                if (isRefusal) {
                    ++refusals;
                    bool named = false;
                    // A refusal may list several holders. Each line that matches is tested, and a
                    // single one naming the clerk who got the message, or a name of another
                    // pattern, spoils the whole text.
                    for (const QString& line : text.split('\r')) {
                        const auto m = held.match(line);
                        if (!m.hasMatch())
                            continue;
                        named = true;
                        ok = ok && m.captured(2).startsWith("CLERK") &&
                             m.captured(3).startsWith("TU-PC") &&
                             m.captured(2) != e["clerk"].toString();
                    }
                    ok = ok && named;
                }
                if (!ok) {
                    ++bad;
                    badDetails << shortLine(e);
                }
            }
        }
        report.result("messages", bad == 0,
                      QString("%1 refusals, %2 messages with English words or a statement "
                              "above the lines for the administrator, or a refusal naming no "
                              "other clerk as holder")
                          .arg(refusals)
                          .arg(bad));
        for (const QString& d : badDetails.mid(0, 20))
            report.detail("bad: " + d);
        for (auto f = forms.begin(); f != forms.end(); ++f)
            report.detail(QString("%1x %2").arg(f.value()).arg(
                QString(f.key()).replace(QRegularExpression("[\\r\\n]+\\s*"), " / ")));
    }

    // The windows: no wait past a second without a busy cursor.
    {
        int stalls = 0, bare = 0;
        qint64 longest = 0;
        QMap<QString, int> bySteps;
        for (const QJsonObject& e : events) {
            if (e["event"] != "stall")
                continue;
            ++stalls;
            const bool cursor = e["busy_cursor"].toBool();
            // Only waits without a busy cursor decide the verdict. The others still count in the
            // total, in the longest wait and in the list by step.
            bare += !cursor;
            longest = std::max(longest, qint64(e["ms"].toDouble()));
            ++bySteps[QString("%1 (%2)").arg(e["step"].toString(),
                                             cursor ? "busy cursor" : "no busy cursor")];
            if (!cursor)
                report.detail(QString("stall %1 ms without busy cursor: %2")
                                  .arg(e["ms"].toDouble())
                                  .arg(shortLine(e)));
        }
        report.result("stalls", bare == 0,
                      QString("%1 waits past 1 s, %2 without a busy cursor, longest %3 ms")
                          .arg(stalls)
                          .arg(bare)
                          .arg(longest));
        for (auto s = bySteps.begin(); s != bySteps.end(); ++s)
            report.detail(QString("%1x %2").arg(s.value()).arg(s.key()));
    }

    // The rebuild and the transfer ran (or were refused with a message).
    {
        int done = 0, refused = 0;
        for (const QJsonObject& e : events) {
            // The verdict needs exactly two "semester_done" events. A refusal on the way does not
            // fail the check and is only reported.
            done += e["event"] == "semester_done";
            refused += e["event"] == "semester_refused";
        }
        report.result("semester", done == 2,
                      QString("%1 of the rebuild and the transfer done, %2 refused first")
                          .arg(done)
                          .arg(refused));
    }

    // The copy taken during the run: a state some moment of the run had,
    // class by class (the marks of the start or of one stored save; or of a
    // class being typed in: the grid writes a stored class's row to Nilai as
    // it moves on to the next, before "Simpan").
    if (!backupDir.isEmpty()) {
        Database copy(backupDir);
        const Classes copied = copy.classes();
        int classes = 0, mixed = 0, typing = 0;
        for (auto k = copied.begin(); k != copied.end(); ++k) {
            ++classes;
            // The starting marks must stay the first element: the details below read sets.first()
            // as the state at the start.
            QList<Marks> sets{start.value(k.key())};
            sets << savedSets.value(k.key());
            // The whole class has to equal one set. Rows that each fit a different save do not
            // pass here.
            if (sets.contains(k.value()))
                continue;
            const QList<Save> saves = savesOf.value(k.key());
            // Looks for a save that explains the class as half typed: the same students as before
            // it, and each row either still the old one or a typed row with its new marks. If A
            // and B go from 60 and 70 to 80 and 90, a copy with 80 and 70 fits; one with 80 and 75
            // does not.
            const auto inProgress = std::find_if(saves.begin(), saves.end(), [&](const Save& s) {
                if (s.before.keys() != k->keys())
                    return false;
                for (auto r = k->begin(); r != k->end(); ++r)
                    if (r.value() != s.before.value(r.key()) &&
                        (!s.typed.contains(r.key()) || r.value() != s.after.value(r.key())))
                        return false;
                return true;
            });
            if (inProgress != saves.end()) {
                ++typing;
                report.detail(QString("copy: class %1 caught while %2 typed in it (its rows as "
                                      "before the save %3 stored, some typed rows already in)")
                                  .arg(k.key(), inProgress->clerk, clock(inProgress->t)));
                continue;
            }
            ++mixed;
            // Which rows of the copy no set holds, and whether each row is
            // at least one of some save (rows of two saves mixed).
            QStringList rows;
            // Only chooses the wording of the detail line; the class has already been counted as
            // mixed.
            bool eachOfSomeSave = true;
            for (auto r = k->begin(); r != k->end(); ++r) {
                bool some = false;
                for (const Marks& m : sets)
                    some = some || m.value(r.key()) == r.value();
                eachOfSomeSave = eachOfSomeSave && some;
                if (sets.first().value(r.key()) != r.value())
                    rows << QString("%1 %2 (start %3)")
                                .arg(r.key(), r.value(), sets.first().value(r.key(), "none"));
            }
            report.detail(
                QString("copy: class %1 holds no one save's marks (%2); rows other "
                        "than at the start: %3")
                    .arg(k.key(),
                         eachOfSomeSave ? "each row as some save stored it" : "rows no save stored",
                         rows.join("; ")));
        }
        // The students the copy may contain: those of the snapshot and those reported saved at any
        // time in the run. A student missing from the copy is no fault, since the copy may be
        // older than the save.
        QSet<QString> known;
        for (const QJsonValue& v : before["students"].toArray())
            known << v.toString();
        for (const QJsonObject& e : events)
            if (e["event"] == "student_saved")
                known << e["nim"].toString();
        int strangers = 0;
        for (const QStringList& r : copy.rows("select NIM from Mahasiswa"))
            strangers += !known.contains(r[0]);
        report.result("backup_consistent", mixed == 0 && strangers == 0,
                      QString("%1 classes in the copy, %2 hold no one save's marks (%3 more "
                              "caught while a clerk typed in them); %4 students nobody reported "
                              "stored")
                          .arg(classes)
                          .arg(mixed)
                          .arg(typing)
                          .arg(strangers));
    }

    // The server stopped and started again while the clerks worked: every
    // stop was followed by a start; after each start a clerk's first step may
    // be told that the server cannot be reached (a session the server ended),
    // and its retry in the same window works: no clerk is told so twice after
    // the server is back, and no window is given up.
    if (restartsAsked > 0 || !restarts.isEmpty()) {
        QStringList each;
        bool allBack = true;
        for (const Restart& r : restarts) {
            allBack = allBack && r.started >= 0;
            // The time down runs from the start of the stopping to the server being back: 4200 ms
            // shows as "4.2". A stop without a start shows -1.0.
            each << QString("%1 at %2, down %3 s")
                        .arg(r.mode, clock(r.stopping))
                        .arg(r.started >= 0 ? (r.started - r.stopping) / 1000.0 : -1.0, 0, 'f', 1);
        }
        report.result("server_restarts", restarts.size() == restartsAsked && allBack,
                      QString("%1 of %2 restarts, each started again: %3")
                          .arg(restarts.size())
                          .arg(restartsAsked)
                          .arg(each.join("; ")));
        int whileDown = 0, firstAfter = 0, again = 0, driver = 0;
        QStringList details;
        for (int i = 0; i < restarts.size(); ++i) {
            const double back = restarts[i].started;
            // The time after a restart ends where the next stop begins, so that a message is not
            // counted for two restarts. After the last one it has no end.
            const double next = i + 1 < restarts.size() ? restarts[i + 1].stopping
                                                        : std::numeric_limits<double>::max();
            QMap<QString, QList<QJsonObject>> toldAfter; // by clerk
            for (const QJsonObject& e : events) {
                // A try is placed by when it began, not by when the clerk was told. With the
                // server back at 8 s, a try begun at 5 s and answered at 9 s still belongs to the
                // time it was down. Events without "began" use their own time.
                const double began = e["began"].toDouble(e["t"].toDouble());
                if (e["event"] == "driver_unreachable" && e["t"].toDouble() >= back &&
                    e["t"].toDouble() < next)
                    ++driver;
                if (e["event"] != "unreachable")
                    continue;
                // If no start was logged, all tries from the stop on count as made while the
                // server was down.
                if (began >= restarts[i].stopping && (back < 0 || began < back))
                    ++whileDown;
                else if (back >= 0 && began >= back && began < next)
                    toldAfter[e["clerk"].toString()] << e;
            }
            // Each clerk is allowed one such message per restart; those beyond it are failures. A
            // clerk told three times adds one to firstAfter and two to `again`.
            for (auto c = toldAfter.begin(); c != toldAfter.end(); ++c) {
                ++firstAfter;
                again += int(c->size()) - 1;
                if (c->size() > 1)
                    for (const QJsonObject& e : *c)
                        details << QString("%1 told again after the start at %2: %3")
                                       .arg(c.key(), clock(back), shortLine(e));
            }
        }
        report.result("restart_retries", again == 0,
                      QString("%1 tries told that the server could not be reached while it was "
                              "down; after it was back %2 clerks' first steps told so and tried "
                              "again, %3 tries told so again (%4 of the drivers' own looks)")
                          .arg(whileDown)
                          .arg(firstAfter)
                          .arg(again)
                          .arg(driver));
        for (const QString& d : details.mid(0, 40))
            report.detail(d);
        // A window whose failed try emptied it: its retry finds nothing to
        // save ("Data belum lengkap"), what the clerk typed gone.
        int reopened = 0, emptied = 0;
        for (const QJsonObject& e : events) {
            if (e["event"] == "window_reopened") {
                ++reopened;
                report.detail("given up: " + shortLine(e));
            }
            // Only retries are searched for this text: in any other step an incomplete form may
            // simply be what the clerk entered.
            if (e["event"] != "retried")
                continue;
            for (const QString& text : textsOf(e))
                if (text.contains("belum lengkap", Qt::CaseInsensitive)) {
                    ++emptied;
                    report.detail("emptied by its failed try: " + shortLine(e));
                }
        }
        report.result("restart_windows_kept", reopened == 0 && emptied == 0,
                      QString("%1 windows given up to be opened again (a step told that the "
                              "server could not be reached for two minutes), %2 emptied by a "
                              "try that failed")
                          .arg(reopened)
                          .arg(emptied));
    }

    // The class of the killed program was taken within 15 s (its holds go
    // with it; the taker tries every two seconds).
    {
        bool taken = false;
        double after = -1;
        bool tried = false;
        for (const QJsonObject& e : events) {
            // Without one of these two events the run had no killed program to judge, and no
            // verdict is printed for it.
            tried = tried || e["event"] == "not_taken" || e["event"] == "taken";
            if (e["event"] == "taken") {
                taken = true;
                after = e["after_ms"].toDouble();
            }
        }
        if (tried)
            report.result("kill_9", taken && after <= 15000,
                          taken ? QString("class taken %1 s after the kill").arg(after / 1000.0)
                                : QString("class not taken"));
    }
    // The failures counted by Report become the return value, 0 or 1, so all the blocks above have
    // to report before this point.
    return report.failed == 0 ? 0 : 1;
}

} // namespace clerks
