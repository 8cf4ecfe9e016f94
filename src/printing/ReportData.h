#pragma once

#include "Document.h"
#include "Formula.h"
#include "SchemaInfo.h"

#include <QString>

#include <memory>

struct sqlite3;

namespace tovarin::printing {

// The database a report reads, opened read-only: the engine can neither
// write to it nor run anything but the one select of a report.
class ReportDatabase {
public:
    // Throws ReportError (kind Database) when the file is missing or is not
    // a readable database.
    explicit ReportDatabase(const QString& path);
    ~ReportDatabase();
    ReportDatabase(const ReportDatabase&) = delete;
    ReportDatabase& operator=(const ReportDatabase&) = delete;

    const SchemaInfo& schema() const { return m_schema; }
    const QString& path() const { return m_path; }

    // Runs a select; the values are bound parameters. Throws ReportError.
    Rows select(const QString& sql, const QVariantList& params, int columns) const;

private:
    sqlite3* m_db = nullptr;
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
