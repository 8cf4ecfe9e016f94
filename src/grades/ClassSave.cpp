/*
 * Writes a class's grades for one course into Nilai and clears the class's worksheet rows in
 * TransNilai. saveClass does this in one transaction: it takes the write lock, checks the caller's
 * holds, looks up what is stored, refuses if that no longer fits what the clerk read, and then
 * inserts or updates row by row through NilaiWriter. The hold names built here are the texts by
 * which PCs tell each other what they are working on, so callers and saveClass must use the same
 * functions for them.
 */
#include "ClassSave.h"

#include "data/Connection.h"
#include "data/Holds.h"
#include "data/JoinedTransaction.h"
#include "data/Recordset.h"

namespace tovarin::grades {

using data::Connection;

NilaiWriter::NilaiWriter(Connection& connection)
    : m_insert(connection,
               QStringLiteral("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, "
                              "UAS, Total, Grade, Ket) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
      m_update(connection,
               QStringLiteral("update Nilai set Absen = ?, Tugas = ?, UTS = ?, UAS = ?, "
                              "Total = ?, Grade = ?, Ket = ? "
                              "where NIM = ? and Kelas = ? and KodeMK = ?")) {}

void NilaiWriter::insert(const QString& kelas, const QString& kodeMK, const GradeRow& row) {
    m_insert.Execute({kelas, kodeMK, row.nim, row.namaMhs, row.absen, row.tugas, row.uts, row.uas,
                      row.total, row.grade, row.ket});
}

void NilaiWriter::update(const QString& kelas, const QString& kodeMK, const GradeRow& row) {
    // Values are bound by position, and here the keys come last, in the order of the where clause:
    // NIM, class, course. In insert the class and course come first.
    m_update.Execute({row.absen, row.tugas, row.uts, row.uas, row.total, row.grade, row.ket,
                      row.nim, kelas, kodeMK});
}

void KosongkanNilai(Connection& connection, const QString& kelas) {
    // The rows themselves stay, so the class's students remain in the worksheet.
    connection.Execute(QStringLiteral("update TransNilai set absen = 0, tugas = 0, uts = 0, "
                                      "uas = 0, total = 0, grade = '-', ket = '-' "
                                      "where kelas = ?"),
                       {kelas});
}

QString gradesHold(const QString& kelas, const QString& kodeMK) {
    return QStringLiteral("Kelas %1 mata kuliah %2").arg(kelas, kodeMK);
}

QString worksheetHold(const QString& kelas) {
    return QStringLiteral("Kelas ") + kelas;
}

QStringList holdsFor(const QString& kelas, const QString& kodeMK, SaveKind read) {
    if (read == SaveKind::Updated)
        return {gradesHold(kelas, kodeMK)};
    return {worksheetHold(kelas), gradesHold(kelas, kodeMK)};
}

namespace {
// Whose save came first, from the history of the class's grades.
QString overtaken(Connection& connection, const QString& kelas, const QString& kodeMK) {
    data::Recordset last;
    // Nomor descending puts the latest history entry first, so reading the first row is enough.
    last.Open(QStringLiteral("select NamaOpr, Waktu from RiwayatNilai where KodeMK = ? and "
                             "Kelas = ? order by Nomor desc"),
              connection, {kodeMK, kelas});
    // Without a history entry, or with one that names no operator, the message speaks of another
    // user; the time is left out only when there is no entry at all.
    const QString who = last.Eof() || last.Text(QStringLiteral("NamaOpr")).isEmpty()
                            ? QStringLiteral("pemakai lain")
                            : last.Text(QStringLiteral("NamaOpr"));
    const QString when =
        last.Eof() ? QString() : QStringLiteral(" pada ") + last.Text(QStringLiteral("Waktu"));
    return QStringLiteral("Nilai mata kuliah %1 kelas %2 sudah diubah oleh %3%4 di komputer lain "
                          "selagi Anda mengisinya.\rNilai yang Anda ketik TIDAK disimpan; pilih "
                          "kelas itu lagi untuk melihat nilai yang tersimpan.")
        .arg(kodeMK, kelas, who, when);
}

bool worksheetHeldElsewhere(Connection& connection, const QString& kelas) {
    // Where holds are not available nobody is taken to hold the worksheet: the result is false and
    // saveClass resets it.
    return data::holds::available(connection) &&
           !data::holds::heldElsewhere(connection, {worksheetHold(kelas)}).isEmpty();
}

// Whether a row holds the marks and results it was read with.
bool sameResults(const GradeRow& row, const GradeRow& read) {
    // NIM and name are not compared, because the caller pairs the rows by their position. Both
    // lists must therefore be in the same order.
    return row.absen == read.absen && row.tugas == read.tugas && row.uts == read.uts &&
           row.uas == read.uas && row.total == read.total && row.grade == read.grade &&
           row.ket == read.ket;
}
} // namespace

SaveKind saveClass(Connection& connection, data::Recordset& stored, const QString& kelas,
                   const QString& kodeMK, const std::vector<GradeRow>& rows,
                   const data::Progress& progress, std::optional<SaveKind> read,
                   const std::vector<GradeRow>& asRead, const QStringList& held) {
    const int total = int(rows.size());
    // The body may run more than once, so every run takes the lock, repeats the checks and opens
    // stored again rather than relying on an earlier result.
    const SaveKind kind = data::inTransaction(connection, [&] {
        // Saves wait here for each other, while readers go on.
        connection.LockForWriting(QStringLiteral("Nilai"));
        // Checked under the lock and before the first write, so a refusal leaves nothing to undo.
        data::holds::requireHeld(connection, held);
        stored.Open(QStringLiteral("select * from Nilai where kodemk = ? and kelas = ?"),
                    connection, {kodeMK, kelas});
        // One stored row decides for the whole class: all rows are then either inserted or treated
        // as updates.
        const SaveKind found = stored.Eof() ? SaveKind::Inserted : SaveKind::Updated;
        // Without read, what is found decides alone. With it, a grid read as Inserted whose class
        // another PC has stored since finds Updated here and is refused.
        if (read && *read != found)
            throw data::holds::Refused(overtaken(connection, kelas, kodeMK));
        NilaiWriter writer(connection);
        for (int i = 0; i < total; ++i) {
            // In an update, a row beyond the end of asRead counts as changed, so an empty asRead
            // has all rows written.
            const GradeRow& row = rows[size_t(i)];
            if (found == SaveKind::Inserted)
                writer.insert(kelas, kodeMK, row);
            // A row the clerk left as it was read keeps what is stored now:
            // a remedial total folded in meanwhile on another PC stays.
            else if (size_t(i) >= asRead.size() || !sameResults(row, asRead[size_t(i)]))
                writer.update(kelas, kodeMK, row);
            // i counts from 0, so 99 is the hundredth row. For 250 rows progress hears 100 and 200
            // here, and 250 after the transaction.
            if (progress && i % 100 == 99)
                progress(i + 1, total);
        }
        // The hold and the reset both use the trimmed name, so the class that is checked is also
        // the one that is cleared.
        if (!worksheetHeldElsewhere(connection, kelas.trimmed()))
            KosongkanNilai(connection, kelas.trimmed());
        return found;
    });
    // Reported once inTransaction has returned, and also for an empty grid, where the loop never
    // ran.
    if (progress)
        progress(total, total);
    return kind;
}

} // namespace tovarin::grades
