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

// Installs val, mid, left, right, ucase, lcase, len and the case fold on a
// SQLite connection.
void registerFunctions(sqlite3* db);

// The function that folds the letter case of a text, as foldCase() does:
// text compares that ignore case fold both sides with it.
inline constexpr const char* foldFunction = "tovarin_fold";
QString foldCase(const QString& text);

// The leading number of a text: blanks skipped, optional sign, digits with an
// optional decimal part; 0 when the text does not begin with a number.
// Numbers pass through unchanged.
QVariant val(const QVariant& value);

} // namespace tovarin::data::dialect
