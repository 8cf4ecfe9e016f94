#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;

namespace tovarin::data::dialect {

// Rewrites the few constructs of the office's SQL dialect that SQLite spells
// differently ("delete * from T", left(...) and right(...), whose names are
// join keywords in SQLite). Only the statement text is touched; string
// literals, quoted names and comments ("-- ..." and "/* ... */") pass
// unchanged, and values are never part of it.
QString translate(const QString& statement);

// Installs val, mid, left, right, ucase, lcase and len on a connection.
void registerFunctions(sqlite3* db);

// The leading number of a text: blanks skipped, optional sign, digits with an
// optional decimal part; 0 when the text does not begin with a number.
// Numbers pass through unchanged.
QVariant val(const QVariant& value);

} // namespace tovarin::data::dialect
