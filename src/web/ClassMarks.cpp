/*
 * Carries the marks of one class between the database and a web form. readClass fetches the rows
 * with their origin and state, readPosted turns the form fields into rows of raw text, and
 * typedRows merges the two into rows that saveMarks can store. Rows are matched by NIM as cellText
 * writes it, so comparisons of typed, read and stored values all rest on that one text form.
 * unknownStudents has to pass before typedRows is relied on, since typedRows neither sees a
 * foreign NIM nor notices a repeated one. Problems come back as messages for the user, while
 * database errors are mostly left to the caller.
 */
#include "ClassMarks.h"

#include "ConnectionPool.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Holds.h"
#include "data/Recordset.h"
#include "grades/GradeLifecycle.h"
#include "grades/GradeRule.h"

#include <QSet>

namespace tovarin::web {

using grades::GradeRow;
using grades::SaveKind;

namespace {

// The three arrays run in parallel and are indexed by the same m from 0 to 3: for m = 2 the form
// field is "uts" plus the row number, the caption "UTS" and the slot GradeRow::uts. A change of
// order or length must be made in all three and in the loops that count to 4.
const char* const markNames[] = {"absen", "tugas", "uts", "uas"};
const char* const markCaptions[] = {"Absen", "Tugas", "UTS", "UAS"};
QVariant GradeRow::*const markSlots[] = {&GradeRow::absen, &GradeRow::tugas, &GradeRow::uts,
                                         &GradeRow::uas};

QString who(const GradeRow& row) {
    return cellText(row.nim) + QLatin1Char(' ') + cellText(row.namaMhs);
}

// The posted rows by NIM.
QHash<QString, const GradeRow*> byNim(const Posted& posted) {
    // The pointers lead into posted.typed, so the map is good only while that vector lives
    // unchanged. A NIM posted twice keeps its later row.
    QHash<QString, const GradeRow*> rows;
    for (const GradeRow& row : posted.typed)
        rows.insert(cellText(row.nim), &row);
    return rows;
}
} // namespace

QString cellText(const QVariant& v) {
    if (v.isNull())
        return QString();
    bool number = false;
    const double d = v.toDouble(&number);
    // Text that merely looks like a number stays as it is, or a NIM "00123" would become "123".
    // Real numbers lose their trailing zeros: 85.0 gives "85", the same as a mark typed as 85.
    if (number && v.typeId() != QMetaType::QString)
        return QString::number(d, 'g', 15);
    return v.toString();
}

std::vector<Teaching> teachingOf(data::Connection& c, const QString& kodeDsn) {
    data::Recordset rs;
    // The inner join leaves out a class whose KodeMK has no row in MataKuliah.
    rs.Open(QStringLiteral("select DETAILDOSEN.KodeMK, MataKuliah.NamaMK, DETAILDOSEN.Kelas from "
                           "DETAILDOSEN inner join MataKuliah on DETAILDOSEN.KodeMK = "
                           "MataKuliah.KodeMK where DETAILDOSEN.KodeDsn = ? order by "
                           "DETAILDOSEN.KodeMK, DETAILDOSEN.Kelas"),
            c, {kodeDsn});
    std::vector<Teaching> list;
    for (; !rs.Eof(); rs.MoveNext())
        list.push_back({rs.Text(QStringLiteral("KodeMK")), rs.Text(QStringLiteral("NamaMK")),
                        rs.Text(QStringLiteral("Kelas"))});
    return list;
}

// Looks only among the lecturer's own classes, so nullopt also means that the class exists but is
// not theirs. The result carries the codes as stored, not as passed in: later queries use the
// database's spelling.
std::optional<Teaching> findTeaching(data::Connection& c, const QString& kodeDsn,
                                     const QString& kodeMK, const QString& kelas) {
    for (const Teaching& t : teachingOf(c, kodeDsn))
        if (t.kodeMK.compare(kodeMK.trimmed(), Qt::CaseInsensitive) == 0 &&
            t.kelas.compare(kelas.trimmed(), Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

ClassRows readClass(data::Connection& c, const Teaching& t) {
    ClassRows result;
    data::Recordset rs;
    rs.Open(QStringLiteral("select Nim, NamaMhs, Absen, Tugas, UTS, UAS, Total, Grade, Ket from "
                           "Nilai where KodeMK = ? and Kelas = ? order by Nim"),
            c, {t.kodeMK, t.kelas});
    result.read = SaveKind::Updated;
    // No stored marks yet for this course and class: the rows come from TransNilai, which is asked
    // by class alone. The kind set here goes on to saveClass and tells changedSince which of the
    // two tables was read.
    if (rs.Eof()) {
        result.read = SaveKind::Inserted;
        rs.Open(QStringLiteral("select Nim, NamaMhs, Absen, Tugas, UTS, UAS, Total, Grade, Ket "
                               "from TransNilai where Kelas = ? order by Nim"),
                c, {t.kelas});
    }
    for (; !rs.Eof(); rs.MoveNext()) {
        GradeRow row;
        for (const char* name :
             {"nim", "namamhs", "absen", "tugas", "uts", "uas", "total", "grade", "ket"})
            row.set(QLatin1String(name), rs.Field(QLatin1String(name)));
        result.rows.push_back(row);
    }
    result.state = stateOf(c, t);
    return result;
}

// Without a current period there is nothing to look up, and the class gets a default ClassState.
grades::lifecycle::ClassState stateOf(data::Connection& c, const Teaching& t) {
    namespace lifecycle = grades::lifecycle;
    const std::optional<lifecycle::Period> period = lifecycle::currentPeriod(c);
    return period ? lifecycle::stateOf(c, period->kode, t.kodeMK, t.kelas)
                  : lifecycle::ClassState{};
}

// Returns nullopt once the class is submitted, otherwise the reason to show. Only a refusal
// becomes text; other exceptions pass to the caller.
std::optional<QString> submitClass(data::Connection& c, const Teaching& t, const QString& who) {
    namespace lifecycle = grades::lifecycle;
    const std::optional<lifecycle::Period> period = lifecycle::currentPeriod(c);
    if (!period)
        return QStringLiteral("Belum ada periode akademik aktif; kelas ini belum dapat diajukan. "
                              "Hubungi bagian akademik.");
    try {
        lifecycle::submit(c, period->kode, t.kodeMK, t.kelas, who);
    } catch (const data::holds::Refused& e) {
        return e.engineMessage();
    }
    return std::nullopt;
}

// The order of the cells must match the captions in changedSince, which splits this text again and
// compares by position. Empty cells keep their place: a row with only Absen 80 gives "80||||||".
QString asReadText(const GradeRow& row) {
    QStringList cells;
    for (const QVariant* v :
         {&row.absen, &row.tugas, &row.uts, &row.uas, &row.total, &row.grade, &row.ket})
        cells << cellText(*v);
    return cells.join(QLatin1Char('|'));
}

Posted readPosted(const QHash<QString, QString>& form) {
    Posted posted;
    // Rows are numbered from 0 without gaps, and the first missing number ends the reading: with
    // nim0, nim1 and nim3 posted, two rows are read. The marks stay text here, so that typedRows
    // can quote exactly what was typed.
    for (int i = 0; form.contains(QStringLiteral("nim%1").arg(i)); ++i) {
        GradeRow row;
        row.nim = form.value(QStringLiteral("nim%1").arg(i)).trimmed();
        for (int m = 0; m < 4; ++m)
            row.*markSlots[m] = form.value(QLatin1String(markNames[m]) + QString::number(i));
        posted.typed.push_back(row);
    }
    return posted;
}

// Reports posted rows that do not belong, by foreign or repeated NIM. A student missing from the
// form is not reported here but by typedRows.
QStringList unknownStudents(const ClassRows& now, const Posted& posted, const Teaching& t) {
    QSet<QString> students;
    for (const GradeRow& row : now.rows)
        students.insert(cellText(row.nim));
    QStringList problems;
    QSet<QString> seen;
    for (const GradeRow& row : posted.typed) {
        const QString nim = cellText(row.nim);
        if (!students.contains(nim))
            problems << QStringLiteral("NIM %1 bukan mahasiswa kelas %2.").arg(nim, t.kelas);
        else if (seen.contains(nim))
            problems << QStringLiteral("NIM %1 dikirim dua kali.").arg(nim);
        seen.insert(nim);
    }
    return problems;
}

// Walks the rows of the class, not those of the form, so the result keeps the order of now.rows.
// All faults are gathered before giving up, one message per mark, and nothing is computed unless
// every mark is valid.
std::optional<std::vector<GradeRow>> typedRows(const ClassRows& now, const Posted& posted,
                                               const Teaching&, QStringList& problems) {
    const QHash<QString, const GradeRow*> typedByNim = byNim(posted);
    std::vector<GradeRow> rows;
    for (const GradeRow& read : now.rows) {
        const GradeRow* typed = typedByNim.value(cellText(read.nim));
        if (!typed) {
            problems << QStringLiteral("Nilai %1 tidak ada di formulir.").arg(who(read));
            continue;
        }
        // Starting from the row as read keeps its name and results; only the four marks are
        // replaced.
        GradeRow row = read;
        for (int m = 0; m < 4; ++m) {
            const QString text = (typed->*markSlots[m]).toString().trimmed();
            const std::optional<int> mark = grades::typedMark(text);
            if (mark) {
                row.*markSlots[m] = *mark;
                continue;
            }
            QString why;
            // Picks the wording for a refused mark: "105" is all digits and at most three long, so
            // it is over 100, while "1000", "-5" and "8.5" get the general message.
            bool whole = !text.isEmpty();
            for (QChar ch : text)
                whole = whole && ch.isDigit();
            if (text.isEmpty())
                why = QStringLiteral("belum diisi");
            else if (whole && text.size() <= 3)
                why = QStringLiteral("\"%1\" lebih dari 100").arg(text);
            else
                why = QStringLiteral("\"%1\" bukan bilangan bulat 0 sampai 100").arg(text);
            problems
                << QStringLiteral("%1 %2: %3.").arg(QLatin1String(markCaptions[m]), who(read), why);
        }
        rows.push_back(row);
    }
    // Also returns when the caller's list already held problems. Past this point no row was
    // skipped, so rows[i] and now.rows[i] are the same student, which the loop below depends on.
    if (!problems.isEmpty())
        return std::nullopt;
    for (size_t i = 0; i < rows.size(); ++i) {
        GradeRow& row = rows[i];
        // A mark typed again as it was keeps the results the row was read
        // with, as in the grade window.
        if (grades::toCompute(row, now.rows[i]))
            grades::Hitunghasil(row);
        else
            row = now.rows[i];
    }
    return rows;
}

// Names the students whose typed marks differ from the stored ones, compared as text: an empty box
// equals a null mark, but "085" differs from 85. A student missing from the form counts as
// unsaved.
QStringList unsavedMarks(const ClassRows& now, const Posted& posted) {
    const QHash<QString, const GradeRow*> typedByNim = byNim(posted);
    QStringList students;
    for (const GradeRow& read : now.rows) {
        const GradeRow* typed = typedByNim.value(cellText(read.nim));
        bool same = typed != nullptr;
        for (int m = 0; same && m < 4; ++m)
            same = (typed->*markSlots[m]).toString().trimmed() == cellText(read.*markSlots[m]);
        if (!same)
            students << who(read);
    }
    return students;
}

// Compares the class as it is now with the copy the page sent back in its "asli" fields, and
// describes each difference. An empty list means that nothing changed since the page was read.
QStringList changedSince(const ClassRows& now, const QHash<QString, QString>& form) {
    QHash<QString, QString> asRead; // NIM -> the row as the page read it
    for (int i = 0; form.contains(QStringLiteral("nim%1").arg(i)); ++i)
        asRead.insert(form.value(QStringLiteral("nim%1").arg(i)).trimmed(),
                      form.value(QStringLiteral("asli%1").arg(i)));
    QStringList changes;
    // "baca" tells which table the page was filled from: "ubah" stands for stored marks. A
    // different origin now means they were deleted or first saved in the meantime.
    const bool readStored = form.value(QStringLiteral("baca")) == QLatin1String("ubah");
    if (readStored && now.read == SaveKind::Inserted)
        changes << QStringLiteral("Nilai tersimpan kelas ini sudah dihapus.");
    if (!readStored && now.read == SaveKind::Updated)
        changes << QStringLiteral("Nilai kelas ini sudah disimpan dari tempat lain.");
    static const QStringList captions{QStringLiteral("Absen"),     QStringLiteral("Tugas"),
                                      QStringLiteral("UTS"),       QStringLiteral("UAS"),
                                      QStringLiteral("Total"),     QStringLiteral("Grade"),
                                      QStringLiteral("Keterangan")};
    QSet<QString> present;
    for (const GradeRow& row : now.rows) {
        const QString nim = cellText(row.nim);
        present.insert(nim);
        if (!asRead.contains(nim)) {
            changes << QStringLiteral("%1 kini termasuk kelas ini.").arg(who(row));
            continue;
        }
        const QStringList was = asRead.value(nim).split(QLatin1Char('|'));
        const QStringList is = asReadText(row).split(QLatin1Char('|'));
        QStringList cells;
        // value(k) gives an empty text past the end, so a short or missing "asli" field shows up
        // as changes from "kosong" instead of reading out of range. Absen 80 that is now 85 gives
        // "Absen 80 menjadi 85".
        for (int k = 0; k < captions.size(); ++k)
            if (was.value(k) != is.value(k))
                cells << QStringLiteral("%1 %2 menjadi %3")
                             .arg(captions[k],
                                  was.value(k).isEmpty() ? QStringLiteral("kosong") : was.value(k),
                                  is.value(k).isEmpty() ? QStringLiteral("kosong") : is.value(k));
        if (!cells.isEmpty())
            changes << QStringLiteral("%1: %2.").arg(who(row), cells.join(QStringLiteral(", ")));
    }
    // Students who were on the page but have left the class. They come in the hash's order, which
    // is not sorted.
    for (auto it = asRead.cbegin(); it != asRead.cend(); ++it)
        if (!present.contains(it.key()))
            changes << QStringLiteral("NIM %1 tidak lagi termasuk kelas ini.").arg(it.key());
    return changes;
}

QString lastChange(data::Connection& c, const Teaching& t) {
    data::Recordset rs;
    rs.Open(QStringLiteral("select NamaOpr, Operasi, Waktu from RiwayatNilai where KodeMK = ? "
                           "and Kelas = ? order by Nomor desc"),
            c, {t.kodeMK, t.kelas});
    // Only the first row is used, the one with the highest Nomor; a class without history gives an
    // empty text.
    if (rs.Eof())
        return {};
    const QString who = rs.Text(QStringLiteral("NamaOpr")).isEmpty()
                            ? QStringLiteral("pemakai lain")
                            : rs.Text(QStringLiteral("NamaOpr"));
    const QString how = rs.Text(QStringLiteral("Operasi"));
    return QStringLiteral("Terakhir diubah oleh %1%2 pada %3.")
        .arg(who, how.isEmpty() ? QString() : QStringLiteral(" (") + how + QLatin1Char(')'),
             rs.Text(QStringLiteral("Waktu")));
}

QString heldElsewhere(data::Connection& c, const Teaching& t) {
    if (!data::holds::available(c))
        return {};
    // The name must be built exactly as in saveMarks. It holds the class without the course, so
    // work on another course of the same class counts too.
    const QList<data::holds::Hold> held =
        data::holds::heldElsewhere(c, {QStringLiteral("Kelas ") + t.kelas});
    return held.isEmpty() ? QString() : held.first().message();
}

std::optional<QString> saveMarks(data::Connection& c, const Teaching& t, const ClassRows& read,
                                 const std::vector<GradeRow>& rows) {
    namespace holds = data::holds;
    const QString what = QStringLiteral("Kelas ") + t.kelas;
    // Static, so that all calls share it: saves of the same class in this program take turns,
    // while the hold below is what keeps other programs out.
    static OneAtATime classes;
    const auto turn = classes.wait(what);
    const bool holding = holds::available(c);
    if (holding) {
        if (const auto other = holds::take(c, what))
            return other->message() +
                   QStringLiteral(". Nilai tidak disimpan: simpan lagi setelah kelas itu "
                                  "ditutup di sana.");
    }
    // Let go of the class whatever the save meets; left behind, a hold goes
    // stale, since nothing renews it.
    struct Release {
        data::Connection& c;
        const QString& what;
        bool holding;
        // Runs on every way out, exceptions included, and must not throw itself, as that would end
        // the program; hence the empty catch. Being declared after turn, it is destroyed first, so
        // the hold is gone before the next save of the class gets its turn.
        ~Release() {
            try {
                if (holding)
                    holds::release(c, what);
            } catch (const data::DbError&) {
            }
        }
    } release{c, what, holding};
    try {
        // A final class is refused by the database itself; said here first.
        namespace lifecycle = grades::lifecycle;
        if (const lifecycle::ClassState s = stateOf(c, t); s.state == lifecycle::State::Final)
            return lifecycle::finalNote(s) + QStringLiteral(" Nilai tidak disimpan.");
        data::Recordset stored;
        // Passes the rows as read, and the table they came from, along with the new ones. A
        // refusal during the save becomes the returned message; any other exception leaves through
        // Release.
        grades::saveClass(c, stored, t.kelas, t.kodeMK, rows, {}, read.read, read.rows);
    } catch (const holds::Refused& e) {
        return e.engineMessage();
    }
    return std::nullopt;
}

} // namespace tovarin::web
