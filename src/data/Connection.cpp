#include "Connection.h"

#include "ConnectionString.h"
#include "Dialect.h"
#include "Handle.h"
#include "History.h"
#include "SqliteError.h"

#include <QFileInfo>

#include <atomic>

namespace tovarin::data {

namespace {
std::atomic<int> busyTimeoutMs{3000};

QString engineMessage(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}
} // namespace

namespace detail {

Handle::~Handle() {
    prepared.clear();
    if (db)
        sqlite3_close_v2(db);
}

void fail(Handle& handle, const QString& statement) {
    throw engineError(DbError::Kind::Statement, statement, handle.db);
}

Statement prepare(Handle& handle, const QString& sql, const QString& shownText,
                  const Params& params) {
    Statement stmt = compile(handle, sql, shownText);
    bind(handle, stmt.get(), shownText, params);
    return stmt;
}

Statement compile(Handle& handle, const QString& sql, const QString& shownText) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle.db, utf8.constData(), int(utf8.size()), &raw, nullptr) !=
        SQLITE_OK)
        fail(handle, shownText);
    Statement stmt(raw);
    if (!stmt)
        throw DbError(DbError::Kind::Statement, shownText, QStringLiteral("empty statement"));
    return stmt;
}

sqlite3_stmt* prepareCached(Handle& handle, const QString& sql, const QString& shownText,
                            const Params& params) {
    auto found = handle.prepared.find(sql);
    if (found == handle.prepared.end()) {
        constexpr size_t kept = 64;
        if (handle.prepared.size() >= kept)
            handle.prepared.clear();
        found = handle.prepared.emplace(sql, compile(handle, sql, shownText)).first;
    }
    sqlite3_stmt* raw = found->second.get();
    sqlite3_reset(raw);
    sqlite3_clear_bindings(raw);
    bind(handle, raw, shownText, params);
    return raw;
}

void bind(Handle& handle, sqlite3_stmt* raw, const QString& shownText, const Params& params) {
    const int expected = sqlite3_bind_parameter_count(raw);
    if (expected != params.size())
        throw DbError(
            DbError::Kind::Usage, shownText,
            QStringLiteral("%1 values given for %2 parameters").arg(params.size()).arg(expected));
    for (int i = 0; i < expected; ++i) {
        const QVariant& v = params[i];
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(raw, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(raw, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(raw, i + 1, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(raw, i + 1, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (v.isNull() && v.typeId() != QMetaType::QString) {
                rc = sqlite3_bind_null(raw, i + 1);
                break;
            }
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text64(raw, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(handle, shownText);
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                              sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        return QVariant();
    }
}

} // namespace detail

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::setBusyTimeoutMs(int ms) {
    busyTimeoutMs = ms;
}

void Connection::Open(const QString& connectionString, const QString&, const QString&) {
    Close();
    const ConnectionString cs = ConnectionString::parse(connectionString);
    const QString path = cs.resolvedPath();
    if (cs.dataSource.isEmpty())
        throw DbError(DbError::Kind::Open, connectionString,
                      QStringLiteral("tidak ada Data Source"));
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(DbError::Kind::Open, path, QStringLiteral("berkas tidak ditemukan"));
    if (!info.isFile())
        throw DbError(DbError::Kind::Open, path, QStringLiteral("bukan berkas"));

    auto handle = std::make_shared<detail::Handle>();
    handle->path = path;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg =
            handle->db ? engineMessage(handle->db) : QString::fromUtf8(sqlite3_errstr(rc));
        throw DbError(DbError::Kind::Open, path, msg, detail::causeOf(rc));
    }
    sqlite3_extended_result_codes(handle->db, 1);
    sqlite3_busy_timeout(handle->db, busyTimeoutMs);
    // Reading the schema proves the file is a database and that it is not
    // locked by another program.
    sqlite3_stmt* probe = nullptr;
    int probeRc =
        sqlite3_prepare_v2(handle->db, "select count(*) from sqlite_master", -1, &probe, nullptr);
    if (probeRc == SQLITE_OK)
        probeRc = sqlite3_step(probe);
    const DbError probeError = detail::engineError(DbError::Kind::Open, path, handle->db);
    sqlite3_finalize(probe);
    if (probeRc != SQLITE_ROW)
        throw probeError;
    dialect::registerFunctions(handle->db);
    // Every change of a stored grade is recorded, whatever statement makes it.
    history::install(handle->db, path);
    m_handle = std::move(handle);
}

void Connection::Execute(const QString& statement, const Params& params) {
    if (!m_handle)
        throw DbError(DbError::Kind::Statement, statement,
                      QStringLiteral("koneksi database belum dibuka"));
    sqlite3_stmt* stmt =
        detail::prepareCached(*m_handle, dialect::translate(statement), statement, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The message is read before the reset, which would report it again.
        const DbError error =
            detail::engineError(DbError::Kind::Statement, statement, m_handle->db);
        sqlite3_reset(stmt);
        throw error;
    }
    sqlite3_reset(stmt);
}

void Connection::Close() {
    m_handle.reset();
}

bool Connection::IsOpen() const {
    return m_handle != nullptr;
}

int Connection::Changes() const {
    return m_handle ? sqlite3_changes(m_handle->db) : 0;
}

QString Connection::DatabasePath() const {
    return m_handle ? m_handle->path : QString();
}

void Connection::BeginTrans() {
    Execute(QStringLiteral("begin immediate"));
}
void Connection::CommitTrans() {
    Execute(QStringLiteral("commit"));
}
void Connection::RollbackTrans() {
    if (InTransaction())
        Execute(QStringLiteral("rollback"));
}

bool Connection::InTransaction() const {
    return m_handle && sqlite3_get_autocommit(m_handle->db) == 0;
}

namespace {
void run(detail::Handle& handle, const char* sql) {
    if (sqlite3_exec(handle.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        detail::fail(handle, QString::fromLatin1(sql));
}
} // namespace

Transaction::Transaction(Connection& connection) : m_handle(connection.handle()) {
    if (!m_handle)
        throw DbError(DbError::Kind::Statement, QStringLiteral("begin"),
                      QStringLiteral("koneksi database belum dibuka"));
    run(*m_handle, "begin immediate");
}

Transaction::~Transaction() {
    if (!m_done && sqlite3_get_autocommit(m_handle->db) == 0)
        sqlite3_exec(m_handle->db, "rollback", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    run(*m_handle, "commit");
    m_done = true;
}

} // namespace tovarin::data
