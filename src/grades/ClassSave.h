#pragma once

#include "Hitunghasil.h"
#include "data/PreparedStatement.h"
#include "data/Progress.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tovarin::data {
class Connection;
class Recordset;
} // namespace tovarin::data

namespace tovarin::grades {

// The two statements by which a class's grades reach Nilai, prepared once.
class NilaiWriter {
public:
    explicit NilaiWriter(data::Connection& connection);
    // A new row of the course and class, with the row's marks and results.
    void insert(const QString& kelas, const QString& kodeMK, const GradeRow& row);
    // The stored row of the student, course and class takes the row's marks
    // and results; nothing happens when there is none.
    void update(const QString& kelas, const QString& kodeMK, const GradeRow& row);

private:
    data::PreparedStatement m_insert;
    data::PreparedStatement m_update;
};

// Returns the worksheet rows of a class to zero marks and "-" as grade and
// remark, ready for the class's next course.
void KosongkanNilai(data::Connection& connection, const QString& kelas);

enum class SaveKind { Inserted, Updated };

// What a PC holds (data/Holds.h) while it works on a class's grades. Stored
// grades are worked in the Nilai rows of their course and class alone; a
// course without them is typed into the class's worksheet rows, which every
// course of the class shares, so that work holds the worksheet as well.
QString gradesHold(const QString& kelas, const QString& kodeMK);
QString worksheetHold(const QString& kelas);
QStringList holdsFor(const QString& kelas, const QString& kodeMK, SaveKind read);

// Stores a class's grid rows for a course in Nilai: as new rows when the
// course and class have no stored grades (looked up into `stored`), else over
// the stored rows; then resets the class's worksheet rows. Values are stored
// as the rows hold them. All of it is one transaction (or part of the
// caller's): after an error Nilai and TransNilai are as they were. Saves of
// grades wait for each other. `read` is what the clerk's rows were read as:
// the worksheet of a course and class with no stored grades (Inserted) or its
// stored grades (Updated); when the stored grades are no longer so (another
// PC stored the class meanwhile), nothing is stored and holds::Refused says
// who stored them. `asRead`, when given, holds each of `rows` as the clerk's
// grid read it from Nilai (same order): a stored row whose marks and results
// the clerk left as read is not written, so what another PC stored in it
// meanwhile (a remedial total) stays. A transaction that met another PC's on
// the same rows is run again (data::inTransaction). `held`, when given, is
// what the caller took for the work: when another PC has taken any of it
// over meanwhile, nothing is stored and holds::Refused says who has it. The
// worksheet rows are reset only when no other PC holds the worksheet (a
// clerk typing another course of the class into it keeps what was typed).
// Throws DbError.
SaveKind saveClass(data::Connection& connection, data::Recordset& stored, const QString& kelas,
                   const QString& kodeMK, const std::vector<GradeRow>& rows,
                   const data::Progress& progress = {}, std::optional<SaveKind> read = std::nullopt,
                   const std::vector<GradeRow>& asRead = {}, const QStringList& held = {});

} // namespace tovarin::grades
