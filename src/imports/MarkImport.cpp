/*
 * Checks a file of marks against one class and course, then stores the accepted rows through the
 * same saveClass the grade screen uses. checkMarks only reads the database: a line ends up either
 * as a computed row or as a bad line with its reason, and the whole outcome travels in a
 * MarkImport. ClassHold guards the class and course while storeMarks writes. storeMarks does not
 * look at ok() itself, so the caller has to do that first.
 */
#include "MarkImport.h"

#include "data/Connection.h"
#include "data/Holds.h"
#include "data/Recordset.h"
#include "grades/GradeRule.h"

#include <QHash>
#include <QSet>

namespace tovarin::imports {

namespace {

// In the order of fields 1 to 4 of a line and of the marks array in checkMarks, which share the
// index.
const char* markNames[] = {"absen", "tugas", "UTS", "UAS"};

// A whole number from 0 to 100, as a mark is typed into the grade grid.
bool readMark(const QString& field, int& mark) {
    // The result tells a typed 0 from a field that is no mark; in both cases mark becomes 0.
    const std::optional<int> typed = grades::typedMark(field);
    mark = typed.value_or(0);
    return typed.has_value();
}

// Gives the first column of the first row, whatever its name. No row and an empty value look the
// same to the caller.
QString firstText(data::Connection& c, const QString& sql, const data::Params& params) {
    data::Recordset rs;
    rs.Open(sql, c, params);
    return rs.Eof() ? QString() : rs.Text(rs.FieldNames().value(0));
}

} // namespace

bool isMarkHeader(const sheets::CsvRecord& record) {
    return record.fields.value(0).trimmed().compare(QLatin1String("nim"), Qt::CaseInsensitive) == 0;
}

MarkImport checkMarks(data::Connection& c, const std::vector<sheets::CsvRecord>& records,
                      const QString& kodeMK, const QString& kelas) {
    MarkImport result;
    // Takes the code as MataKuliah returns it rather than as the caller typed it; the later query,
    // the messages and the save all use this one.
    result.kodeMK = firstText(c, QStringLiteral("select KodeMK from MataKuliah where KodeMK = ?"),
                              {kodeMK.trimmed()});
    if (result.kodeMK.isEmpty())
        throw ImportError(QStringLiteral("course %1 is not registered").arg(kodeMK),
                          QStringLiteral("Mata kuliah %1 tidak terdaftar").arg(kodeMK));

    // The class's students, by NIM, with the class as stored.
    QHash<QString, std::pair<QString, QString>> students; // NIM -> (name, class)
    {
        data::Recordset rs;
        rs.Open(QStringLiteral("select NIM, NamaMhs, Kelas from Mahasiswa where Kelas = ?"), c,
                {kelas.trimmed()});
        for (; !rs.Eof(); rs.MoveNext())
            students.insert(rs.Text(QStringLiteral("NIM")),
                            {rs.Text(QStringLiteral("NamaMhs")), rs.Text(QStringLiteral("Kelas"))});
    }
    if (students.isEmpty())
        throw ImportError(QStringLiteral("class %1 has no students").arg(kelas),
                          QStringLiteral("Kelas %1 tidak mempunyai mahasiswa").arg(kelas));
    // Comes from a student's own row, not from the argument, so Nilai is searched and saved with
    // the class as stored. The check above guarantees there is a first entry.
    result.kelas = students.begin()->second;
    const QString& course = result.kodeMK;
    const QString& storedKelas = result.kelas;

    // A stored class is updated row by row: a student without a stored row
    // of it would be left out silently.
    QSet<QString> storedRows;
    {
        data::Recordset rs;
        rs.Open(QStringLiteral("select NIM from Nilai where KodeMK = ? and Kelas = ?"), c,
                {course, storedKelas});
        for (; !rs.Eof(); rs.MoveNext())
            storedRows.insert(rs.Text(QStringLiteral("NIM")));
    }
    // Decides which rule applies to absent students: with stored rows, a line needs a row to
    // change; without them, the file must cover the whole class.
    result.firstGrades = storedRows.isEmpty();

    QHash<QString, int> seen; // NIM -> line
    // A large file is bad lines nearly all (a class has a few dozen
    // students): room for one a line spares the copies of a growing list.
    result.bad.reserve(records.size());
    for (const sheets::CsvRecord& r : records) {
        if (BadLine bad = badText(r); !bad.alasan.isEmpty()) {
            result.bad.push_back(bad);
            continue;
        }
        const QString nim = r.fields.value(0).trimmed();
        BadLine bad{r.line, {}};
        int marks[4] = {0, 0, 0, 0};
        // The first reason that applies wins. The field count has to be tested before the marks,
        // because the loop below indexes fields 1 to 4 directly.
        if (!students.contains(nim)) {
            bad.alasan = QStringLiteral("NIM %1 bukan mahasiswa kelas %2").arg(nim, storedKelas);
        } else if (seen.contains(nim)) {
            bad.alasan =
                QStringLiteral("NIM %1 sudah ada di baris %2").arg(nim).arg(seen.value(nim));
        } else if (!storedRows.isEmpty() && !storedRows.contains(nim)) {
            bad.alasan = QStringLiteral("NIM %1 belum mempunyai nilai %2 di kelas %3 untuk diubah")
                             .arg(nim, course, storedKelas);
        } else if (r.fields.size() < 5) {
            bad.alasan = QStringLiteral("harus berisi NIM dan empat nilai");
        } else {
            // Stops at the first bad mark, so a line gets one reason. With "80", "75", "abc", "90"
            // it ends at i = 2 and names UTS.
            for (int i = 0; i < 4 && bad.alasan.isEmpty(); ++i)
                if (!readMark(r.fields[i + 1], marks[i])) {
                    const QString given = r.fields[i + 1].trimmed();
                    bad.alasan = QStringLiteral("nilai %1 \"%2\" bukan bilangan bulat 0 sampai 100")
                                     .arg(QLatin1String(markNames[i]), given);
                }
        }
        if (!nim.isEmpty() && !seen.contains(nim))
            seen.insert(nim, r.line);
        if (!bad.alasan.isEmpty()) {
            result.bad.push_back(bad);
            continue;
        }
        grades::GradeRow row;
        row.nim = nim;
        row.namaMhs = students.value(nim).first;
        row.absen = marks[0];
        row.tugas = marks[1];
        row.uts = marks[2];
        row.uas = marks[3];
        // Needs the four marks in place, since total, grade and remark are worked out from them.
        grades::Hitunghasil(row);
        result.rows.push_back(row);
        // Pushed together with the row, so lines[i] is the file line of rows[i].
        result.lines.push_back(r.line);
    }
    QStringList missingNims;
    for (auto it = students.cbegin(); it != students.cend(); ++it)
        if (!seen.contains(it.key()))
            missingNims << it.key();
    // QHash iterates in no fixed order; sorting gives the same list on every run.
    missingNims.sort();
    // For a class with stored grades this list is information only. For first grades, absent
    // students also add one bad line with number 0, which makes ok() false even if every line was
    // good.
    for (const QString& nim : missingNims)
        result.missing << nim + QLatin1Char(' ') + students.value(nim).first;
    // The grade screen saves every student of a class at once; a student left
    // out of the first grades could never be given a grade of it afterwards.
    if (result.firstGrades && !missingNims.isEmpty())
        result.bad.push_back(
            {0, QStringLiteral("nilai pertama %1 disimpan untuk seluruh %2 mahasiswa kelas; belum "
                               "ada: %3")
                    .arg(course)
                    .arg(students.size())
                    .arg(missingNims.join(QStringLiteral(", ")))});
    return result;
}

ClassHold::ClassHold(data::Connection& c, const QString& kelas, const QString& kodeMK)
    : m_connection(c), m_what(grades::gradesHold(kelas, kodeMK)) {
    namespace holds = data::holds;
    if (!holds::available(c))
        return; // a database without holds: as before them
    // Has to be asked before take, because afterwards this program holds the class either way. The
    // names are compared without regard to case.
    bool ours = false;
    for (const holds::Hold& h : holds::all(c))
        ours = ours || (h.program == holds::instanceId() &&
                        h.what.compare(m_what, Qt::CaseInsensitive) == 0);
    const auto other = holds::take(c, m_what);
    // An empty result means the hold was obtained. If this program already had it, m_taken stays
    // false and the destructor leaves it to its earlier holder.
    if (!other) {
        m_taken = !ours;
        return;
    }
    const QString who =
        other->operatorName.isEmpty() ? QStringLiteral("another user") : other->operatorName;
    const QString pc =
        other->computer.isEmpty() ? QStringLiteral("another computer") : other->computer;
    // Thrown from the constructor, so the destructor does not run and the other user's hold is not
    // released.
    throw ImportError(
        QStringLiteral("the grades of %1 of class %2 are open by %3 on %4 since %5; that save "
                       "would overwrite the imported marks, so nothing was stored; import again "
                       "when they are closed there (should that PC be off, they are free by "
                       "themselves within %6 s; or see: tovarin-admin holds)")
            .arg(kodeMK, kelas, who, pc,
                 other->since.toLocalTime().toString(QStringLiteral("HH:mm")))
            .arg(other->freeWithin),
        other->message() +
            QStringLiteral(".\rNilai tidak diimpor, karena simpanan di sana akan menimpanya; "
                           "impor lagi setelah kelas itu ditutup di sana."));
}

ClassHold::~ClassHold() {
    // Also the way out when the database has no holds, as m_taken was never set. The connection is
    // kept by reference and must outlive this object.
    if (!m_taken)
        return;
    try {
        // A destructor that lets an exception escape ends the program, so a DbError must be caught
        // here.
        data::holds::release(m_connection, m_what);
    } catch (const data::DbError&) {
        // Left behind, it goes stale: nothing renews it.
    }
}

grades::SaveKind storeMarks(data::Connection& c, const MarkImport& marks,
                            const data::Progress& progress) {
    // Handed to saveClass unopened and gone when this call returns; the caller gets just the kind
    // of save that was made.
    data::Recordset stored;
    return grades::saveClass(c, stored, marks.kelas, marks.kodeMK, marks.rows, progress);
}

} // namespace tovarin::imports
