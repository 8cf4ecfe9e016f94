#pragma once

#include "Document.h"
#include "Formula.h"
#include "Layout.h"
#include "SchemaInfo.h"
#include "data/Connection.h"

#include <QString>

#include <memory>
#include <optional>

namespace tovarin::printing {

// The database a report reads, opened for reports only: the engine can
// neither write to it nor run anything but the one select of a report.
class ReportDatabase {
public:
    // `path` is the database file; a server setting beside it makes the
    // report read the server instead. Throws ReportError (kind Database) when
    // the database is missing or cannot be read.
    explicit ReportDatabase(const QString& path);
    ~ReportDatabase();
    ReportDatabase(const ReportDatabase&) = delete;
    ReportDatabase& operator=(const ReportDatabase&) = delete;

    const SchemaInfo& schema() const { return m_schema; }
    const QString& path() const { return m_path; }
    // Whether a report read as it is laid out keeps clerks from storing
    // until its last record (the file's read lock).
    bool readHoldsOffWriters() const { return m_connection.ReadHoldsOffWriters(); }

    // The letterhead the database keeps (a server's, the same for every
    // PC), or none: then kop.txt beside the report file is the letterhead.
    // Throws ReportError.
    std::optional<QString> letterhead() const;

    // Whether the database lacks schema steps of this program (a server
    // database an earlier version made, not yet upgraded). Never throws: a
    // database that cannot tell counts as up to date.
    bool behindTheProgram() const;

    // Runs a select; the values are bound parameters. Throws ReportError.
    Rows select(const QString& sql, const QVariantList& params, int columns) const;
    // Runs a select up to its first record; the records are then read one at
    // a time, while the database is open. Throws ReportError.
    std::unique_ptr<RowSource> open(const QString& sql, const QVariantList& params,
                                    int columns) const;

private:
    class Reader;
    mutable data::Connection m_connection;
    QString m_path;
    SchemaInfo m_schema;
};

struct ReportQuery {
    QString sql;
    QVariantList params;
};

// The select of a checked report with the selection formula as its condition.
// Throws FormulaError when the formula does not parse or names a field that is
// unknown or not part of the report's data.
ReportQuery buildQuery(const Report& report, const QString& formula, const SchemaInfo& schema);

// Takes once the records that differ only in the fields of the report's
// merged tables, in the order of their first record; each such field then
// holds its different values in alphabetical order, joined by " / ".
void mergeRecords(Rows& rows, const Report& report);

} // namespace tovarin::printing
