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
// Writes "tovarin-admin: TEXT" to standard error; returns exit code 1.
int fail(const QString& text);
int fail(const tovarin::data::DbError& e);

} // namespace admin
