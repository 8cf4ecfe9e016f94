/*
 * Opens the database of a report, turns a checked report and its selection formula into one
 * select, and runs it. The select names the columns in the order of report.fields, so a column
 * number in Rows is also an index into that list, which mergeRecords() relies on. Records are read
 * whole by select() or one at a time through open(), both by way of the nested Reader. Errors of
 * the data layer leave as ReportError, except in behindTheProgram(), which answers false. Values
 * of the formula travel as bound parameters beside the SQL text.
 */
#include "ReportData.h"

#include "ReportError.h"
#include "data/OfficeRecords.h"
#include "data/Schema.h"

#include <QHash>

namespace tovarin::printing {

namespace {

// Also used for faults found here, such as a wrong number of parameters, not only for those the
// engine reports.
[[noreturn]] void databaseError(const QString& path, const QString& what) {
    throw ReportError(ReportError::Kind::Database,
                      QStringLiteral("Database tidak dapat dibaca.\r") + data::DbError::passOn() +
                          data::DbError::forAdministrator(path, what));
}

// An engine error while reading: a lock held by another program (or a full,
// read-only or lost database) is told as the data layer tells it, with what
// to do.
[[noreturn]] void engineFailure(const QString& path, const data::DbError& error) {
    if (error.cause() != data::DbError::Cause::Other)
        throw ReportError(ReportError::Kind::Database, error.message());
    databaseError(path, error.engineMessage());
}

// Quotes the two names apart, so that the dot between them stays a separator.
QString column(const FieldRef& f) {
    return quotedName(f.table) + QLatin1Char('.') + quotedName(f.column);
}

} // namespace

ReportDatabase::ReportDatabase(const QString& path) : m_path(path) {
    try {
        m_connection.OpenForReports(QStringLiteral("PROVIDER=SQLite;Data Source=") + path);
        // The schema is read once, at opening; buildQuery() is handed this snapshot and does not
        // ask the database again.
        m_schema = SchemaInfo::fromDatabase(m_connection);
    } catch (const data::DbError& e) {
        engineFailure(path, e);
    }
}

ReportDatabase::~ReportDatabase() = default;

std::optional<QString> ReportDatabase::letterhead() const {
    try {
        return data::office::storedLetterhead(m_connection);
    } catch (const data::DbError& e) {
        engineFailure(m_path, e);
    }
}

bool ReportDatabase::behindTheProgram() const {
    try {
        return !data::upgradeAdvice(m_connection).isEmpty();
    } catch (const data::DbError&) {
        return false;
    }
}

// The records of a report's select, read one at a time.
class ReportDatabase::Reader final : public RowSource {
public:
    Reader(const ReportDatabase& db, const QString& sql, const QVariantList& params, int columns)
        : m_path(db.m_path), m_columns(columns) {
        guard([&] {
            m_session = db.m_connection.handle();
            m_statement = m_session->prepare(sql);
            m_statement->readInBatches();
            // Checked before bind(), and the ReportError thrown here passes through guard()
            // unchanged, since that catches only DbError.
            if (m_statement->parameterCount() != params.size())
                databaseError(m_path, QStringLiteral("perintah laporan tidak sah"));
            m_statement->bind(params);
            // The first step is taken here, so a select that cannot run fails on opening and not
            // in the middle of a layout.
            m_pending = m_statement->step();
            // Too few columns would make next() read past the row. Surplus ones are allowed and
            // ignored, as with the constant that buildQuery() selects for a report without fields.
            if (m_statement->columnCount() < columns)
                databaseError(m_path, QStringLiteral("perintah laporan tidak sah"));
        });
    }

    // How many records the engine says it sends; -1: not known.
    int expected() const { return m_statement->rowCountHint(); }

    // Appends the waiting record to `rows`, then steps ahead to learn whether another follows.
    // Nothing is cleared: with 3 columns, two calls on the same empty Rows leave 6 values and
    // records at 2.
    bool next(Rows& rows) override {
        if (!m_pending)
            return false;
        ++rows.records;
        for (int c = 0; c < m_columns; ++c) {
            QVariant v = m_statement->value(c);
            // Bytes become text here, so that later comparing and joining deal with strings.
            if (v.typeId() == QMetaType::QByteArray)
                v = QString::fromUtf8(v.toByteArray());
            rows.values.push_back(std::move(v));
        }
        guard([&] {
            m_pending = m_statement->step();
            // Resets as soon as the last record is read, not when the reader is destroyed, so the
            // read lasts no longer than its records.
            if (!m_pending)
                m_statement->reset();
        });
        return true;
    }

private:
    template <typename F> void guard(F&& work) {
        try {
            work();
        } catch (const data::DbError& e) {
            engineFailure(m_path, e);
        }
    }

    QString m_path;
    int m_columns;
    // The session outlives its statement, whatever the connection does
    // meanwhile.
    std::shared_ptr<data::engine::Session> m_session;
    // Must stay declared after m_session: members are destroyed in reverse order, so the statement
    // goes while its session still lives.
    std::unique_ptr<data::engine::Statement> m_statement;
    // True while the statement stands on a record not yet handed out.
    bool m_pending = false;
};

Rows ReportDatabase::select(const QString& sql, const QVariantList& params, int columns) const {
    Rows rows;
    rows.columns = columns;
    Reader reader(*this, sql, params, columns);
    // An unknown count (-1) only skips the reservation. For 200 records of 6 columns it makes room
    // for 1200 values; the casts keep the product out of int range limits.
    if (const int expected = reader.expected(); expected > 0)
        rows.values.reserve(size_t(expected) * size_t(columns));
    while (reader.next(rows)) {
    }
    return rows;
}

std::unique_ptr<RowSource> ReportDatabase::open(const QString& sql, const QVariantList& params,
                                                int columns) const {
    return std::make_unique<Reader>(*this, sql, params, columns);
}

ReportQuery buildQuery(const Report& report, const QString& formula, const SchemaInfo& schema) {
    QStringList tables{report.from};
    for (const auto& j : report.joins)
        tables << j.table;

    ReportQuery q;
    QStringList select;
    for (const FieldRef& f : report.fields)
        select << column(f);
    // A report without fields still needs one row per record, and a select needs at least one
    // column.
    if (select.isEmpty())
        select << QStringLiteral("1");
    q.sql = QString::fromLatin1(report.distinct ? "select distinct " : "select ") +
            select.join(QStringLiteral(", ")) + QStringLiteral(" from ") + quotedName(report.from);
    for (const auto& j : report.joins) {
        // A join without conditions pairs each row with each row; joinStatement() refuses
        // `optional` in that case, so no left join is lost here.
        if (j.on.empty()) {
            q.sql += QStringLiteral(" cross join ") + quotedName(j.table);
            continue;
        }
        QStringList on;
        for (const auto& [a, b] : j.on)
            on << column(a) + QStringLiteral(" = ") + column(b);
        q.sql += (j.optional ? QStringLiteral(" left join ") : QStringLiteral(" join ")) +
                 quotedName(j.table) + QStringLiteral(" on ") + on.join(QStringLiteral(" and "));
    }
    // Each field of the formula is looked up in the schema, and the SQL takes the schema's
    // spelling, not the one typed.
    const Predicate where = formulaPredicate(formula, [&](const QString& table, const QString& name,
                                                          int position) {
        const auto t = schema.table(table);
        const auto c = t ? schema.column(*t, name) : std::nullopt;
        const QString shown = QStringLiteral("{%1.%2}").arg(table, name);
        if (!c)
            throw FormulaError(formula, position,
                               QStringLiteral("field tidak dikenal: %1").arg(shown));
        // The field exists, but its table is neither the data table nor joined, so the select
        // could not use it.
        if (!tables.contains(*t, Qt::CaseInsensitive))
            throw FormulaError(
                formula, position,
                QStringLiteral("field %1 tidak ada di data laporan %2").arg(shown, report.file));
        return quotedName(*t) + QLatin1Char('.') + quotedName(*c);
    });
    if (!where.sql.isEmpty()) {
        q.sql += QStringLiteral(" where ") + where.sql;
        q.params = where.params;
    }
    // Groups come before sorts, so that the records of a group stand together. A sort on a group's
    // field changes nothing, as the ascending group order has already decided.
    QStringList order;
    for (const auto& g : report.groups)
        order << column(report.fields[size_t(g.field)]);
    for (const auto& s : report.sort)
        order << column(report.fields[size_t(s.field)]) +
                     (s.descending ? QStringLiteral(" desc") : QString());
    // Records that sort alike keep the order in which they were stored.
    if (!report.distinct) {
        // Left out with distinct, because one distinct record may stand for several stored rows
        // and has no single key.
        order << quotedName(report.from) + QLatin1Char('.') + schema.rowKey();
        for (const auto& j : report.joins)
            order << quotedName(j.table) + QLatin1Char('.') + schema.rowKey();
    }
    if (!order.isEmpty())
        q.sql += QStringLiteral(" order by ") + order.join(QStringLiteral(", "));
    return q;
}

void mergeRecords(Rows& rows, const Report& report) {
    if (report.merged.isEmpty() || rows.count() == 0)
        return;
    // Marks the columns whose values are gathered; the others together identify a record.
    std::vector<bool> listed(report.fields.size());
    for (size_t f = 0; f < report.fields.size(); ++f)
        listed[f] = report.merged.contains(report.fields[f].table, Qt::CaseInsensitive);
    const int columns = rows.columns;
    Rows merged;
    merged.columns = columns;
    QHash<QString, int> firstOf;                 // the record's other fields -> its merged record
    std::vector<std::vector<QStringList>> lists; // per merged record and field
    for (int r = 0; r < rows.count(); ++r) {
        QString key;
        for (int c = 0; c < columns; ++c)
            if (!listed[size_t(c)]) {
                const QVariant& v = rows.at(r, c);
                // A null gets a mark of its own, so it differs from empty text. The separator
                // after each value keeps "ab", "c" apart from "a", "bc".
                key += v.isNull() ? QStringLiteral("\x01") : v.toString();
                key += QChar(0x1f);
            }
        auto it = firstOf.constFind(key);
        int target;
        if (it == firstOf.constEnd()) {
            // Merged records are numbered in order of first appearance, and `lists` grows in step,
            // so `target` indexes both.
            target = merged.records++;
            firstOf.insert(key, target);
            for (int c = 0; c < columns; ++c)
                merged.values.push_back(rows.at(r, c));
            lists.emplace_back(size_t(columns));
        } else {
            target = *it;
        }
        for (int c = 0; c < columns; ++c) {
            const QVariant& v = rows.at(r, c);
            QStringList& seen = lists[size_t(target)][size_t(c)];
            // Nulls and empty texts are not listed. The comparison respects case, so "Mat" and
            // "MAT" both stay.
            if (listed[size_t(c)] && !v.isNull() && !v.toString().isEmpty() &&
                !seen.contains(v.toString()))
                seen << v.toString();
        }
    }
    for (int r = 0; r < merged.records; ++r)
        for (int c = 0; c < columns; ++c) {
            QStringList& values = lists[size_t(r)][size_t(c)];
            if (!listed[size_t(c)] || values.size() < 2)
                continue;
            values.sort(Qt::CaseInsensitive);
            // Values lie record after record: with 4 columns, record 2 and column 1 is value 9.
            merged.values[size_t(r) * size_t(columns) + size_t(c)] =
                values.join(QStringLiteral(" / "));
        }
    rows = std::move(merged);
}

} // namespace tovarin::printing
