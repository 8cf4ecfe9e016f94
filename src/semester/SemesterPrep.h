#pragma once

#include "data/Progress.h"

namespace tovarin::data {
class Connection;
}

namespace tovarin::semester {

// Empties Master and pairs every student with every course of the same
// department: the fourth character of the NIM against the first of the course
// code, for the department digits 1, 2 and 3 (no course digit is "4"). A
// department without students or courses adds no pairs. One transaction (or
// part of the caller's): after an error Master is as it was. Returns the pairs
// written. Throws DbError.
int rebuildMaster(data::Connection& connection, const data::Progress& progress = {});

// Empties the grade worksheet TransNilai and copies every student's NIM, name
// and class into it; marks, total, grade and remark take the table's defaults.
// One transaction (or part of the caller's). Returns the rows written. Throws
// DbError.
int transferMahasiswa(data::Connection& connection, const data::Progress& progress = {});

} // namespace tovarin::semester
