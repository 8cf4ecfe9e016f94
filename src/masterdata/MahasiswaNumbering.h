#pragma once

#include "data/Connection.h"
#include "data/Department.h"

#include <QDate>
#include <QString>

#include <functional>

// How a new student is numbered and placed in a class. The student screen and
// the demo college both register students through these functions.
namespace tovarin::masterdata {

// The date a new student number takes its year from: the computer's date,
// unless another clock was set (tests set one to cross a year).
QDate today();
// An empty clock gives the computer's date back.
void setClock(std::function<QDate()> clock);

// The next student number of department `d` registered on `date`, after
// `highest`, the highest number stored for the department (empty when it has
// none): the year's last two digits, the department's NIM code and a three-digit
// sequence one above the last three digits of `highest`, or "001" for the
// department's first student. The sequence does not restart in a new year.
// Empty when the sequence is used up: `highest` already ends in 999.
QString nimAfter(const QString& highest, const data::Department& d, const QDate& date);

// The department's highest stored number, compared as text over all years;
// empty when it has no student.
QString highestNim(data::Connection& c, const data::Department& d);
// nimAfter of the department's highest stored number.
QString nextNim(data::Connection& c, const data::Department& d, const QDate& date);

// The number of students stored for the department.
int studentCount(data::Connection& c, const data::Department& d);

// The class of the department's next student, from the number of its students
// stored before it: the first five in group A, the next five in B, every later
// one in C ("MI1A", "MI1B", "MI1C").
QString classFor(const data::Department& d, int storedBefore);

} // namespace tovarin::masterdata
