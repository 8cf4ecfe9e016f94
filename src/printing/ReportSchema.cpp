// The check of a report's tables and fields against the database.

#include "ReportError.h"
#include "ReportFile.h"
#include "SchemaInfo.h"
#include "data/Schema.h"

namespace tovarin::printing {

namespace {

// The database's spelling of a table the report names on `line`.
QString tableName(const Report& report, const SchemaInfo& schema, const QString& database,
                  const QString& name, int line) {
    const auto t = schema.table(name);
    // A table of the program that the file lacks is the database's fault
    // (an empty or foreign file), not the report's.
    if (!t && data::tableNames().contains(name, Qt::CaseInsensitive))
        throw ReportError(
            ReportError::Kind::Database,
            QStringLiteral("Database tidak memiliki tabel %1:\r%2").arg(name, database));
    if (!t)
        throw ReportFileError(report.file, line,
                              QStringLiteral("tabel tidak dikenal: %1").arg(name));
    return *t;
}

// Writes a field as the database spells it; its table must be one of `allowed`.
void resolve(const Report& report, const SchemaInfo& schema, FieldRef& f,
             const QStringList& allowed) {
    const auto table = schema.table(f.table);
    const auto column = table ? schema.column(*table, f.column) : std::nullopt;
    if (!column)
        throw ReportFileError(report.file, f.line,
                              QStringLiteral("field tidak dikenal: %1").arg(f.written()));
    if (!allowed.contains(*table, Qt::CaseInsensitive))
        throw ReportFileError(
            report.file, f.line,
            QStringLiteral("field %1: tabel %2 tidak ada di data laporan (data atau join)")
                .arg(f.written(), *table));
    f.table = *table;
    f.column = *column;
}

} // namespace

void checkReport(Report& report, const SchemaInfo& databaseSchema, const QString& database) {
    // A table handed in memory is the only one such a report reads.
    QStringList columns;
    for (const QString& c : report.memoryColumns)
        columns << c + QStringLiteral(" T");
    const SchemaInfo memory =
        SchemaInfo::fromStatements({QStringLiteral("create table %1 (%2)")
                                        .arg(report.from, columns.join(QStringLiteral(", ")))});
    const SchemaInfo& schema = report.memoryColumns.isEmpty() ? databaseSchema : memory;
    report.from = tableName(report, schema, database, report.from, report.fromLine);
    QStringList tables{report.from};
    for (auto& j : report.joins) {
        j.table = tableName(report, schema, database, j.table, j.line);
        if (tables.contains(j.table, Qt::CaseInsensitive))
            throw ReportFileError(
                report.file, j.line,
                QStringLiteral("tabel %1 sudah ada di data laporan").arg(j.table));
        tables << j.table;
    }
    for (auto& f : report.fields)
        resolve(report, schema, f, tables);
    // A join's condition names only the tables joined up to it.
    QStringList joined{report.from};
    for (auto& j : report.joins) {
        joined << j.table;
        for (auto& [a, b] : j.on) {
            resolve(report, schema, a, joined);
            resolve(report, schema, b, joined);
        }
    }
}

} // namespace tovarin::printing
