/*
 * Opens a SQLite file as a Session and runs statements on it. A statement's text is translated to
 * SQLite's dialect, compiled and wrapped in a SqliteStatement, which binds values, steps and hands
 * each column back as a QVariant. The session and its statements share one connection handle and
 * one LockWait, whose busy handler sleeps and reports progress while another program holds the
 * file, and refuses statements made from inside that report. SQLite's failures become DbError,
 * with the message read from the connection before another call can change it. A connection for
 * reports is opened read-only and held to reading by an authorizer as well.
 */
#include "SqliteEngine.h"

#include "Dialect.h"
#include "FileMarks.h"
#include "Handle.h"
#include "History.h"
#include "SchemaSteps.h"
#include "SqliteError.h"
#include "Waiting.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

namespace tovarin::data {

namespace {

QString engineMessage(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

using detail::causeOf;

} // namespace

namespace detail {

// sqlite3_close_v2 may be called while statements are still unfinalized: SQLite then keeps the
// connection until the last of them is finalized. A handle whose open failed may hold a connection
// too, and it is closed here as well.
Handle::~Handle() {
    if (db)
        sqlite3_close_v2(db);
}

// Takes message and code from the connection's last error, so it must be called straight after the
// failing call, before anything else runs on the handle.
void fail(Handle& handle, const QString& statement) {
    throw DbError(DbError::Kind::Statement, statement, engineMessage(handle.db),
                  causeOf(sqlite3_extended_errcode(handle.db)));
}

Statement prepare(Handle& handle, const QString& sql, const QString& shownText,
                  const Params& params) {
    Statement stmt = compile(handle, sql, shownText);
    bind(handle, stmt.get(), shownText, params);
    return stmt;
}

// `sql` is what SQLite compiles, `shownText` what an error quotes: the caller's own wording,
// before translation. The tail is not asked for, so only the first statement of the text is
// compiled.
Statement compile(Handle& handle, const QString& sql, const QString& shownText) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle.db, utf8.constData(), int(utf8.size()), &raw, nullptr) !=
        SQLITE_OK)
        fail(handle, shownText);
    Statement stmt(raw);
    // SQLite reports success but gives no statement for text that is blank or only a comment;
    // without this check the null would reach the bind and step calls.
    if (!stmt)
        throw DbError(DbError::Kind::Statement, shownText, QStringLiteral("empty statement"));
    return stmt;
}

void bind(Handle& handle, sqlite3_stmt* raw, const QString& shownText, const Params& params) {
    // The count must match exactly, because SQLite would read a parameter left unbound as NULL
    // without an error. One value for "a = ? and b = ?" gives "1 values given for 2 parameters".
    const int expected = sqlite3_bind_parameter_count(raw);
    if (expected != params.size())
        throw DbError(
            DbError::Kind::Usage, shownText,
            QStringLiteral("%1 values given for %2 parameters").arg(params.size()).arg(expected));
    for (int i = 0; i < expected; ++i) {
        const QVariant& v = params[i];
        int rc = SQLITE_OK;
        switch (engine::boundKind(v)) {
        case engine::BoundKind::Null:
            // SQLite numbers parameters from 1 and `params` from 0, hence i + 1 in each bind.
            rc = sqlite3_bind_null(raw, i + 1);
            break;
        case engine::BoundKind::Boolean:
        case engine::BoundKind::Integer:
            rc = sqlite3_bind_int64(raw, i + 1, v.toLongLong());
            break;
        case engine::BoundKind::Real:
            rc = sqlite3_bind_double(raw, i + 1, v.toDouble());
            break;
        case engine::BoundKind::Bytes: {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; `bytes`, like `text`
            // below, is gone at the end of its case, long before the statement is stepped.
            rc = sqlite3_bind_blob64(raw, i + 1, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        case engine::BoundKind::Text: {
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

// Goes by the type of the value in this row, not the column's declared type, as SQLite lets them
// differ from row to row. SQLite's pointers last only until the next step or reset, so text and
// blobs are copied out, by length, which keeps embedded zero bytes. NULL becomes an invalid
// QVariant.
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

namespace {

// SQLite calls this each time it meets a lock, with `count` starting at 0 for each new meeting.
// Returning 1 makes it try again, 0 makes the waiting call fail as busy. The limit is measured by
// the clock, not by adding up the sleeps, so time spent in the progress step counts too.
int waitForLock(void* context, int count) {
    auto& lock = *static_cast<LockWait*>(context);
    if (count == 0)
        lock.meeting.start();
    const qint64 left = lock.limitMs - lock.meeting.elapsed();
    if (left <= 0)
        return 0;
    if (!lock.wait)
        lock.wait.emplace();
    // Short sleeps first: most locks go within a few milliseconds.
    static constexpr int first[] = {1, 2, 5, 10};
    // The first four sleeps are 1, 2, 5 and 10 ms, 18 ms together, then stepMs() each. The last is
    // cut to the time left: with a limit of 12 ms, at most 4 ms remain for the fourth sleep, and
    // the next call gives up.
    const int step = count < 4 ? first[count] : waiting::stepMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(step, left)));
    // While the flag is up, the connection is in the middle of an SQLite call; code run by the
    // step that comes back to it is turned away by refuseReentry().
    lock.telling = true;
    lock.wait->step({});
    lock.telling = false;
    return 1;
}

} // namespace

// SQLite forbids a busy handler to use the connection that called it. Session and statement call
// this before they compile, run or step, so such a call ends in a Busy error instead.
void LockWait::refuseReentry(const QString& statement) const {
    if (telling)
        throw DbError(DbError::Kind::Statement, statement,
                      QStringLiteral("koneksi ini sedang menunggu"), DbError::Cause::Busy);
}

// SQLite keeps the bare pointer to `lock`, which must therefore stay in place as long as the
// connection can meet a lock. A connection has one busy handler; setting this one replaces any
// earlier one.
void waitForLocks(sqlite3* db, LockWait& lock, int limitMs) {
    lock.limitMs = limitMs;
    sqlite3_busy_handler(db, waitForLock, &lock);
}

} // namespace detail

namespace engine {

namespace {

// Only reading is allowed: a select, its reads and its functions.
int authorizeReading(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

using detail::LockWait;
using detail::WaitEnds;

// Refers to the session's handle and lock without owning them, so it must not be used after its
// session is gone. The compiled statement itself is its own.
class SqliteStatement final : public Statement {
public:
    SqliteStatement(detail::Handle& handle, LockWait& lock, detail::Statement stmt, QString shown)
        : m_handle(handle), m_lock(lock), m_stmt(std::move(stmt)), m_shown(std::move(shown)) {}

    int parameterCount() const override { return sqlite3_bind_parameter_count(m_stmt.get()); }
    void bind(const Params& params) override {
        // SQLite refuses to bind to a statement that has been stepped and not reset. A reset keeps
        // the old values, so they are cleared separately.
        sqlite3_reset(m_stmt.get());
        sqlite3_clear_bindings(m_stmt.get());
        detail::bind(m_handle, m_stmt.get(), m_shown, params);
    }
    bool step() override {
        m_lock.refuseReentry(m_shown);
        const WaitEnds ends(m_lock);
        const int rc = sqlite3_step(m_stmt.get());
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // The message is read before the reset, which would report it again.
        const DbError error(DbError::Kind::Statement, m_shown, engineMessage(m_handle.db),
                            causeOf(sqlite3_extended_errcode(m_handle.db)));
        // The reset ends the failed run, so that the statement can be bound and stepped again.
        sqlite3_reset(m_stmt.get());
        throw error;
    }
    void reset() override { sqlite3_reset(m_stmt.get()); }
    int columnCount() const override { return sqlite3_column_count(m_stmt.get()); }
    QString columnName(int column) const override {
        return QString::fromUtf8(sqlite3_column_name(m_stmt.get(), column));
    }
    QString columnTable(int column) const override {
        // Null for a column that is an expression, such as count(*), which gives an empty name.
        // For an aliased table SQLite tells the real name, not the alias.
        const char* table = sqlite3_column_table_name(m_stmt.get(), column);
        return table ? QString::fromUtf8(table) : QString();
    }
    QVariant value(int column) const override { return detail::columnValue(m_stmt.get(), column); }

private:
    detail::Handle& m_handle;
    LockWait& m_lock;
    detail::Statement m_stmt;
    QString m_shown;
};

// One connection with its lock wait and marks. It is opened without SQLite's own mutex, so the
// session and its statements must not be used by two threads at once.
class SqliteSession final : public Session {
public:
    explicit SqliteSession(Access access) : m_access(access) {}

    QString engineName() const override { return QStringLiteral("SQLite"); }
    QString location() const override { return m_handle.path; }
    QString filePath() const override { return m_handle.path; }

    std::unique_ptr<Statement> compile(const QString& statement) override {
        m_lock.refuseReentry(statement);
        const WaitEnds ends(m_lock);
        detail::Statement stmt =
            detail::compile(m_handle, dialect::translate(statement), statement);
        // A second bar beside the authorizer: SQLite itself tells whether the compiled statement
        // would write to the database file.
        if (m_access == Access::ReportsOnly && !sqlite3_stmt_readonly(stmt.get()))
            throw DbError(DbError::Kind::Statement, statement,
                          QStringLiteral("hanya perintah baca yang diizinkan"));
        return std::make_unique<SqliteStatement>(m_handle, m_lock, std::move(stmt), statement);
    }
    int changes() const override { return sqlite3_changes(m_handle.db); }
    // Runs several statements in one go. Those before a failing one keep their effect unless the
    // caller has a transaction open and rolls it back. Errors quote the first 200 characters of
    // the script.
    void runScript(const QString& sql) override {
        m_lock.refuseReentry(sql.left(200));
        const WaitEnds ends(m_lock);
        char* error = nullptr;
        if (sqlite3_exec(m_handle.db, sql.toUtf8().constData(), nullptr, nullptr, &error) !=
            SQLITE_OK) {
            // The message is copied before sqlite3_free() releases SQLite's buffer.
            const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_handle.db));
            sqlite3_free(error);
            throw DbError(DbError::Kind::Statement, sql.left(200), message,
                          causeOf(sqlite3_extended_errcode(m_handle.db)));
        }
    }

    // "immediate" takes the write lock at once, so the wait for another writer happens here. A
    // plain begin would take it at the first write, where two transactions that have both read can
    // block each other and waiting does not help.
    void begin() override { run("begin immediate"); }
    void commit() override { run("commit"); }
    // SQLite ends a transaction by itself after some errors, such as a full disk; a "rollback"
    // then would fail and hide the first error, so it is sent only while one is open.
    void rollback() override {
        if (inTransaction())
            run("rollback");
    }
    bool inTransaction() const override { return sqlite3_get_autocommit(m_handle.db) == 0; }

    // The key of the connection's latest insert, whatever table is named: read it before inserting
    // anything else.
    qlonglong lastInsertKey(const QString&) override {
        return sqlite3_last_insert_rowid(m_handle.db);
    }
    QString rowKey() const override { return QStringLiteral("rowid"); }
    bool readHoldsOffWriters() const override { return true; }
    bool hasRowKey(const QString&) override { return true; }

    QStringList tableNames() override {
        const SchemaReading reading(*this);
        QStringList names;
        // The backslash makes the underscore after "tv" literal, as it otherwise stands for any
        // one character: "tv_x" is left out, "tvset" is listed. `stmt` is declared after
        // `reading`, so it is finished before the authorizer returns.
        auto stmt =
            compile(QStringLiteral("select name from sqlite_master where type = 'table' "
                                   "and name not like 'sqlite_%' and name not like 'tv\\_%' escape "
                                   "'\\' order by name"));
        while (stmt->step())
            names << stmt->value(0).toString();
        return names;
    }
    std::vector<ColumnInfo> columns(const QString& table) override {
        const SchemaReading reading(*this);
        std::vector<ColumnInfo> result;
        auto stmt = compile(QStringLiteral("select name, type from pragma_table_info(?)"));
        stmt->bind({table});
        while (stmt->step()) {
            // The flag is false for a declared type containing TEXT, CHAR or CLOB, in either case,
            // the names SQLite itself treats as text: "varchar(20)" gives false, "INTEGER" or no
            // type at all gives true. An unknown table has no rows here and gives an empty list.
            const QString type = stmt->value(1).toString().toUpper();
            result.push_back(
                {stmt->value(0).toString(), !type.contains(QStringLiteral("TEXT")) &&
                                                !type.contains(QStringLiteral("CHAR")) &&
                                                !type.contains(QStringLiteral("CLOB"))});
        }
        return result;
    }

    void holdMark(qlonglong mark) override { marks().hold(mark); }
    void releaseMark(qlonglong mark) override { marks().release(mark); }
    bool markHeldElsewhere(qlonglong mark) override { return marks().heldElsewhere(mark); }

    void open(const QString& path, int busyTimeoutMs) {
        const WaitEnds ends(m_lock);
        m_handle.path = path;
        // Without SQLITE_OPEN_CREATE a missing file is an error rather than a new empty database.
        const int flags =
            m_access == Access::ReportsOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_handle.db,
                                       flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite mostly gives a connection even when opening fails, and its message says more
            // than the bare code; without one only the code's text is left.
            const QString msg =
                m_handle.db ? engineMessage(m_handle.db) : QString::fromUtf8(sqlite3_errstr(rc));
            throw DbError(DbError::Kind::Open, path, msg, causeOf(rc));
        }
        sqlite3_extended_result_codes(m_handle.db, 1);
        // Set before the probe, the first real read of the file, so that a lock met there is
        // waited for as well.
        detail::waitForLocks(m_handle.db, m_lock, busyTimeoutMs);
        // Reading the schema proves the file is a database and that it is not
        // locked by another program.
        sqlite3_stmt* probe = nullptr;
        int probeRc = sqlite3_prepare_v2(m_handle.db, "select count(*) from sqlite_master", -1,
                                         &probe, nullptr);
        if (probeRc == SQLITE_OK)
            probeRc = sqlite3_step(probe);
        // Message and code are taken before the finalize, which works on the connection's error
        // state. After a failed prepare `probe` is null, which sqlite3_finalize ignores. A count
        // gives one row even in an empty database, so SQLITE_ROW is the only success.
        const QString probeMessage = engineMessage(m_handle.db);
        const int probeCode = sqlite3_extended_errcode(m_handle.db);
        sqlite3_finalize(probe);
        if (probeRc != SQLITE_ROW)
            throw DbError(DbError::Kind::Open, path, probeMessage, causeOf(probeCode));
        dialect::registerFunctions(m_handle.db);
        // A newer program's file is refused; an older one is brought up to
        // date (when it can be written) before its history is recorded.
        upgradeOpenFile(m_handle.db, path);
        if (m_access == Access::ReportsOnly) {
            // Set last, so that the steps above run without it. Such a connection returns before
            // the history is installed.
            sqlite3_set_authorizer(m_handle.db, authorizeReading, nullptr);
            return;
        }
        // Every change of a stored grade is recorded, whatever statement makes it.
        history::install(m_handle.db, path);
    }

    // The body runs before the members are destroyed, so the handle is still open here.
    ~SqliteSession() override { forgetStatements(); }

private:
    // The session's own look-ups of the schema (a pragma) run past the
    // authorizer of a report's connection.
    struct SchemaReading {
        // Must live as long as the look-up is stepped, not just compiled, since SQLite may compile
        // a statement again during a step and ask the authorizer then.
        explicit SchemaReading(SqliteSession& s) : session(s) {
            sqlite3_set_authorizer(session.m_handle.db, nullptr, nullptr);
        }
        ~SchemaReading() {
            if (session.m_access == Access::ReportsOnly)
                sqlite3_set_authorizer(session.m_handle.db, authorizeReading, nullptr);
        }
        SqliteSession& session;
    };

    void run(const char* sql) {
        m_lock.refuseReentry(QString::fromLatin1(sql));
        const WaitEnds ends(m_lock);
        if (sqlite3_exec(m_handle.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            detail::fail(m_handle, QString::fromLatin1(sql));
    }

    FileMarks& marks() {
        if (!m_marks)
            m_marks = std::make_unique<FileMarks>(m_handle.path);
        return *m_marks;
    }

    Access m_access;
    LockWait m_lock; // outlives the handle, whose busy handler points to it
    detail::Handle m_handle;
    std::unique_ptr<FileMarks> m_marks; // made at the first mark
};

} // namespace

// The two checks give a missing file and a folder messages of their own. When open() throws, the
// half-opened session is destroyed on the way out and its handle closed.
std::shared_ptr<Session> openSqlite(const QString& path, Access access, int busyTimeoutMs) {
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(DbError::Kind::Open, path, QStringLiteral("berkas tidak ditemukan"));
    if (!info.isFile())
        throw DbError(DbError::Kind::Open, path, QStringLiteral("bukan berkas"));
    auto session = std::make_shared<SqliteSession>(access);
    session->open(path, busyTimeoutMs);
    return session;
}

} // namespace engine

} // namespace tovarin::data
