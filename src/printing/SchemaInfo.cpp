#include "SchemaInfo.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace tovarin::printing {

namespace {
QString text(sqlite3_stmt* stmt, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, column)) : QString();
}

struct Finalizer {
    sqlite3_stmt* stmt = nullptr;
    ~Finalizer() { sqlite3_finalize(stmt); }
};
} // namespace

SchemaInfo SchemaInfo::fromDatabase(sqlite3* db) {
    SchemaInfo info;
    Finalizer tables;
    if (sqlite3_prepare_v2(db,
                           "select name from sqlite_master where type = 'table' and "
                           "name not like 'sqlite_%' order by name",
                           -1, &tables.stmt, nullptr) != SQLITE_OK)
        return info;
    while (sqlite3_step(tables.stmt) == SQLITE_ROW)
        info.m_tables.push_back({text(tables.stmt, 0), {}});
    for (Table& t : info.m_tables) {
        Finalizer columns;
        if (sqlite3_prepare_v2(db, "select name from pragma_table_info(?)", -1, &columns.stmt,
                               nullptr) != SQLITE_OK)
            continue;
        const QByteArray name = t.name.toUtf8();
        sqlite3_bind_text(columns.stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(columns.stmt) == SQLITE_ROW)
            t.columns << text(columns.stmt, 0);
    }
    return info;
}

SchemaInfo SchemaInfo::fromStatements(const QStringList& statements) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*create\s+table\s+(\w+)\s*\((.*)\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    SchemaInfo info;
    for (const QString& s : statements) {
        const auto m = re.match(s);
        if (!m.hasMatch())
            continue;
        Table t{m.captured(1), {}};
        for (const QString& column : m.captured(2).split(QLatin1Char(',')))
            t.columns << column.trimmed().section(QLatin1Char(' '), 0, 0);
        info.m_tables.push_back(std::move(t));
    }
    return info;
}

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

QString quotedName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace tovarin::printing
