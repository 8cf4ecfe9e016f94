/*
 * Runs one libpq connection on which plain commands, cursor reads, queued statements and COPY take
 * turns. Pipeline and copy mode shut out ordinary commands, so methods such as command and tableOf
 * first call flush, which ends a copy and collects the queued answers; an error of queued work
 * therefore comes out of whichever call flushes. Transaction commands also settle the reads that
 * hold a transaction of their own. While an answer is awaited, waitedFor can ask over a second
 * connection who holds the lock. A session starts with open, and goes from one holder to the next
 * through idleForReuse and resume.
 */
#include "PgSession.h"

#include "History.h"
#include "Holds.h"

#include <cerrno>
#include <poll.h>

namespace tovarin::data::engine::pg {

namespace {

// What a session holding marks asks of the server: to probe its link, so
// that a PC gone silent is known dead in about 5 + 3 * 2 seconds (ignored on
// a local socket), and, while a statement of it runs or waits for a lock, to
// look every second whether its program is still there.
constexpr const char* probeLinkOften =
    "set tcp_keepalives_idle = 5; set tcp_keepalives_interval = 2; set tcp_keepalives_count = 3; "
    "set client_connection_check_interval = 1000";

} // namespace

QString userFor(const ServerSetting& setting, Access access) {
    return access == Access::ReportsOnly ? setting.reportUser
           : access == Access::Owner     ? setting.ownerUser
                                         : QString();
}

PgSession::PgSession(Access access, QString location)
    : m_access(access), m_location(std::move(location)) {}

PgSession::~PgSession() {
    // The server lets go of the prepared statements with the connection.
    m_letGo = true;
    forgetStatements();
    if (m_conn)
        PQfinish(m_conn);
}

// Refuses a session with a transaction, pipeline or copy still open. m_letGo is set only while the
// statements are forgotten, so that closeRead sends nothing for them; it is cleared again because
// the session lives on. The server's side is cleaned later, by resume.
bool PgSession::idleForReuse() {
    if (broken() || m_begun || m_pipeline || m_copying ||
        PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return false;
    m_letGo = true;
    forgetStatements();
    m_letGo = false;
    return true;
}

// Makes an idle session like a new one. Cached table names and keys go first, since other programs
// may have changed the tables meanwhile. False means the session cannot be used: openPostgres then
// drops it and tries the next.
bool PgSession::resume() {
    m_changes = 0;
    m_keyed.reset();
    m_tableNames.clear();
    m_sentOperator.reset();
    m_sentOperation.reset();
    const QString who = history::currentOperator();
    const QString what = history::currentOperation();
    const QString application = applicationName();
    try {
        // "reset all" returns each setting to its value at connect time, so the lock wait given by
        // open stays, but the application name would be that of the operator who opened the
        // connection. It is therefore set again.
        QByteArray sql =
            "reset all; deallocate all; set application_name = " + literal(application);
        // The marks outlive the reset; so does their probing.
        if (!m_marks.isEmpty())
            sql += QByteArray("; ") + probeLinkOften;
        if (m_access != Access::ReportsOnly)
            sql += "; set tovarin.operator = " + literal(who) +
                   "; set tovarin.operasi = " + literal(what);
        Result r = exec(sql.constData());
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK ||
            PQstatus(m_conn) != CONNECTION_OK || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            return false;
    } catch (const DbError&) {
        return false;
    }
    m_sentApplication = application;
    if (m_access != Access::ReportsOnly) {
        m_sentOperator = who;
        m_sentOperation = what;
    }
    return true;
}

std::unique_ptr<Statement> PgSession::compile(const QString& statement) {
    int parameters = 0;
    QString sql = dialect::translateForServer(statement, &parameters);
    return std::make_unique<PgStatement>(*this, statement, std::move(sql), parameters);
}

// Rows queued or copied are counted only when their answers arrive, so flush runs first, and an
// earlier statement's error can be thrown from here.
int PgSession::changes() const {
    const_cast<PgSession*>(this)->flush();
    return m_changes;
}

void PgSession::runScript(const QString& sql) {
    // A script may end the transaction, and the cursors with it.
    settleReads();
    Result r = exec(sql.toUtf8().constData());
    check(r.get(), sql.left(200));
}

void PgSession::begin() {
    command("begin isolation level serializable");
    // Set only once the server has accepted the begin; a failed one leaves the session outside a
    // transaction.
    m_begun = true;
}

void PgSession::commit() {
    // A commit that fails ends the transaction too (the server's is
    // rolled back, a lost link's with it), and the settings made in it.
    m_begun = false;
    try {
        settleReads();
        command("commit");
    } catch (const DbError&) {
        // With both forgotten, the next sendSession sends operator and operation again.
        m_sentOperator.reset();
        m_sentOperation.reset();
        throw;
    }
}

void PgSession::rollback() {
    // A broken link has taken the transaction with it: the server rolls
    // back what the session had not committed.
    m_begun = false;
    try {
        flush();
    } catch (const DbError&) {
        // What failed is rolled back with the rest.
    }
    settleReads();
    // Settings made in the transaction go with it.
    m_sentOperator.reset();
    m_sentOperation.reset();
    // The server may have no transaction left to end, and a broken link cannot carry the command.
    if (!broken() && serverInTransaction())
        command("rollback");
}

// Looks without waiting (poll's timeout is 0) whether the server has closed the link. The closing
// message and the end of the stream may arrive apart, hence up to four reads. With a pipeline, a
// copy or an answer under way nothing is read, and the link counts as whole while libpq says so.
bool PgSession::broken() {
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return true;
    if (m_pipeline || m_copying || PQisBusy(m_conn))
        return false;
    for (int read = 0; read < 4; ++read) {
        pollfd ready{PQsocket(m_conn), POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0 || PQconsumeInput(m_conn) != 1)
            break;
    }
    return PQstatus(m_conn) != CONNECTION_OK;
}

// currval belongs to this session, so keys drawn by other connections at the same time do not
// show.
qlonglong PgSession::lastInsertKey(const QString& table) {
    auto stmt = compile(QStringLiteral("select currval(pg_get_serial_sequence(?, 'tv_key'))"));
    stmt->bind({table.toLower()});
    return stmt->step() ? stmt->value(0).toLongLong() : 0;
}

// The first call reads the names of all tables with a tv_key column; later calls answer from that
// set until resume clears it.
bool PgSession::hasRowKey(const QString& table) {
    if (!m_keyed) {
        m_keyed.emplace();
        auto stmt = compile(QStringLiteral(
            "select c.relname from pg_attribute a join pg_class c on c.oid = a.attrelid "
            "where a.attname = 'tv_key' and c.relkind = 'r' and "
            "c.relnamespace = current_schema()::regnamespace"));
        stmt->bind({});
        while (stmt->step())
            m_keyed->insert(stmt->value(0).toString());
    }
    QString name = table;
    // Takes off the quoting: "[Barang]" is looked up as "barang".
    if (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('[')))
        name = name.mid(1, name.size() - 2);
    return m_keyed->contains(name.toLower());
}

QStringList PgSession::tableNames() {
    QStringList names;
    auto stmt = compile(
        // The program's own bookkeeping (tv_versi) is no table of the office's.
        QStringLiteral("select relname from pg_class where relkind = 'r' and relnamespace = "
                       "current_schema()::regnamespace and left(relname, 3) <> 'tv_' "
                       "order by relname"));
    stmt->bind({});
    while (stmt->step())
        names << stmt->value(0).toString();
    return names;
}

// System columns (attnum below 1), dropped columns, which stay in the catalogue, and tv_key are
// left out. The rest come in table order; an unknown table gives an empty list.
std::vector<ColumnInfo> PgSession::columns(const QString& table) {
    std::vector<ColumnInfo> result;
    // The catalogue itself: information_schema takes milliseconds, and
    // every grid asks when it opens.
    auto stmt = compile(QStringLiteral(
        "select a.attname, a.atttypid in (20, 21, 23, 700, 701, 1700) from pg_attribute a "
        "join pg_class c on c.oid = a.attrelid where c.relname = lower(?) and "
        "c.relnamespace = current_schema()::regnamespace and a.attnum > 0 and not "
        "a.attisdropped and a.attname <> 'tv_key' order by a.attnum"));
    stmt->bind({table});
    while (stmt->step())
        result.push_back({stmt->value(0).toString(), stmt->value(1).toBool()});
    return result;
}

// The lock belongs to the session, not to a transaction: it outlasts commit and rollback and ends
// with the connection. The server counts repeated locks, so a mark already held is not locked
// again; otherwise releaseMark's single unlock would leave one behind.
void PgSession::holdMark(qlonglong mark) {
    if (m_marks.contains(mark))
        return;
    runScript(QStringLiteral("%1; select pg_try_advisory_lock_shared(%2)")
                  .arg(QString::fromLatin1(probeLinkOften))
                  .arg(mark));
    m_marks.insert(mark);
}

void PgSession::releaseMark(qlonglong mark) {
    if (m_marks.remove(mark))
        runScript(QStringLiteral("select pg_advisory_unlock_shared(%1)").arg(mark));
}

// Mark 4294967303 (2^32 + 7) is looked for as classid 1 and objid 7. objsubid 1 tells a lock on
// one 64-bit number from a lock on two 32-bit ones, and this session's own lock is left out by its
// pid.
bool PgSession::markHeldElsewhere(qlonglong mark) {
    // A lock on a number of 64 bits shows its halves in two columns.
    const QString sql =
        QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and granted "
                       "and pid <> pg_backend_pid() and database = (select oid from "
                       "pg_database where datname = current_database()) and objsubid = 1 "
                       "and classid = %1 and objid = %2")
            .arg(quint64(mark) >> 32)
            .arg(quint64(mark) & 0xffffffffU);
    PgStatement stmt(*this, sql, sql, 0);
    stmt.bind({});
    return stmt.step() && stmt.value(0).toLongLong() > 0;
}

void PgSession::open(const ServerSetting& setting, int lockTimeoutMs) {
    PgKeywords keywords(setting.connectKeywords(userFor(setting, m_access)));
    // Copied before the options are added, so that waitedFor's side connection gets the same
    // server and user but not this session's lock wait or name.
    m_side = keywords;
    QString options = QStringLiteral("-c lock_timeout=%1").arg(lockTimeoutMs);
    if (m_access == Access::ReportsOnly)
        options += QStringLiteral(" -c default_transaction_read_only=on");
    // Given at the start of the connection, these become the session's defaults, to which the
    // "reset all" in resume returns.
    keywords.add("options", options.toUtf8());
    keywords.add("application_name", applicationName().toUtf8());
    keywords.add("client_encoding", "UTF8");
    m_conn = keywords.connect();
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        throw DbError(DbError::Kind::Open, m_location,
                      m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()
                             : QStringLiteral("out of memory"),
                      DbError::Cause::ConnectionLost);
    m_sentApplication = applicationName();
}

// `sent` is what a PQsend... call returned; anything but 1 gives a null result, which check treats
// as a failure. Of several answers the last is returned, unless one was a fatal error.
Result PgSession::answer(int sent) {
    if (sent != 1)
        return Result();
    waiting::Wait wait;
    Result last;
    for (;;) {
        await(wait);
        Result r(PQgetResult(m_conn));
        if (!r)
            break;
        const ExecStatusType s = PQresultStatus(r.get());
        // The server runs nothing after a failure: it stands.
        if (!last || PQresultStatus(last.get()) != PGRES_FATAL_ERROR)
            last = std::move(r);
        // In a copy state PQgetResult would give the same result again and again, so the loop must
        // stop here.
        if (s == PGRES_COPY_IN || s == PGRES_COPY_OUT || s == PGRES_COPY_BOTH ||
            PQstatus(m_conn) == CONNECTION_BAD)
            break;
    }
    return last;
}

// Waits in steps of waiting::stepMs() until PQgetResult can answer without blocking, so that a
// long wait can be told of between steps. An interrupted poll (EINTR) just goes round again.
void PgSession::await(waiting::Wait& wait) {
    while (PQisBusy(m_conn) && PQstatus(m_conn) == CONNECTION_OK) {
        pollfd ready{PQsocket(m_conn), POLLIN, 0};
        const int n = poll(&ready, 1, waiting::stepMs());
        if (n < 0 && errno != EINTR)
            return; // PQgetResult reports what broke
        if (n > 0 && PQconsumeInput(m_conn) != 1)
            return;
        wait.step([this] { return waitedFor(); });
    }
}

void PgSession::command(const char* sql) {
    // Without this a "begin" would fall inside the transaction opened for the reads, and a later
    // "commit" would end both.
    leaveReads();
    flush();
    Result r = exec(sql);
    check(r.get(), QString::fromLatin1(sql));
}

void PgSession::sendSession() {
    if (m_access == Access::ReportsOnly)
        return;
    const QString who = history::currentOperator();
    const QString what = history::currentOperation();
    if (m_sentOperator == who && m_sentOperation == what)
        return;
    leaveReads();
    flush();
    const QString application = applicationName();
    // Plain "set" commands, not a select: inside a transaction a select
    // would take its snapshot, before a lock that the next statement may
    // wait for, and a serializable transaction would then fail once the
    // lock is granted. The values are quoted by libpq.
    const QByteArray sql = "set tovarin.operator = " + literal(who) +
                           "; set tovarin.operasi = " + literal(what) +
                           "; set application_name = " + literal(application);
    Result r = exec(sql.constData());
    check(r.get(), QStringLiteral("set"));
    m_sentOperator = who;
    m_sentOperation = what;
}

// Returns the text with its quotes: Jum'at becomes 'Jum''at'. libpq allocates the quoted form, so
// it is copied and then freed with PQfreemem.
QByteArray PgSession::literal(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    char* quoted = PQescapeLiteral(m_conn, utf8.constData(), size_t(utf8.size()));
    if (!quoted)
        throw DbError(DbError::Kind::Statement, QStringLiteral("set"),
                      QString::fromUtf8(PQerrorMessage(m_conn)));
    const QByteArray out(quoted);
    PQfreemem(quoted);
    return out;
}

// The result is kept even when it is empty, so an oid is asked for once until resume clears the
// names. InvalidOid is what libpq gives for a column that comes from no table, such as an
// expression.
QString PgSession::tableOf(Oid oid) {
    if (oid == InvalidOid)
        return {};
    const auto found = m_tableNames.constFind(oid);
    if (found != m_tableNames.constEnd())
        return *found;
    flush();
    const QByteArray id = QByteArray::number(oid);
    const char* p[] = {id.constData()};
    Result r = answer(PQsendQueryParams(m_conn, "select relname from pg_class where oid = $1", 1,
                                        nullptr, p, nullptr, nullptr, 0));
    const QString name = r && PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get())
                             ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0))
                             : QString();
    m_tableNames.insert(oid, name);
    return name;
}

// True means only that the statement was sent; its error comes from a later flush. False means
// nothing was sent and the caller has to run the statement itself.
bool PgSession::queue(const QByteArray& name, int count, const char* const* values,
                      const int* lengths, const int* formats, const QString& shown) {
    if (!inTransaction() && !m_pipeline)
        return false;
    endCopy();
    if (!m_pipeline) {
        if (PQenterPipelineMode(m_conn) != 1)
            return false;
        m_pipeline = true;
    }
    if (PQsendQueryPrepared(m_conn, name.constData(), count, values, lengths, formats, 0) != 1) {
        // Taken before flush, which overwrites the connection's message. If a statement queued
        // earlier failed, flush throws that error instead of this one.
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        flush();
        throw DbError(DbError::Kind::Statement, shown, message, causeOf(m_conn, nullptr));
    }
    m_queued.push_back(shown);
    // Answers are collected now and then, so that neither side's buffers fill.
    if (m_queued.size() >= 256)
        flush();
    return true;
}

// In a pipeline each statement's result is followed by a null, so `index` counts the finished
// statements. If the second of three fails, index is 1 and the error carries m_queued[1]; the
// third comes back as aborted and is passed over, and the sync result ends the loop. m_changes
// ends as the count of the last statement that succeeded.
void PgSession::flush() {
    endCopy();
    if (!m_pipeline)
        return;
    m_pipeline = false;
    PQpipelineSync(m_conn);
    std::optional<DbError> first;
    size_t index = 0;
    waiting::Wait wait;
    for (;;) {
        await(wait);
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            // Bounds the loop should the sync result never come.
            if (PQstatus(m_conn) != CONNECTION_OK || ++index > m_queued.size() + 1)
                break;
            continue;
        }
        const ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (s == PGRES_COMMAND_OK)
            m_changes = atoi(PQcmdTuples(r));
        else if (s != PGRES_PIPELINE_ABORTED && !first)
            first.emplace(DbError::Kind::Statement,
                          index < m_queued.size() ? m_queued[index] : QString(),
                          messageOf(m_conn, r), causeOf(m_conn, r));
        PQclear(r);
    }
    m_queued.clear();
    PQexitPipelineMode(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK && !first)
        first.emplace(DbError::Kind::Statement, QString(), messageOf(m_conn, nullptr),
                      DbError::Cause::ConnectionLost);
    if (first) {
        if (PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            first->setNothingStored();
        throw *first;
    }
}

// A cursor lives only inside a transaction, so a read outside one begins its own, marked by
// m_readsOwn. `read` is held by pointer until closeRead takes it out.
QByteArray PgSession::openRead(PgStatement& read) {
    if (!m_begun && !m_readsOwn && !serverInTransaction()) {
        Result r = exec("begin");
        check(r.get(), QStringLiteral("begin"));
        m_readsOwn = true;
    }
    m_reads.push_back(&read);
    return "tv_c" + QByteArray::number(++m_cursors);
}

void PgSession::closeRead(PgStatement& read, const QByteArray& cursor) {
    // The bookkeeping comes before the early return below, so m_reads keeps no pointer to a
    // finished read even when nothing can be sent.
    std::erase(m_reads, &read);
    const bool last = m_reads.empty();
    const bool own = std::exchange(m_readsOwn, m_readsOwn && !last);
    // A cursor of a transaction with queued answers ends with it.
    if (m_letGo || broken() || m_pipeline || m_copying)
        return;
    // Nothing to tell of a read-only cursor's end: a link that broke is
    // found by the next statement.
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    // Ending the reads' own transaction ends its last cursor too. In the caller's transaction only
    // the cursor is closed, and not after an error, when the server would refuse the command.
    if (own && last)
        exec(status == PQTRANS_INERROR ? "rollback" : "commit");
    else if (status == PQTRANS_INTRANS && !cursor.isEmpty())
        exec(("close " + cursor).constData());
}

// Reads inside the caller's own transaction are left open.
void PgSession::leaveReads() {
    if (m_readsOwn)
        settleReads();
}

void PgSession::settleReads() {
    // A failure queued in the transaction is the caller's, not a read's.
    flush();
    // Ends only because fetchRest takes the read out of m_reads, as closeRead does; a read that
    // stayed in the list would loop here for good.
    while (!m_reads.empty())
        m_reads.back()->fetchRest();
}

// Needs a second connection, since the first is busy with the waiting statement. Its two-second
// connect limit keeps the caller from hanging here, and any failure falls back to the general
// text.
QString PgSession::waitedFor() {
    PgKeywords keywords = m_side;
    keywords.add("connect_timeout", "2");
    keywords.add("application_name", "Tovarin");
    struct Side {
        PGconn* conn;
        ~Side() { PQfinish(conn); }
    } side{keywords.connect()};
    if (!side.conn || PQstatus(side.conn) != CONNECTION_OK)
        return waiting::generalText();
    const QByteArray pid = QByteArray::number(PQbackendPID(m_conn));
    const char* p[] = {pid.constData()};
    Result r(PQexecParams(side.conn,
                          "select coalesce(a.application_name, '') from pg_stat_activity a "
                          "where a.pid = any(pg_blocking_pids($1)) order by a.backend_start",
                          1, nullptr, p, nullptr, nullptr, 0));
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        return waiting::generalText();
    // No session blocks ours, so the server is simply still working.
    if (PQntuples(r.get()) == 0)
        return QStringLiteral("Menunggu server database menyelesaikan pekerjaan ini ...");
    QStringList holders;
    const QString ours = QStringLiteral("Tovarin ");
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        const QString name = QString::fromUtf8(PQgetvalue(r.get(), row, 0));
        QString holder = QStringLiteral("program lain");
        if (name.startsWith(ours) && name.size() > ours.size()) {
            // "Tovarin SITI@TU-PC3", or "Tovarin TU-PC3" before the login
            const QString who = name.mid(ours.size());
            const qsizetype at = who.indexOf(QLatin1Char('@'));
            // "SITI@TU-PC3" gives "SITI di TU-PC3", and "TU-PC3" gives "program lain di TU-PC3".
            holder = at < 0 ? QStringLiteral("program lain di %1").arg(who)
                            : QStringLiteral("%1 di %2").arg(who.left(at), who.mid(at + 1));
        }
        if (!holders.contains(holder))
            holders << holder;
    }
    return waiting::holderText(holders);
}

// waitedFor on other PCs takes this form apart again ("Tovarin ", operator, '@', PC), so the two
// must change together.
QString PgSession::applicationName() {
    const QString who = history::currentOperator();
    QString name = QStringLiteral("Tovarin ") +
                   (who.isEmpty() ? QString() : who + QLatin1Char('@')) + holds::computerName();
    return name.left(63);
}

// A failed transaction (INERROR) counts too: it stays open on the server until it is rolled back.
bool PgSession::serverInTransaction() const {
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

} // namespace tovarin::data::engine::pg
