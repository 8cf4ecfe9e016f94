/*
 * Keeps the academic periods and moves the grades of a course and class through the states Draf,
 * Diajukan and Final within a period. submit, validate and reopen share one pattern: inside a
 * transaction they read the state with stateOf, throw Refused if the step is not allowed, and
 * write the whole row back with store. validatePeriod takes the final step for many classes with a
 * single statement, and correct changes one student's marks under a permission it opens and closes
 * itself. missingMarks decides what counts as complete for the single steps and for the list from
 * classesOf.
 */
#include "GradeLifecycle.h"

#include "Hitunghasil.h"

#include "data/Connection.h"
#include "data/FinalGrades.h"
#include "data/Holds.h"
#include "data/JoinedTransaction.h"
#include "data/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace tovarin::grades::lifecycle {

using data::Connection;
using data::holds::Refused;

namespace {

Period periodOf(const data::Recordset& rs) {
    // Only the value 1 counts as current; a null in Aktif converts to 0 and gives false.
    return {rs.Text(QStringLiteral("Kode")), rs.Text(QStringLiteral("Nama")),
            rs.Text(QStringLiteral("Mulai")), rs.Text(QStringLiteral("Selesai")),
            rs.Field(QStringLiteral("Aktif")).toInt() == 1};
}

QString now() {
    // Local time of this PC, with the largest unit first so that the stored texts sort in time
    // order.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

State stateFromText(const QString& text) {
    // Case is ignored. Any other text, an empty one included, reads as Draf, so an unknown status
    // is never taken for final.
    if (text.compare(QLatin1String("Final"), Qt::CaseInsensitive) == 0)
        return State::Final;
    if (text.compare(QLatin1String("Diajukan"), Qt::CaseInsensitive) == 0)
        return State::Diajukan;
    return State::Draf;
}

QString className(const QString& kodeMK, const QString& kelas) {
    return QStringLiteral("mata kuliah %1 kelas %2").arg(kodeMK, kelas);
}

void refuseWhileMissing(Connection& connection, const QString& periode, const QString& kodeMK,
                        const QString& kelas, const QString& doing) {
    // Callers run this inside their transaction and before store, so the throw leaves the stored
    // state as it was. The message names every student concerned, one to a line.
    const QStringList missing = missingMarks(connection, periode, kodeMK, kelas);
    if (missing.isEmpty())
        return;
    throw Refused(QStringLiteral("Nilai %1 belum lengkap, tidak dapat %2. Nilai yang belum "
                                 "diisi:\r%3")
                      .arg(className(kodeMK, kelas), doing, missing.join(QLatin1Char('\r'))));
}

void refuseUnlessRegistrar(Connection& connection, const QString& doing) {
    // doing opens the sentence of the message, so it is passed with a capital letter, unlike the
    // verb given to refuseWhileMissing.
    if (!data::finalgrades::mayValidate(connection))
        throw Refused(QStringLiteral("%1 hanya dapat dilakukan oleh bagian akademik (peran "
                                     "tovarin_registrar di server database).")
                          .arg(doing));
}

// Stores the state's row of the course and class in the period.
void store(Connection& connection, const QString& periode, const QString& kodeMK,
           const QString& kelas, const ClassState& s) {
    // Deleting first lets the insert serve both a class with a row and one without, and leaves one
    // row for the course, class and period. Callers must be in a transaction, since a failure
    // between the two statements would lose the old state. Every column is written anew, so s must
    // be complete, best taken from stateOf and then changed.
    connection.Execute(QStringLiteral("delete from StatusNilai where Periode = ? and KodeMK = ? "
                                      "and Kelas = ?"),
                       {periode, kodeMK, kelas});
    connection.Execute(
        QStringLiteral("insert into StatusNilai (Periode, KodeMK, Kelas, Status, DiajukanOleh, "
                       "DiajukanPada, DisahkanOleh, DisahkanPada, AlasanBuka) values (?, ?, ?, ?, "
                       "?, ?, ?, ?, ?)"),
        {periode, kodeMK, kelas, stateText(s.state), s.diajukanOleh, s.diajukanPada, s.disahkanOleh,
         s.disahkanPada, s.alasanBuka});
}

} // namespace

std::vector<Period> periods(Connection& connection) {
    std::vector<Period> result;
    data::Recordset rs;
    // The ascending order is relied on by addPeriods, which walks the result backwards to list the
    // newest first.
    rs.Open(QStringLiteral("select * from Periode order by Kode"), connection);
    for (; !rs.Eof(); rs.MoveNext())
        result.push_back(periodOf(rs));
    return result;
}

std::optional<Period> currentPeriod(Connection& connection) {
    // A server database an earlier version made, not yet upgraded, has none.
    if (!connection.TableNames().contains(QStringLiteral("Periode"), Qt::CaseInsensitive))
        return std::nullopt;
    data::Recordset rs;
    // Should several rows carry the flag, the one with the lowest code is returned.
    rs.Open(QStringLiteral("select * from Periode where Aktif = 1 order by Kode"), connection);
    if (rs.Eof())
        return std::nullopt;
    return periodOf(rs);
}

QString periodCaption(Connection& connection) {
    const std::optional<Period> p = currentPeriod(connection);
    return p ? QStringLiteral("%1 (%2)").arg(p->nama, p->kode) : QStringLiteral("-");
}

// Checks all fields before touching the database, then adds or changes the period in one
// transaction. The code is the key and is not itself updated, so saving under another code adds a
// period instead of renaming one.
void savePeriod(Connection& connection, const Period& p) {
    // 20261 passes, while 2026 and 2026-1 do not. With one fixed length, sorting the codes as text
    // gives the same order as sorting them as numbers.
    static const QRegularExpression code(QStringLiteral("^\\d{5}$"));
    if (!code.match(p.kode).hasMatch())
        throw Refused(QStringLiteral("Kode periode harus lima angka, misalnya 20261 (tahun dan "
                                     "1 untuk Ganjil, 2 untuk Genap)"));
    if (p.nama.trimmed().isEmpty())
        throw Refused(QStringLiteral("Nama periode harus diisi, misalnya 2026/2027 Ganjil"));
    // fromString gives an invalid date both for a text in another form and for a day that does not
    // exist, such as 2026-02-30; an empty text is refused the same way.
    const QDate from = QDate::fromString(p.mulai, Qt::ISODate);
    const QDate to = QDate::fromString(p.selesai, Qt::ISODate);
    if (!from.isValid() || !to.isValid())
        throw Refused(QStringLiteral("Tanggal mulai dan selesai ditulis sebagai tttt-bb-hh, "
                                     "misalnya 2026-08-01"));
    // Equal dates are accepted, so a period may last a single day.
    if (to < from)
        throw Refused(QStringLiteral("Tanggal selesai tidak boleh sebelum tanggal mulai"));
    data::inTransaction(connection, [&] {
        data::Recordset rs;
        rs.Open(QStringLiteral("select Kode from Periode where Kode = ?"), connection, {p.kode});
        if (rs.Eof())
            connection.Execute(QStringLiteral("insert into Periode (Kode, Nama, Mulai, Selesai, "
                                              "Aktif) values (?, ?, ?, ?, 0)"),
                               {p.kode, p.nama.trimmed(), p.mulai, p.selesai});
        else
            connection.Execute(QStringLiteral("update Periode set Nama = ?, Mulai = ?, Selesai = "
                                              "? where Kode = ?"),
                               {p.nama.trimmed(), p.mulai, p.selesai, p.kode});
        // A new row starts with Aktif 0 and the update above leaves the flag alone, so makeCurrent
        // is what sets it. Saving the current period with aktif false therefore leaves it current.
        // An error in makeCurrent also undoes the row just written, as both belong to one
        // transaction.
        if (p.aktif)
            makeCurrent(connection, p.kode);
    });
}

void makeCurrent(Connection& connection, const QString& kode) {
    data::inTransaction(connection, [&] {
        data::Recordset rs;
        // The code is looked up first, because an unknown one would clear the flag of every period
        // and set none.
        rs.Open(QStringLiteral("select Kode from Periode where Kode = ?"), connection, {kode});
        if (rs.Eof())
            throw Refused(QStringLiteral("Periode %1 tidak ada").arg(kode));
        // Moving from 20252 to 20261 first sets 20252 and all other periods to 0, then 20261 to 1.
        // The transaction keeps a failure between the two from leaving no current period.
        connection.Execute(QStringLiteral("update Periode set Aktif = 0 where Kode <> ?"), {kode});
        connection.Execute(QStringLiteral("update Periode set Aktif = 1 where Kode = ?"), {kode});
    });
}

// The counterpart of stateFromText: a new state needs its text in both, or it would be stored and
// read back as Draf.
QString stateText(State state) {
    switch (state) {
    case State::Diajukan:
        return QStringLiteral("Diajukan");
    case State::Final:
        return QStringLiteral("Final");
    case State::Draf:
        break;
    }
    return QStringLiteral("Draf");
}

ClassState stateOf(Connection& connection, const QString& periode, const QString& kodeMK,
                   const QString& kelas) {
    data::Recordset rs;
    rs.Open(QStringLiteral("select * from StatusNilai where Periode = ? and KodeMK = ? and Kelas "
                           "= ?"),
            connection, {periode, kodeMK, kelas});
    ClassState s;
    // Without a row the ClassState is returned as it is built, so callers need not tell a class
    // that has had no step yet from one with a stored state.
    if (rs.Eof())
        return s;
    s.state = stateFromText(rs.Text(QStringLiteral("Status")));
    s.diajukanOleh = rs.Text(QStringLiteral("DiajukanOleh"));
    s.diajukanPada = rs.Text(QStringLiteral("DiajukanPada"));
    s.disahkanOleh = rs.Text(QStringLiteral("DisahkanOleh"));
    s.disahkanPada = rs.Text(QStringLiteral("DisahkanPada"));
    s.alasanBuka = rs.Text(QStringLiteral("AlasanBuka"));
    return s;
}

QString finalNote(const ClassState& s) {
    return QStringLiteral("Nilai kelas ini sudah final, disahkan oleh %1 pada %2.")
        .arg(s.disahkanOleh, s.disahkanPada);
}

std::vector<ClassLine> classesOf(Connection& connection, const QString& periode) {
    std::vector<ClassLine> lines;
    data::Recordset rs;
    // The classes are those with a lecturer assigned plus those with grades in the period; union
    // drops the duplicates. The period limits only the grades, so an assigned class is listed in
    // every period, even before it has any marks. Name and lecturer are subselects with min, which
    // keeps one line per class when several rows match and leaves the field null when none does.
    rs.Open(QStringLiteral(
                "select k.KodeMK, k.Kelas, (select min(m.NamaMK) from MataKuliah m where "
                "m.KodeMK = k.KodeMK) as NamaMK, (select min(d.NamaDsn) from DETAILDOSEN t, Dosen "
                "d where t.KodeMK = k.KodeMK and t.Kelas = k.Kelas and d.KodeDsn = t.KodeDsn) as "
                "Dosen, (select count(*) from Mahasiswa s where s.Kelas = k.Kelas) as Mahasiswa "
                "from (select KodeMK, Kelas from DETAILDOSEN union select KodeMK, Kelas from "
                "Nilai where Periode = ?) k order by k.KodeMK, k.Kelas"),
            connection, {periode});
    for (; !rs.Eof(); rs.MoveNext()) {
        ClassLine line;
        line.kodeMK = rs.Text(QStringLiteral("KodeMK"));
        line.kelas = rs.Text(QStringLiteral("Kelas"));
        line.namaMK = rs.Text(QStringLiteral("NamaMK"));
        line.dosen = rs.Text(QStringLiteral("Dosen"));
        line.mahasiswa = rs.Field(QStringLiteral("Mahasiswa")).toInt();
        lines.push_back(line);
    }
    // Each class needs further queries for its gaps and its state; they run once the list has been
    // read to its end, so the work grows with the number of classes.
    for (ClassLine& line : lines) {
        line.kosong = int(missingMarks(connection, periode, line.kodeMK, line.kelas).size());
        line.state = stateOf(connection, periode, line.kodeMK, line.kelas);
    }
    return lines;
}

QStringList missingMarks(Connection& connection, const QString& periode, const QString& kodeMK,
                         const QString& kelas) {
    QStringList names;
    data::Recordset rs;
    // Starts from the students of the class, not from the grades, so a student without any row is
    // reported as well as one with a gap. A mark of 0 counts as filled; only null is missing.
    // Someone with Absen, Tugas and UTS but no UAS is listed, and a class without students gives
    // an empty list.
    rs.Open(QStringLiteral(
                "select m.NIM, m.NamaMhs from Mahasiswa m where m.Kelas = ? and not exists "
                "(select 1 from Nilai n where n.NIM = m.NIM and n.KodeMK = ? and n.Kelas = ? and "
                "n.Periode = ? and n.Absen is not null and n.Tugas is not null and n.UTS is not "
                "null and n.UAS is not null) order by m.NIM"),
            connection, {kelas, kodeMK, kelas, periode});
    for (; !rs.Eof(); rs.MoveNext())
        names << rs.Text(QStringLiteral("NIM")).trimmed() + QLatin1Char(' ') +
                     rs.Text(QStringLiteral("NamaMhs")).trimmed();
    return names;
}

void submit(Connection& connection, const QString& periode, const QString& kodeMK,
            const QString& kelas, const QString& operatorName) {
    data::inTransaction(connection, [&] {
        // Read inside the transaction, so the check and the write that depends on it belong
        // together.
        ClassState s = stateOf(connection, periode, kodeMK, kelas);
        // Refuses both later states, and the message says which one holds: "sudah diajukan" or
        // "sudah final".
        if (s.state != State::Draf)
            throw Refused(QStringLiteral("Nilai %1 sudah %2")
                              .arg(className(kodeMK, kelas), stateText(s.state).toLower()));
        refuseWhileMissing(connection, periode, kodeMK, kelas, QStringLiteral("diajukan"));
        // Only the submission fields change; the others go back as stateOf read them, so the
        // reason of an earlier reopening is kept.
        s.state = State::Diajukan;
        s.diajukanOleh = operatorName;
        s.diajukanPada = now();
        store(connection, periode, kodeMK, kelas, s);
    });
}

void validate(Connection& connection, const QString& periode, const QString& kodeMK,
              const QString& kelas, const QString& operatorName) {
    // The role is settled before the transaction begins, so anyone else is refused whatever state
    // the class is in.
    refuseUnlessRegistrar(connection, QStringLiteral("Pengesahan nilai"));
    data::inTransaction(connection, [&] {
        ClassState s = stateOf(connection, periode, kodeMK, kelas);
        if (s.state == State::Final)
            throw Refused(QStringLiteral("Nilai %1 sudah final").arg(className(kodeMK, kelas)));
        // Comes before the check for Diajukan, so an incomplete draft is refused for its missing
        // marks first. Marks are checked again although submit did so, because they or the class's
        // students may have changed since.
        refuseWhileMissing(connection, periode, kodeMK, kelas, QStringLiteral("disahkan"));
        if (s.state != State::Diajukan)
            throw Refused(QStringLiteral("Nilai %1 belum diajukan; ajukan dulu sebelum "
                                         "disahkan")
                              .arg(className(kodeMK, kelas)));
        s.state = State::Final;
        s.disahkanOleh = operatorName;
        s.disahkanPada = now();
        store(connection, periode, kodeMK, kelas, s);
    });
}

// Makes every submitted and complete class of the period final at once. Unlike validate it does
// not refuse an incomplete class but passes over it, so that class stays Diajukan.
int validatePeriod(Connection& connection, const QString& periode, const QString& operatorName) {
    refuseUnlessRegistrar(connection, QStringLiteral("Pengesahan nilai"));
    return data::inTransaction(connection, [&] {
        // The two counts are compared class by class: with 30 students and 30 of them fully marked
        // the row becomes final, with 29 it is left alone. distinct keeps a student with several
        // grade rows from being counted twice, and the join to Mahasiswa leaves out grades of
        // students who are no longer in the class, who could otherwise make up for a gap. A change
        // to missingMarks has to be repeated here.
        connection.Execute(
            QStringLiteral(
                // Complete: as many of the class's students have every mark
                // as the class has students (missingMarks, counted).
                "update StatusNilai set Status = 'Final', DisahkanOleh = ?, DisahkanPada = ? "
                "where Periode = ? and Status = 'Diajukan' and (select count(*) from Mahasiswa "
                "m where m.Kelas = StatusNilai.Kelas) = (select count(distinct n.NIM) from Nilai "
                "n, Mahasiswa m where n.Periode = StatusNilai.Periode and n.KodeMK = "
                "StatusNilai.KodeMK and n.Kelas = StatusNilai.Kelas and n.Absen is not null and "
                "n.Tugas is not null and n.UTS is not null and n.UAS is not null and m.NIM = "
                "n.NIM and m.Kelas = n.Kelas)"),
            {operatorName, now(), periode});
        // Taken directly after the update, before another statement can alter the count.
        return connection.Changes();
    });
}

void reopen(Connection& connection, const QString& periode, const QString& kodeMK,
            const QString& kelas, const QString& operatorName, const QString& reason) {
    // A text of blanks counts as no reason.
    if (reason.trimmed().isEmpty())
        throw Refused(QStringLiteral("Alasan membuka kembali harus diisi"));
    data::inTransaction(connection, [&] {
        ClassState s = stateOf(connection, periode, kodeMK, kelas);
        if (s.state == State::Draf)
            throw Refused(QStringLiteral("Nilai %1 masih draf").arg(className(kodeMK, kelas)));
        // Taking back a mere submission needs no role; only a final class asks for the registrar.
        if (s.state == State::Final)
            refuseUnlessRegistrar(connection, QStringLiteral("Membuka kembali nilai yang final"));
        s.state = State::Draf;
        // Reason, operator and time share one field, as in "Salah input (Sari, 2026-08-01
        // 09:30:00)", and replace those of an earlier reopening. The names and times of submission
        // and validation stay in the row until the next such step overwrites them.
        s.alasanBuka = QStringLiteral("%1 (%2, %3)").arg(reason.trimmed(), operatorName, now());
        store(connection, periode, kodeMK, kelas, s);
    });
}

// Replaces the four marks of one student in one course and works out the results anew. The input
// is checked in full before the role and the database are consulted, so a typing mistake is
// reported first.
void correct(Connection& connection, const Correction& c, const QString& operatorName) {
    if (c.reason.trimmed().isEmpty())
        throw Refused(QStringLiteral("Alasan perbaikan nilai harus diisi"));
    GradeRow row;
    // marks and texts run in parallel, so both must list the four marks in the same order.
    QVariant* marks[] = {&row.absen, &row.tugas, &row.uts, &row.uas};
    const QString texts[] = {c.absen, c.tugas, c.uts, c.uas};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // toInt accepts whole numbers only: " 85 " is trimmed and passes, while an empty text,
        // "85,5" and "101" are refused.
        const int mark = texts[i].trimmed().toInt(&ok);
        if (!ok || mark < 0 || mark > 100)
            throw Refused(QStringLiteral("Nilai \"%1\" tidak dapat dipakai: setiap nilai adalah "
                                         "bilangan bulat 0 sampai 100")
                              .arg(texts[i].trimmed()));
        *marks[i] = mark;
    }
    // Needs all four marks in place, and must run before the update, which takes total, grade and
    // remark from this row.
    Hitunghasil(row);
    refuseUnlessRegistrar(connection, QStringLiteral("Perbaikan nilai"));
    data::inTransaction(connection, [&] {
        data::Recordset rs;
        // A student may have grades for the course in several periods; the first row is the one
        // corrected. The current period sorts to the front, otherwise the highest code wins: with
        // rows in 20251 and 20252 and 20261 current, 20252 is taken.
        rs.Open(QStringLiteral("select n.Kelas, n.Periode from Nilai n where n.NIM = ? and "
                               "n.KodeMK = ? order by case when n.Periode = (select p.Kode from "
                               "Periode p where p.Aktif = 1) then 0 else 1 end, n.Periode desc"),
                connection, {c.nim, c.kodeMK});
        if (rs.Eof())
            throw Refused(QStringLiteral("Mahasiswa %1 belum mempunyai nilai mata kuliah %2")
                              .arg(c.nim, c.kodeMK));
        const QString kelas = rs.Text(QStringLiteral("Kelas"));
        const QString periode = rs.Text(QStringLiteral("Periode"));
        // The permission has to be open before the update and is closed right after it, so it
        // covers this one statement. All three share the transaction, and an error in the update
        // skips endCorrection.
        data::finalgrades::permitCorrection(connection, c.reason.trimmed(), operatorName);
        // Class and period come from the row found above, so the student's grades for this course
        // in other periods stay untouched.
        connection.Execute(QStringLiteral("update Nilai set Absen = ?, Tugas = ?, UTS = ?, UAS = "
                                          "?, Total = ?, Grade = ?, Ket = ? where NIM = ? and "
                                          "KodeMK = ? and Kelas = ? and Periode = ?"),
                           {row.absen, row.tugas, row.uts, row.uas, row.total, row.grade, row.ket,
                            c.nim, c.kodeMK, kelas, periode});
        data::finalgrades::endCorrection(connection);
    });
}

} // namespace tovarin::grades::lifecycle
