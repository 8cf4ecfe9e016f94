#include "Connection.h"

#include "ConnectionString.h"
#include "PgEngine.h"
#include "ServerSetting.h"
#include "SqliteEngine.h"

#include <QFileInfo>

#include <atomic>

namespace tovarin::data {

namespace {
// One limit for the whole process, atomic so that threads can set and read it without a lock.
// open() reads it, so set it before opening.
std::atomic<int> busyTimeout{3000};

DbError notOpen(const QString& statement) {
    return DbError(DbError::Kind::Statement, statement,
                   QStringLiteral("koneksi database belum dibuka"));
}
} // namespace

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::setBusyTimeoutMs(int ms) {
    busyTimeout = ms;
}

int Connection::busyTimeoutMs() {
    return busyTimeout;
}

void Connection::Open(const QString& connectionString, const QString&, const QString&) {
    open(connectionString, engine::Access::ReadWrite);
}

void Connection::OpenForReports(const QString& connectionString) {
    open(connectionString, engine::Access::ReportsOnly);
}

void Connection::OpenAsOwner(const QString& connectionString) {
    open(connectionString, engine::Access::Owner);
}

void Connection::open(const QString& connectionString, engine::Access access) {
    Close();
    const ConnectionString cs = ConnectionString::parse(connectionString);
    if (cs.dataSource.isEmpty())
        throw DbError(DbError::Kind::Open, connectionString,
                      QStringLiteral("tidak ada Data Source"));
    m_connectionString = connectionString;
    m_access = access;
    connect();
}

void Connection::connect() const {
    const QString path = ConnectionString::parse(m_connectionString).resolvedPath();
    // A server setting beside the file makes the server the database.
    if (const auto server = ServerSetting::find(QFileInfo(path).absolutePath())) {
        m_handle = engine::openPostgres(*server, m_access, busyTimeout);
        return;
    }
    m_handle = engine::openSqlite(path, m_access, busyTimeout);
}

// A session whose link broke is let go of, unless a transaction was under
// way on it: that one is lost, and the statements of its operation must fail
// until its guard rolls it back, never run on a new link without it.
const std::shared_ptr<engine::Session>& Connection::live(const QString& statement) const {
    if (m_handle && !m_handle->inTransaction() && m_handle->broken())
        m_handle.reset();
    if (!m_handle) {
        if (m_connectionString.isEmpty())
            throw notOpen(statement);
        connect();
    }
    return m_handle;
}

std::shared_ptr<engine::Session> Connection::handle(const QString& statement) const {
    return live(statement);
}

engine::Session& Connection::session() const {
    return *live(QString());
}

void Connection::Execute(const QString& statement, const Params& params,
                         std::source_location where) {
    live(statement)->execute(statement, params, where);
}

void Connection::Close() {
    m_handle.reset();
    m_connectionString.clear();
}

bool Connection::IsOpen() const {
    return m_handle != nullptr;
}

int Connection::Changes() const {
    return m_handle ? m_handle->changes() : 0;
}

QString Connection::DatabasePath() const {
    return m_handle ? m_handle->filePath() : QString();
}

QString Connection::Location() const {
    return m_handle ? m_handle->location() : QString();
}

QString Connection::EngineName() const {
    return m_handle ? m_handle->engineName() : QString();
}

bool Connection::ReadHoldsOffWriters() const {
    return session().readHoldsOffWriters();
}

QString Connection::RowKey() const {
    return session().rowKey();
}

qlonglong Connection::LastInsertKey(const QString& table) {
    return session().lastInsertKey(table);
}

QStringList Connection::TableNames() const {
    return session().tableNames();
}

std::vector<engine::ColumnInfo> Connection::TableColumns(const QString& table) const {
    return session().columns(table);
}

void Connection::LockForWriting(const QString& table) {
    if (OnServer())
        Execute(QStringLiteral("lock table %1 in share row exclusive mode").arg(table));
}

void Connection::HoldMark(qlonglong mark) {
    session().holdMark(mark);
}

void Connection::ReleaseMark(qlonglong mark) {
    session().releaseMark(mark);
}

bool Connection::MarkHeldElsewhere(qlonglong mark) {
    return session().markHeldElsewhere(mark);
}

void Connection::BeginTrans() {
    live(QStringLiteral("begin"))->begin();
}
void Connection::CommitTrans() {
    if (!m_handle)
        throw notOpen(QStringLiteral("commit"));
    m_handle->commit();
}
void Connection::RollbackTrans() {
    if (InTransaction())
        m_handle->rollback();
}

bool Connection::InTransaction() const {
    return m_handle && m_handle->inTransaction();
}

Transaction::Transaction(Connection& connection) : m_handle(connection.handle()) {
    try {
        m_handle->begin();
    } catch (DbError& e) {
        e.setNothingStored();
        throw;
    }
}

Transaction::~Transaction() {
    if (m_done)
        return;
    // An exception leaving a destructor would end the program. The session is asked first because
    // commit() may already have rolled back.
    try {
        if (m_handle->inTransaction())
            m_handle->rollback();
    } catch (const std::exception&) {
        // A connection that is gone has nothing left to roll back.
    }
}

// A commit that fails (the file's readers held it past the wait, the disk
// filled) leaves the transaction open on the file: it is rolled back here, at
// once, so that nothing of it stays and its lock goes.
void Transaction::commit() {
    try {
        m_handle->commit();
    } catch (DbError& e) {
        e.setNothingStored();
        try {
            if (m_handle->inTransaction())
                m_handle->rollback();
        } catch (const std::exception&) {
            // The destructor tries again.
        }
        // Passes on the commit's error, not one from the rollback.
        throw;
    }
    m_done = true;
}

} // namespace tovarin::data
