#pragma once

#include <QString>
#include <QTextStream>

namespace tovarin::data {
class DbError;
}

// Standard output and error of tovarin-admin, and the way a command fails.
namespace admin {

QTextStream& out();
QTextStream& err();
// The exit status of a command that found the database locked by another
// program: nothing was done, and the same command can be run again later.
inline constexpr int busyStatus = 3;

// A message of the data layer for the operator, whose lines are separated by
// a carriage return, as lines of the terminal: the later ones indented.
QString indented(const QString& message);

// Writes "tovarin-admin: TEXT" to standard error; returns exit code 1.
int fail(const QString& text);
// The same with the error's message; returns busyStatus for a lock held by
// another program, otherwise 1.
int fail(const tovarin::data::DbError& e);

// The login name of the computer's user running the tool.
QString computerLogin();

} // namespace admin
