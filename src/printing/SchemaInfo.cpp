/*
 * Holds table and column names, read either from an open database or from the text of "create
 * table" statements, and answers look-ups with the stored spelling. Both factories fill the same
 * list of tables, which find() searches from the front for table() and column(). No match gives
 * nullopt.
 */
#include "SchemaInfo.h"

#include "data/Connection.h"

#include <QRegularExpression>

namespace tovarin::printing {

SchemaInfo SchemaInfo::fromDatabase(const data::Connection& connection) {
    SchemaInfo info;
    info.m_rowKey = connection.RowKey();
    for (const QString& table : connection.TableNames()) {
        Table t{table, {}};
        for (const auto& column : connection.TableColumns(table))
            t.columns << column.name;
        info.m_tables.push_back(std::move(t));
    }
    return info;
}

SchemaInfo SchemaInfo::fromStatements(const QStringList& statements) {
    // The dot also matches line breaks, so a statement may span lines; the greedy group runs to
    // the last parenthesis.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*create\s+table\s+(\w+)\s*\((.*)\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    SchemaInfo info;
    for (const QString& s : statements) {
        const auto m = re.match(s);
        if (!m.hasMatch())
            continue;
        Table t{m.captured(1), {}};
        // The name is what stands before the first blank: "Id integer, Name text" gives Id and
        // Name. The row key keeps its default here.
        for (const QString& column : m.captured(2).split(QLatin1Char(',')))
            t.columns << column.trimmed().section(QLatin1Char(' '), 0, 0);
        info.m_tables.push_back(std::move(t));
    }
    return info;
}

// The pointer leads into m_tables and holds only while that vector is unchanged.
const SchemaInfo::Table* SchemaInfo::find(const QString& name) const {
    for (const Table& t : m_tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

std::optional<QString> SchemaInfo::table(const QString& name) const {
    if (const Table* t = find(name))
        return t->name;
    return std::nullopt;
}

std::optional<QString> SchemaInfo::column(const QString& table, const QString& column) const {
    const Table* t = find(table);
    if (!t)
        return std::nullopt;
    for (const QString& c : t->columns)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

// Quotes inside the name are doubled, so a"b becomes "a""b".
QString quotedName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace tovarin::printing
