#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tovarin::data {
class Connection;
}

namespace tovarin::printing {

// The tables and columns a report may read, with their names as the database
// spells them. Look-ups ignore letter case, as every name of the program does.
class SchemaInfo {
public:
    // Reads the tables of an open database.
    static SchemaInfo fromDatabase(const data::Connection& connection);
    // Reads "create table Name (Col T, Col N, ...)" statements; other
    // statements are skipped.
    static SchemaInfo fromStatements(const QStringList& statements);

    std::optional<QString> table(const QString& name) const;
    std::optional<QString> column(const QString& table, const QString& column) const;
    bool empty() const { return m_tables.empty(); }
    // The hidden key of a table's rows, in the order they were stored.
    const QString& rowKey() const { return m_rowKey; }

private:
    struct Table {
        QString name;
        QStringList columns;
    };
    const Table* find(const QString& name) const;
    std::vector<Table> m_tables;
    QString m_rowKey = QStringLiteral("rowid");
};

// A name of the database in double quotes, for statement text. Only names
// that came out of SchemaInfo are ever passed here.
QString quotedName(const QString& name);

} // namespace tovarin::printing
