#pragma once

#include "grades/ClassSave.h"
#include "grades/GradeLifecycle.h"
#include "grades/Hitunghasil.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tovarin::data {
class Connection;
}

// A lecturer's class on the web: what his class page shows, the marks he
// posts checked, and their save, by the grade window's own rule and save.
namespace tovarin::web {

struct Teaching {
    QString kodeMK, namaMK, kelas;
};

// The courses and classes the lecturer teaches (DETAILDOSEN), by course.
std::vector<Teaching> teachingOf(data::Connection& c, const QString& kodeDsn);
// The course and class as the lecturer teaches them, or none when he does not.
std::optional<Teaching> findTeaching(data::Connection& c, const QString& kodeDsn,
                                     const QString& kodeMK, const QString& kelas);

// A class's rows as the grade window reads them: the course's stored grades
// of the class (Updated), else the class's worksheet rows (Inserted), by NIM;
// and the class's state in the current period (Draf without one).
struct ClassRows {
    grades::SaveKind read = grades::SaveKind::Inserted;
    std::vector<grades::GradeRow> rows;
    grades::lifecycle::ClassState state;
};
ClassRows readClass(data::Connection& c, const Teaching& t);

// What the page's form sends of each row as it was read, and how that reads
// back: "absen|tugas|uts|uas|total|grade|ket".
QString asReadText(const grades::GradeRow& row);

// A cell of a class's rows as text: a number as the desktop shows it
// (a whole number without a fraction), an empty cell empty.
QString cellText(const QVariant& v);

// The posted form of a class page: row i has NIM "nim<i>", the marks
// "absen<i>", "tugas<i>", "uts<i>", "uas<i>", and as read "asli<i>";
// "baca" is "baru" or "ubah" as the rows were read.
struct Posted {
    std::vector<grades::GradeRow> typed; // NIM and the marks as typed (text)
    QStringList problems;                // Indonesian, one a bad value
};
Posted readPosted(const QHash<QString, QString>& form);

// The posted NIMs that are not students of the class now, or given twice: one
// Indonesian line each.
QStringList unknownStudents(const ClassRows& now, const Posted& posted, const Teaching& t);

// The rows to store: the class's rows as read now with the typed marks, each
// computed by the grade rule where toCompute says so. Fills `problems` (and
// returns nothing) when a student of the class is missing from the form or a
// mark is not a whole number from 0 to 100.
std::optional<std::vector<grades::GradeRow>> typedRows(const ClassRows& now, const Posted& posted,
                                                       const Teaching& t, QStringList& problems);

// The students whose marks typed in the form differ from their rows as read
// now ("2501001 ANDI"): typed, not yet stored.
QStringList unsavedMarks(const ClassRows& now, const Posted& posted);

// What changed in the class since the page was read, as the form says it was
// read: one Indonesian line a change, none when the page is current.
QStringList changedSince(const ClassRows& now, const QHash<QString, QString>& form);

// Stores the rows as the grade window's "Simpan" does, holding the class
// meanwhile as the window holds it; returns an Indonesian refusal (the class
// open on a PC, named; another save came first) or nothing when stored.
// Throws DbError for anything else (then nothing is stored).
std::optional<QString> saveMarks(data::Connection& c, const Teaching& t, const ClassRows& read,
                                 const std::vector<grades::GradeRow>& rows);

// The state of the course and class in the current period (Draf without one).
grades::lifecycle::ClassState stateOf(data::Connection& c, const Teaching& t);

// Submits the class for the current period as the validation window's
// "Ajukan" does, recorded as `who`'s; returns an Indonesian refusal (a mark
// missing, the students named; submitted or final already; no current
// period), lines separated by a carriage return, or nothing when submitted.
// Throws DbError for anything else (then nothing is stored).
std::optional<QString> submitClass(data::Connection& c, const Teaching& t, const QString& who);

// Who last changed the class's grades and when, from their history
// ("Terakhir diubah oleh SITI (Pengolahan Nilai) pada ..."), or empty.
QString lastChange(data::Connection& c, const Teaching& t);

// Who holds the class elsewhere ("Kelas MI1A sedang dikerjakan oleh ..."), or
// empty.
QString heldElsewhere(data::Connection& c, const Teaching& t);

} // namespace tovarin::web
