#pragma once

#include "data/Connection.h"

#include <QString>

// The rows of table MataKuliah the course screen and the demo college write.
namespace tovarin::masterdata {

struct Course {
    QString code; // four digits: department digit, semester digit, two free
    QString name;
    QString sks;
    QString smt;
};

// The semester a new course is proposed for: the code's second digit.
QString proposedSemester(const QString& code);

void insertCourse(data::Connection& c, const Course& course);
// Sets name, credits and semester of the courses with the code.
void updateCourse(data::Connection& c, const Course& course);

} // namespace tovarin::masterdata
