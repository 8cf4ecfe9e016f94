#include "ReportData.h"

#include "ReportError.h"
#include "data/SqliteError.h"

#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

namespace tovarin::printing {

namespace {

[[noreturn]] void databaseError(const QString& path, const QString& what) {
    throw ReportError(ReportError::Kind::Database,
                      QStringLiteral("Database tidak dapat dibaca:\r%1\r%2").arg(path, what));
}

// The engine's last error on `db`: a lock held by another program is told
// as the data layer tells it, with what to do.
[[noreturn]] void engineFailure(const data::DbError& error) {
    if (error.cause() != data::DbError::Cause::Other)
        throw ReportError(ReportError::Kind::Database, error.message());
    databaseError(error.subject(), error.engineMessage());
}
[[noreturn]] void engineFailure(const QString& path, sqlite3* db) {
    engineFailure(data::detail::engineError(data::DbError::Kind::Open, path, db));
}

// Only reading is allowed: a select, its reads and its functions.
int authorize(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// The case folding of selection formulas (foldCase), for the field's side.
void foldText(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = (static_cast<unsigned char>(text[i]) & 0x80) == 0;
    if (ascii) { // the common case, folded without leaving UTF-8
        QByteArray lower(text, size);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        sqlite3_result_text64(context, lower.constData(), sqlite3_uint64(size), SQLITE_TRANSIENT,
                              SQLITE_UTF8);
        return;
    }
    const QByteArray folded = foldCase(QString::fromUtf8(text, size)).toUtf8();
    sqlite3_result_text64(context, folded.constData(), sqlite3_uint64(folded.size()),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
}

QString column(const FieldRef& f) {
    return quotedName(f.table) + QLatin1Char('.') + quotedName(f.column);
}

} // namespace

ReportDatabase::ReportDatabase(const QString& path) : m_path(path) {
    const QFileInfo info(path);
    if (!info.exists())
        databaseError(path, QStringLiteral("berkas tidak ditemukan"));
    if (!info.isFile())
        databaseError(path, QStringLiteral("bukan berkas"));
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        databaseError(path, msg);
    }
    sqlite3_busy_timeout(m_db, 3000);
    sqlite3_stmt* probe = nullptr;
    int probeRc =
        sqlite3_prepare_v2(m_db, "select count(*) from sqlite_master", -1, &probe, nullptr);
    if (probeRc == SQLITE_OK)
        probeRc = sqlite3_step(probe);
    const data::DbError probeError =
        data::detail::engineError(data::DbError::Kind::Open, path, m_db);
    sqlite3_finalize(probe);
    if (probeRc != SQLITE_ROW) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        engineFailure(probeError);
    }
    m_schema = SchemaInfo::fromDatabase(m_db);
    sqlite3_create_function_v2(m_db, foldFunction, 1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               foldText, nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(m_db, authorize, nullptr);
}

ReportDatabase::~ReportDatabase() {
    if (m_db)
        sqlite3_close_v2(m_db);
}

Rows ReportDatabase::select(const QString& sql, const QVariantList& params, int columns) const {
    sqlite3_stmt* raw = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK)
        engineFailure(m_path, m_db);
    struct Finalizer {
        sqlite3_stmt* s;
        ~Finalizer() { sqlite3_finalize(s); }
    } finalizer{raw};
    if (!raw || !sqlite3_stmt_readonly(raw) || sqlite3_column_count(raw) < columns ||
        sqlite3_bind_parameter_count(raw) != params.size())
        databaseError(m_path, QStringLiteral("perintah laporan tidak sah"));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc;
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(raw, i + 1, v.toLongLong());
        } else {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text64(raw, i + 1, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            engineFailure(m_path, m_db);
    }
    Rows rows;
    rows.columns = columns;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        ++rows.records;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(raw, c)) {
            case SQLITE_INTEGER:
                rows.values.emplace_back(qlonglong(sqlite3_column_int64(raw, c)));
                break;
            case SQLITE_FLOAT:
                rows.values.emplace_back(sqlite3_column_double(raw, c));
                break;
            case SQLITE_NULL:
                rows.values.emplace_back();
                break;
            default:
                rows.values.emplace_back(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, c)),
                                      sqlite3_column_bytes(raw, c)));
                break;
            }
        }
    }
    if (rc != SQLITE_DONE)
        engineFailure(m_path, m_db);
    return rows;
}

ReportQuery buildQuery(const Report& report, const QString& formula, const SchemaInfo& schema) {
    QStringList tables{report.from};
    for (const auto& j : report.joins)
        tables << j.table;

    ReportQuery q;
    QStringList select;
    for (const FieldRef& f : report.fields)
        select << column(f);
    if (select.isEmpty())
        select << QStringLiteral("1");
    q.sql = QString::fromLatin1(report.distinct ? "select distinct " : "select ") +
            select.join(QStringLiteral(", ")) + QStringLiteral(" from ") + quotedName(report.from);
    for (const auto& j : report.joins) {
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
    const Predicate where = formulaPredicate(formula, [&](const QString& table, const QString& name,
                                                          int position) {
        const auto t = schema.table(table);
        const auto c = t ? schema.column(*t, name) : std::nullopt;
        const QString shown = QStringLiteral("{%1.%2}").arg(table, name);
        if (!c)
            throw FormulaError(formula, position,
                               QStringLiteral("field tidak dikenal: %1").arg(shown));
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
    QStringList order;
    for (const auto& g : report.groups)
        order << column(report.fields[size_t(g.field)]);
    for (const auto& s : report.sort)
        order << column(report.fields[size_t(s.field)]) +
                     (s.descending ? QStringLiteral(" desc") : QString());
    // Records that sort alike keep the order in which they were stored.
    if (!report.distinct) {
        order << quotedName(report.from) + QStringLiteral(".rowid");
        for (const auto& j : report.joins)
            order << quotedName(j.table) + QStringLiteral(".rowid");
    }
    if (!order.isEmpty())
        q.sql += QStringLiteral(" order by ") + order.join(QStringLiteral(", "));
    return q;
}

void mergeRecords(Rows& rows, const Report& report) {
    if (report.merged.isEmpty() || rows.count() == 0)
        return;
    std::vector<bool> listed(report.fields.size());
    for (size_t f = 0; f < report.fields.size(); ++f)
        listed[f] = report.merged.contains(report.fields[f].table, Qt::CaseInsensitive);
    const int columns = rows.columns;
    Rows merged;
    merged.columns = columns;
    QHash<QString, int> firstOf; // the record's other fields -> its merged record
    std::vector<std::vector<QStringList>> lists; // per merged record and field
    for (int r = 0; r < rows.count(); ++r) {
        QString key;
        for (int c = 0; c < columns; ++c)
            if (!listed[size_t(c)]) {
                const QVariant& v = rows.at(r, c);
                key += v.isNull() ? QStringLiteral("\x01") : v.toString();
                key += QChar(0x1f);
            }
        auto it = firstOf.constFind(key);
        int target;
        if (it == firstOf.constEnd()) {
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
            merged.values[size_t(r) * size_t(columns) + size_t(c)] =
                values.join(QStringLiteral(" / "));
        }
    rows = std::move(merged);
}

} // namespace tovarin::printing
