#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

struct sqlite3;

namespace tovarin::data::dialect {

// Rewrites the few constructs of the office's SQL dialect that SQLite spells
// differently ("delete * from T", in every statement of the text, left(...)
// and right(...), whose names are join keywords in SQLite), and orders a
// "select distinct" with no order of its own by its first column, as on the
// server. Only the statement text is touched; string literals, quoted names
// and comments ("-- ..." and "/* ... */") pass unchanged, and values are
// never part of it.
QString translate(const QString& statement);

// The same for PostgreSQL: "?" and "?N" become "$1", "$2", ... as the file
// numbers them (the highest is stored in `parameters`), "delete * from T"
// loses its "*", quoted names ("x", [x], `x`) are the server's lower-case
// names in double quotes, round(...) is the server's tv_round, rowid its
// hidden row key tv_key, unlikely(x) is (x) and the collations nocase and
// binary are tv_nocase and "C"; "x like p" is "x ilike (p) collate "C"
// escape ''": the text columns' collation, which ignores the case of every
// letter, takes no like, and the file's like ignores the case of a to z only,
// has no escape character and takes no collation ("like p collate nocase").
// A "select distinct" with no order of its own is ordered by its first
// column, as on the file; a select of rows of one of the office's tables
// with no order of its own is ordered by the hidden row key, the order the
// file gives a table read whole. Any other select (a join, a
// grouping, a value made of every row such as coalesce(max(x), 0), several
// statements) is given no order: one would be a guess.
// The other functions of the dialect are functions of the server's schema
// (Schema.h).
QString translateForServer(const QString& statement, int* parameters = nullptr);

// The names the file gives the columns of a result, for the server to give
// the same: the server folds every name it is not given in quotes to lower
// case, the file gives an alias ("select count(*) as Jumlah") as the
// statement spells it and a column of a table as the table's statement
// spells it ("KodeDsn" for "select * from Dosen"); a column the server
// names no table for (of a union) is spelt as by the first table of the
// statement that has it.
class ColumnNames {
public:
    explicit ColumnNames(const QString& statement);
    // The file's name for the result column the server calls `name`, read
    // from `table` (empty for a computed value).
    QString fileName(const QString& name, const QString& table) const;
    // Whether `name` is an alias of the statement, so that the table need
    // not be looked up.
    bool isAlias(const QString& name) const { return m_aliases.contains(name.toLower()); }

private:
    QHash<QString, QString> m_aliases; // lower case -> as written
    QStringList m_tables;              // the tables named, in lower case, in order
};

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
