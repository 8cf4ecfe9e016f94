#pragma once

#include <QString>

namespace admin {

// tovarin-admin import-students FILE.csv|FILE.xlsx [--check]: one new student a line,
// the department (its code "MI" or its full name) and the name. Numbers and
// classes are made as the student screen makes them, in the order of the
// file, all in one transaction. A bad line is named with its number and why,
// and then nothing is stored; --check shows what would be made and stores
// nothing.
int importStudents(const QString& folder, const QString& file, bool check);

} // namespace admin
