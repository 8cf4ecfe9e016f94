#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tovarin::data {
class Connection;
}

// The academic periods, and the states of a course and class in a period:
// "Draf" while its grades are entered, "Diajukan" once submitted with every
// mark, "Final" once validated (the database then refuses any change of its
// grades but the remedial save's and a correction's). The rules are here,
// for the windows, tovarin-admin and whatever else calls them alike; a rule
// that refuses throws data::holds::Refused with the operator's message.
namespace tovarin::grades::lifecycle {

struct Period {
    QString kode;    // "20261"
    QString nama;    // "2026/2027 Ganjil"
    QString mulai;   // yyyy-mm-dd
    QString selesai; // yyyy-mm-dd
    bool aktif = false;
};

// Every period, by code. Throws DbError.
std::vector<Period> periods(data::Connection& connection);
// The current period (none in a database without one). Throws DbError.
std::optional<Period> currentPeriod(data::Connection& connection);
// "2026/2027 Ganjil (20261)", or "-" without a current period.
QString periodCaption(data::Connection& connection);
// Stores a period, a new one or the one of the same code; refused without a
// code (five digits) or name, or with dates that are not yyyy-mm-dd or end
// before they start. Throws DbError.
void savePeriod(data::Connection& connection, const Period& period);
// Makes the period of that code the current one (the only one). Throws DbError.
void makeCurrent(data::Connection& connection, const QString& kode);

enum class State { Draf, Diajukan, Final };
QString stateText(State state); // "Draf", "Diajukan", "Final"

struct ClassState {
    State state = State::Draf;
    QString diajukanOleh, diajukanPada, disahkanOleh, disahkanPada, alasanBuka;
};
// The state of a course and class in a period (Draf when none is stored).
ClassState stateOf(data::Connection& connection, const QString& periode, const QString& kodeMK,
                   const QString& kelas);
// "Nilai kelas ini sudah final, disahkan oleh SITI pada 2027-01-04 10:00:00."
QString finalNote(const ClassState& state);

// One course and class of a period, as the validation window lists it.
struct ClassLine {
    QString kodeMK, namaMK, kelas, dosen;
    int mahasiswa = 0;
    int kosong = 0; // students with a mark missing
    ClassState state;
};
// The course and class pairs taught (DETAILDOSEN) or graded in the period,
// by course and class. Throws DbError.
std::vector<ClassLine> classesOf(data::Connection& connection, const QString& periode);
// The students of the class ("NIM NAMA") with no grade row for the course in
// the period or a mark of it missing, by NIM. Throws DbError.
QStringList missingMarks(data::Connection& connection, const QString& periode,
                         const QString& kodeMK, const QString& kelas);

// Draf -> Diajukan: refused while a mark is missing (the students named).
void submit(data::Connection& connection, const QString& periode, const QString& kodeMK,
            const QString& kelas, const QString& operatorName);
// Diajukan -> Final: refused while a mark is missing, and to a connection
// that may not validate (finalgrades::mayValidate).
void validate(data::Connection& connection, const QString& periode, const QString& kodeMK,
              const QString& kelas, const QString& operatorName);
// Every submitted course and class of the period whose marks are complete
// -> Final, in one statement; those with a mark missing stay submitted. How
// many were validated. Refused as validate is.
int validatePeriod(data::Connection& connection, const QString& periode,
                   const QString& operatorName);
// Diajukan or Final -> Draf, with a reason (required); a final class only
// by one who may validate.
void reopen(data::Connection& connection, const QString& periode, const QString& kodeMK,
            const QString& kelas, const QString& operatorName, const QString& reason);

// A correction of a student's grade of a course: the four marks, the total,
// grade and remark by the grade rule (Hitunghasil), stored over the row of
// the course (the newest period's, in the current period's first), recorded
// in the history with `reason` (required) and the approving operator; the
// row's class stays as it is (a final one final). Refused without a grade
// row, to a connection that may not validate, and for marks outside 0..100.
struct Correction {
    QString nim, kodeMK;
    QString absen, tugas, uts, uas;
    QString reason;
};
void correct(data::Connection& connection, const Correction& correction,
             const QString& operatorName);

} // namespace tovarin::grades::lifecycle
