#pragma once

#include <QString>

namespace admin {

// tovarin-admin import-marks FILE.csv|FILE.xlsx --kodemk KODE --kelas KELAS
// [--operator NAME] [--check]:
// the NIM and the four marks (absen, tugas, UTS, UAS) of a class's students
// a line. Totals, grades and remarks by the grade screen's rule; stored as
// its "Simpan" stores a class (new rows for a new course and class, the
// stored rows otherwise), in one transaction. A bad line is named with its
// number and why, and then nothing is stored; --check shows the results and
// stores nothing. The history of the grades changed names `operatorName`, an
// operator of the database, or without it the computer user's login name
// followed by "(login komputer)".
int importMarks(const QString& folder, const QString& file, const QString& kodeMK,
                const QString& kelas, const QString& operatorName, bool check);

} // namespace admin
