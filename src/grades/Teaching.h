#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace tovarin::data {
class Connection;
}

// What the lecturers teach, as the grade windows offer it to pick: the
// lecturers, a lecturer's courses, and the classes a course is taught to.
namespace tovarin::grades {

using CodeAndName = std::pair<QString, QString>;

// Every lecturer (KodeDsn, NamaDsn) as stored. Throws DbError.
std::vector<CodeAndName> lecturers(data::Connection& connection);
// The courses (KodeMK, NamaMK) the lecturer teaches. Throws DbError.
std::vector<CodeAndName> coursesOf(data::Connection& connection, const QString& kodeDsn);
// The classes the lecturer teaches the course to. Throws DbError.
std::vector<QString> classesOf(data::Connection& connection, const QString& kodeDsn,
                               const QString& kodeMK);

} // namespace tovarin::grades
