#pragma once

#include <QString>

// The commands of final grades: the academic periods, submitting,
// validating and reopening a course and class of the current period, and
// correcting a stored grade, by the rules the windows apply
// (grades/GradeLifecycle.h). Messages are in Indonesian.
namespace admin {

struct GradeOptions {
    QString kodeMK, kelas, nim;
    QString operatorName; // required for validate, reopen and correct: an ADMINISTRATOR
    QString reason;
    QString marks;    // "ABSEN,TUGAS,UTS,UAS"
    bool all = false; // validate: every submitted class of the period
};

// Lists the periods (the current one marked); with `words` "add KODE NAMA
// MULAI SELESAI" stores one, with "set KODE" makes it the current one.
int period(const QString& folder, const QStringList& words);
// `act` is "submit", "validate" or "reopen" (the last with the reason).
int classState(const QString& folder, const QString& act, const GradeOptions& options);
int correct(const QString& folder, const GradeOptions& options);

} // namespace admin
