#include "PgEngine.h"

#include "Dialect.h"
#include "History.h"
#include "Holds.h"
#include "SchemaSteps.h"
#include "Waiting.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <libpq-fe.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

extern char** environ;

namespace tovarin::data::engine {

namespace {

// Type oids of the server (pg_type), for reading values.
constexpr Oid boolOid = 16, byteaOid = 17, int8Oid = 20, int2Oid = 21, int4Oid = 23, oidOid = 26,
              float4Oid = 700, float8Oid = 701, numericOid = 1700;

const QString hiddenKey = QStringLiteral("tv_key");

// An insert run this often goes on as COPY (PgSession::copyRow); a class's
// fifty rows stay in the pipeline.
constexpr int copyAfterRuns = 200;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

DbError::Cause causeOf(PGconn* conn, const PGresult* result) {
    if (PQstatus(conn) != CONNECTION_OK)
        return DbError::Cause::ConnectionLost;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state)
        return DbError::Cause::Other;
    const QLatin1String code(state);
    if (code == QLatin1String("55P03")) // lock_not_available: the lock wait ran out
        return DbError::Cause::Busy;
    if (code == QLatin1String("40001") || code == QLatin1String("40P01"))
        return DbError::Cause::Serialization;
    if (code == QLatin1String("42501")) // insufficient_privilege
        return DbError::Cause::Denied;
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
        code == QLatin1String("57P02") || code == QLatin1String("57P03"))
        return DbError::Cause::ConnectionLost;
    return DbError::Cause::Other;
}

QString messageOf(PGconn* conn, const PGresult* result) {
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("hubungan ke server terputus");
    return message;
}

// A numeric value as the program reads it: whole numbers as whole numbers
// (68, not 68.000000000), others as a fraction.
QVariant numberOf(const char* text) {
    QByteArray s(text);
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
        else
            return s.toDouble();
    }
    bool ok = false;
    const qlonglong whole = s.toLongLong(&ok);
    return ok ? QVariant(whole) : QVariant(s.toDouble());
}

// The COPY that stores the same row as an insert of one row whose values are
// all bound, in the order of its columns ("insert into t (a, b) values ($1,
// $2)"), or empty for any other statement.
QByteArray copyFormOf(const QString& sql, int parameters, QString* table) {
    static const QRegularExpression form(
        QStringLiteral(
            R"(^\s*insert\s+into\s+(\w+)\s*\(([\w\s,]+)\)\s*values\s*\(([$\d\s,]+)\)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(sql);
    if (!m.hasMatch() || parameters == 0)
        return {};
    const QStringList columns = m.captured(2).split(QLatin1Char(','));
    const QStringList values = m.captured(3).split(QLatin1Char(','));
    if (columns.size() != parameters || values.size() != parameters)
        return {};
    for (int i = 0; i < parameters; ++i)
        if (values[i].trimmed() != QLatin1Char('$') + QString::number(i + 1) ||
            columns[i].trimmed().isEmpty())
            return {};
    *table = m.captured(1);
    return ("copy " + m.captured(1) + QLatin1String(" (") + m.captured(2) +
            QLatin1String(") from stdin"))
        .toUtf8();
}

// Appends one value to a row of COPY's text format.
void appendCopyValue(QByteArray& line, const char* value, int length) {
    if (!value) {
        line += "\\N";
        return;
    }
    for (int i = 0; i < length; ++i) {
        const char c = value[i];
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

// A value of the server's text form as the program reads it.
QVariant convertedValue(Oid type, const char* text, int length) {
    switch (type) {
    case int2Oid:
    case int4Oid:
    case int8Oid:
    case oidOid:
        return QVariant(qlonglong(QByteArray(text, length).toLongLong()));
    case boolOid:
        return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
    case float4Oid:
    case float8Oid:
        return QVariant(QByteArray(text, length).toDouble());
    case numericOid:
        return numberOf(text);
    case byteaOid: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        const QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return result;
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

class PgSession;

class PgStatement final : public Statement {
public:
    PgStatement(PgSession& session, QString shown, QString sql, int parameters)
        : m_session(session), m_shown(std::move(shown)), m_sql(std::move(sql)),
          m_parameters(parameters) {
        const QString first = m_sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
        m_writes = first == QLatin1String("insert") || first == QLatin1String("update") ||
                   first == QLatin1String("delete");
        m_copy = copyFormOf(m_sql, m_parameters, &m_copyTable);
    }
    ~PgStatement() override;

    int parameterCount() const override { return m_parameters; }
    void bind(const Params& params) override;
    bool step() override;
    void reset() override {
        m_result.reset();
        m_row = -1;
        m_lastText.clear();
    }
    int columnCount() const override { return int(m_columns.size()); }
    // The name as the file gives it (dialect::ColumnNames), not folded to
    // lower case.
    QString columnName(int column) const override {
        const QString name = QString::fromUtf8(PQfname(m_result.get(), m_columns[size_t(column)]));
        if (!m_names)
            m_names.emplace(m_shown);
        return m_names->fileName(name, m_names->isAlias(name) ? QString() : columnTable(column));
    }
    QString columnTable(int column) const override;
    QVariant value(int column) const override;
    int rowCountHint() const override { return m_result ? PQntuples(m_result.get()) : -1; }

private:
    void run();

    PgSession& m_session;
    QString m_shown;
    QString m_sql;
    int m_parameters;
    bool m_writes = false; // an insert, update or delete: it returns no rows
    // For "insert into t (a, b) values ($1, $2)": "copy t (a, b) from stdin".
    QByteArray m_copy;
    QString m_copyTable;
    QByteArray m_name; // prepared on the server once the statement runs a second time
    int m_runs = 0;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_null;
    std::vector<Oid> m_types;
    std::vector<int> m_formats;
    bool m_bound = false;
    Result m_result;
    std::vector<int> m_columns; // the result's columns shown, without the hidden key
    int m_row = -1;
    // Per column, the row whose value was read last and the value: a value
    // repeated down the rows (a student's name beside each grade) is
    // converted once.
    struct LastText {
        int row = -1;
        QVariant value;
    };
    mutable std::vector<LastText> m_lastText;
    mutable std::optional<dialect::ColumnNames> m_names;
};

// What a session holding marks asks of the server: to probe its link, so
// that a PC gone silent is known dead in about 5 + 3 * 2 seconds (ignored on
// a local socket), and, while a statement of it runs or waits for a lock, to
// look every second whether its program is still there.
constexpr const char* probeLinkOften =
    "set tcp_keepalives_idle = 5; set tcp_keepalives_interval = 2; set tcp_keepalives_count = 3; "
    "set client_connection_check_interval = 1000";

class PgSession final : public Session {
public:
    PgSession(Access access, QString location)
        : m_access(access), m_location(std::move(location)) {}
    ~PgSession() override {
        // The server lets go of the prepared statements with the connection.
        m_letGo = true;
        forgetStatements();
        if (m_conn)
            PQfinish(m_conn);
    }

    // Whether the session can serve another connection: it is healthy and
    // idle, with no transaction open. Its statements are let go of here; the
    // server's are deallocated when it is taken again (resume()).
    bool idleForReuse() {
        if (broken() || m_begun || m_pipeline || m_copying ||
            PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF ||
            PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            return false;
        m_letGo = true;
        forgetStatements();
        m_letGo = false;
        return true;
    }

    // Takes an idle session again: everything a connection sets is put as a
    // new one would have it, the server's settings with the operator, the
    // operation and the name as they stand now. One exchange with the
    // server, which also shows whether it is still there; false when not.
    bool resume() {
        m_changes = 0;
        m_keyed.reset();
        m_tableNames.clear();
        m_sentOperator.reset();
        m_sentOperation.reset();
        const QString who = history::currentOperator();
        const QString what = history::currentOperation();
        const QString application = applicationName();
        try {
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

    // Set while the statements are let go of without a word to the server.
    bool lettingGo() const { return m_letGo; }

    QString engineName() const override { return QStringLiteral("PostgreSQL"); }
    QString location() const override { return m_location; }

    std::unique_ptr<Statement> compile(const QString& statement) override {
        int parameters = 0;
        QString sql = dialect::translateForServer(statement, &parameters);
        return std::make_unique<PgStatement>(*this, statement, std::move(sql), parameters);
    }
    int changes() const override {
        const_cast<PgSession*>(this)->flush();
        return m_changes;
    }
    void runScript(const QString& sql) override {
        flush();
        Result r = exec(sql.toUtf8().constData());
        check(r.get(), sql.left(200));
    }

    // Serializable, as the file's "begin immediate" is for writers: two
    // clerks numbering a student from the same highest NIM cannot both commit;
    // the second is told to try again (a serialisation failure).
    void begin() override {
        command("begin isolation level serializable");
        m_begun = true;
    }
    void commit() override {
        // A commit that fails ends the transaction too (the server's is
        // rolled back, a lost link's with it), and the settings made in it.
        m_begun = false;
        try {
            command("commit");
        } catch (const DbError&) {
            m_sentOperator.reset();
            m_sentOperation.reset();
            throw;
        }
    }
    void rollback() override {
        // A broken link has taken the transaction with it: the server rolls
        // back what the session had not committed.
        m_begun = false;
        try {
            flush();
        } catch (const DbError&) {
            // What failed is rolled back with the rest.
        }
        // Settings made in the transaction go with it.
        m_sentOperator.reset();
        m_sentOperation.reset();
        if (!broken() && serverInTransaction())
            command("rollback");
    }
    bool inTransaction() const override { return m_begun || serverInTransaction(); }

    // The server ended the session (stopped, restarted, the session
    // terminated) or the line broke. A session that waits for nothing looks
    // at its socket without waiting: a server that ended it has said so and
    // closed it, which this reads (its word, then the end: two reads).
    bool broken() override {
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

    qlonglong lastInsertKey(const QString& table) override {
        auto stmt = compile(QStringLiteral("select currval(pg_get_serial_sequence(?, 'tv_key'))"));
        stmt->bind({table.toLower()});
        return stmt->step() ? stmt->value(0).toLongLong() : 0;
    }
    QString rowKey() const override { return hiddenKey; }
    bool hasRowKey(const QString& table) override {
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
        if (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('[')))
            name = name.mid(1, name.size() - 2);
        return m_keyed->contains(name.toLower());
    }

    QStringList tableNames() override {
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
    std::vector<ColumnInfo> columns(const QString& table) override {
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

    // A mark is a shared advisory lock of the session. Holding one, the
    // session asks the server to probe its link often, so that a PC switched
    // off or cut from the network loses its marks within seconds too.
    void holdMark(qlonglong mark) override {
        if (m_marks.contains(mark))
            return;
        runScript(QStringLiteral("%1; select pg_try_advisory_lock_shared(%2)")
                      .arg(QString::fromLatin1(probeLinkOften))
                      .arg(mark));
        m_marks.insert(mark);
    }
    void releaseMark(qlonglong mark) override {
        if (m_marks.remove(mark))
            runScript(QStringLiteral("select pg_advisory_unlock_shared(%1)").arg(mark));
    }
    bool markHeldElsewhere(qlonglong mark) override {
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

    void open(const ServerSetting& setting, int lockTimeoutMs) {
        std::vector<QByteArray> keys, values;
        const QString user = m_access == Access::ReportsOnly ? setting.reportUser
                             : m_access == Access::Owner     ? setting.ownerUser
                                                             : QString();
        for (const auto& [k, v] : setting.connectKeywords(user)) {
            keys.push_back(k.toUtf8());
            values.push_back(v.toUtf8());
        }
        m_sideKeys = keys;
        m_sideValues = values;
        QString options = QStringLiteral("-c lock_timeout=%1").arg(lockTimeoutMs);
        if (m_access == Access::ReportsOnly)
            options += QStringLiteral(" -c default_transaction_read_only=on");
        keys.push_back("options");
        values.push_back(options.toUtf8());
        keys.push_back("application_name");
        values.push_back(applicationName().toUtf8());
        keys.push_back("client_encoding");
        values.push_back("UTF8");
        std::vector<const char*> k, v;
        for (size_t i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        m_conn = PQconnectdbParams(k.data(), v.data(), 0);
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
            throw DbError(DbError::Kind::Open, m_location,
                          m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()
                                 : QStringLiteral("out of memory"),
                          DbError::Cause::ConnectionLost);
        m_sentApplication = applicationName();
    }

    PGconn* conn() const { return m_conn; }

    // What PQexec does, with the wait for the answer told (await()).
    Result exec(const char* sql) { return answer(PQsendQuery(m_conn, sql)); }

    // The answer to what was just sent (`sent` is the sending call's
    // result): the last result, or the first failure, as PQexec gives it.
    Result answer(int sent) {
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
            if (s == PGRES_COPY_IN || s == PGRES_COPY_OUT || s == PGRES_COPY_BOTH ||
                PQstatus(m_conn) == CONNECTION_BAD)
                break;
        }
        return last;
    }

    // Waits until the server's next answer has arrived, looking every
    // waiting::stepMs(): a statement waiting for another program's lock
    // (or on a long piece of work) is told as it goes on.
    void await(waiting::Wait& wait) {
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

    // Runs a statement without values; throws DbError.
    void command(const char* sql) {
        flush();
        Result r = exec(sql);
        check(r.get(), QString::fromLatin1(sql));
    }

    // Throws DbError for a failed result.
    void check(const PGresult* r, const QString& shown) {
        const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY) {
            const char* status = PQcmdStatus(const_cast<PGresult*>(r));
            if (qstrncmp(status, "INSERT", 6) == 0 || qstrncmp(status, "UPDATE", 6) == 0 ||
                qstrncmp(status, "DELETE", 6) == 0)
                m_changes = atoi(PQcmdTuples(const_cast<PGresult*>(r)));
            return;
        }
        DbError error(DbError::Kind::Statement, shown, messageOf(m_conn, r), causeOf(m_conn, r));
        // The server undoes the whole transaction a failure meets.
        if (PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            error.setNothingStored();
        throw error;
    }

    // The operator and the operation the history triggers record, and the
    // name the connection shows, as they stand when a statement runs.
    void sendSession() {
        if (m_access == Access::ReportsOnly)
            return;
        const QString who = history::currentOperator();
        const QString what = history::currentOperation();
        if (m_sentOperator == who && m_sentOperation == what)
            return;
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

    // `text` as a quoted literal of the server's (by libpq).
    QByteArray literal(const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        char* quoted = PQescapeLiteral(m_conn, utf8.constData(), size_t(utf8.size()));
        if (!quoted)
            throw DbError(DbError::Kind::Statement, QStringLiteral("set"),
                          QString::fromUtf8(PQerrorMessage(m_conn)));
        const QByteArray out(quoted);
        PQfreemem(quoted);
        return out;
    }

    QString tableOf(Oid oid) {
        if (oid == InvalidOid)
            return {};
        const auto found = m_tableNames.constFind(oid);
        if (found != m_tableNames.constEnd())
            return *found;
        flush();
        const QByteArray id = QByteArray::number(oid);
        const char* p[] = {id.constData()};
        Result r = answer(PQsendQueryParams(m_conn, "select relname from pg_class where oid = $1",
                                            1, nullptr, p, nullptr, nullptr, 0));
        const QString name = r && PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get())
                                 ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0))
                                 : QString();
        m_tableNames.insert(oid, name);
        return name;
    }

    QByteArray nextName() { return "tv_s" + QByteArray::number(++m_named); }

    // Inside a transaction, the inserts, updates and deletes of a prepared
    // statement run again and again (a rebuild's 240,000 pairs) are sent
    // without waiting for each answer (libpq's pipeline mode); everything
    // else on the session first collects the answers, and the first failure
    // is thrown then, at the latest by the commit, so nothing half-done is
    // stored. Returns false when the statement must run the ordinary way.
    bool queue(const QByteArray& name, int count, const char* const* values, const int* lengths,
               const int* formats, const QString& shown) {
        if (!inTransaction() && !m_pipeline)
            return false;
        endCopy();
        if (!m_pipeline) {
            if (PQenterPipelineMode(m_conn) != 1)
                return false;
            m_pipeline = true;
        }
        if (PQsendQueryPrepared(m_conn, name.constData(), count, values, lengths, formats, 0) !=
            1) {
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

    // A long run of one insert (a rebuild's pairs) goes on as COPY: the same
    // rows, checked and triggered as the inserts would be, without a
    // statement per row on the server. As in the pipeline, a failure is
    // thrown when the copy ends: when anything else runs on the session, at
    // the latest by the commit. Returns false when the insert must run the
    // ordinary way.
    bool copyRow(const QByteArray& copy, int count, const char* const* values, const int* lengths,
                 const int* formats, const QString& shown) {
        if (!inTransaction())
            return false;
        for (int i = 0; i < count; ++i)
            if (formats[i] != 0)
                return false;
        if (m_copying && m_copySql != copy)
            endCopy();
        if (!m_copying) {
            flush();
            Result r(PQexec(m_conn, copy.constData()));
            if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN) {
                check(r.get(), shown);
                return false;
            }
            m_copying = true;
            m_copySql = copy;
            m_copyShown = shown;
            m_copyBuffer.clear();
        }
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                m_copyBuffer += '\t';
            appendCopyValue(m_copyBuffer, values[i], lengths[i]);
        }
        m_copyBuffer += '\n';
        if (m_copyBuffer.size() >= 65536)
            sendCopyBuffer();
        return true;
    }

    void sendCopyBuffer() {
        if (!m_copyBuffer.isEmpty() &&
            PQputCopyData(m_conn, m_copyBuffer.constData(), int(m_copyBuffer.size())) != 1) {
            m_copyBuffer.clear();
            m_copyFailed = true;
        }
        m_copyBuffer.clear();
    }

    void endCopy() {
        if (!m_copying)
            return;
        m_copying = false;
        sendCopyBuffer();
        PQputCopyEnd(m_conn, m_copyFailed ? "the client could not send the rows" : nullptr);
        m_copyFailed = false;
        std::optional<DbError> first;
        while (PGresult* r = PQgetResult(m_conn)) {
            Result result(r);
            const ExecStatusType s = PQresultStatus(r);
            if (s == PGRES_COPY_IN) {
                // The end was not taken: the connection is gone.
                PQputCopyEnd(m_conn, "ended");
                if (PQstatus(m_conn) != CONNECTION_OK)
                    break;
                continue;
            }
            if (s != PGRES_COMMAND_OK && !first)
                first.emplace(DbError::Kind::Statement, m_copyShown, messageOf(m_conn, r),
                              causeOf(m_conn, r));
        }
        // What an insert of one row tells.
        m_changes = 1;
        if (PQstatus(m_conn) != CONNECTION_OK && !first)
            first.emplace(DbError::Kind::Statement, m_copyShown, messageOf(m_conn, nullptr),
                          DbError::Cause::ConnectionLost);
        if (first)
            throw *first;
    }

    void flush() {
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

private:
    // What a statement that has waited a while waits for, asked on a
    // connection of its own (this one is busy): the programs that hold the
    // locks it waits for ("SITI di TU-PC3", by the names programs give their
    // connections), another program, or the server's own work when nothing
    // holds it up.
    QString waitedFor() {
        std::vector<const char*> k, v;
        for (size_t i = 0; i < m_sideKeys.size(); ++i) {
            k.push_back(m_sideKeys[i].constData());
            v.push_back(m_sideValues[i].constData());
        }
        k.push_back("connect_timeout");
        v.push_back("2");
        k.push_back("application_name");
        v.push_back("Tovarin");
        k.push_back(nullptr);
        v.push_back(nullptr);
        struct Side {
            PGconn* conn;
            ~Side() { PQfinish(conn); }
        } side{PQconnectdbParams(k.data(), v.data(), 0)};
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
                holder = at < 0 ? QStringLiteral("program lain di %1").arg(who)
                                : QStringLiteral("%1 di %2").arg(who.left(at), who.mid(at + 1));
            }
            if (!holders.contains(holder))
                holders << holder;
        }
        return waiting::holderText(holders);
    }

    static QString applicationName() {
        const QString who = history::currentOperator();
        QString name = QStringLiteral("Tovarin ") +
                       (who.isEmpty() ? QString() : who + QLatin1Char('@')) + holds::computerName();
        return name.left(63);
    }

    bool serverInTransaction() const {
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    Access m_access;
    QString m_location;
    PGconn* m_conn = nullptr;
    bool m_begun = false; // from begin() to commit() or rollback()
    int m_changes = 0;
    int m_named = 0;
    bool m_pipeline = false;
    bool m_copying = false;
    bool m_copyFailed = false;
    bool m_letGo = false;
    QByteArray m_copySql, m_copyBuffer;
    QString m_copyShown;
    std::vector<QString> m_queued;
    QSet<qlonglong> m_marks;
    std::optional<QString> m_sentOperator, m_sentOperation;
    QString m_sentApplication;
    std::vector<QByteArray> m_sideKeys, m_sideValues; // how waitedFor() connects
    std::optional<QSet<QString>> m_keyed;
    QHash<Oid, QString> m_tableNames;
};

PgStatement::~PgStatement() {
    if (!m_name.isEmpty() && !m_session.lettingGo() &&
        PQpipelineStatus(m_session.conn()) == PQ_PIPELINE_OFF &&
        PQtransactionStatus(m_session.conn()) == PQTRANS_IDLE)
        PQclear(PQexec(m_session.conn(), ("deallocate " + m_name).constData()));
}

void PgStatement::bind(const Params& params) {
    reset();
    if (params.size() != m_parameters)
        throw DbError(DbError::Kind::Usage, m_shown,
                      QStringLiteral("%1 values given for %2 parameters")
                          .arg(params.size())
                          .arg(m_parameters));
    m_values.assign(size_t(m_parameters), QByteArray());
    m_null.assign(size_t(m_parameters), false);
    m_types.assign(size_t(m_parameters), 0);
    m_formats.assign(size_t(m_parameters), 0);
    for (int i = 0; i < m_parameters; ++i) {
        const QVariant& v = params[i];
        switch (boundKind(v)) {
        case BoundKind::Null:
            m_null[size_t(i)] = true;
            break;
        case BoundKind::Boolean:
            m_values[size_t(i)] = v.toBool() ? "1" : "0";
            break;
        case BoundKind::Integer:
            m_values[size_t(i)] = QByteArray::number(v.toLongLong());
            break;
        case BoundKind::Real:
            // The shortest text that reads back as the same number: a total
            // of 85.2 is stored as 85.2 in a numeric column, not as the
            // 85.200000000000003 of its seventeen digits.
            m_values[size_t(i)] =
                QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        case BoundKind::Bytes:
            m_values[size_t(i)] = v.toByteArray();
            m_types[size_t(i)] = byteaOid;
            m_formats[size_t(i)] = 1;
            break;
        case BoundKind::Text:
            m_values[size_t(i)] = v.toString().toUtf8();
            break;
        }
    }
    m_bound = true;
}

void PgStatement::run() {
    ++m_runs;
    m_session.sendSession();
    std::vector<const char*> values(static_cast<size_t>(m_parameters));
    std::vector<int> lengths(static_cast<size_t>(m_parameters));
    for (size_t i = 0; i < size_t(m_parameters); ++i) {
        values[i] = m_null[i] ? nullptr : m_values[i].constData();
        lengths[i] = int(m_values[i].size());
    }
    PGconn* conn = m_session.conn();
    // Sent on without waiting for the answer: the statement returns no rows.
    const bool sent =
        (!m_copy.isEmpty() && m_runs >= copyAfterRuns && m_session.hasRowKey(m_copyTable) &&
         m_session.copyRow(m_copy, m_parameters, values.data(), lengths.data(), m_formats.data(),
                           m_shown)) ||
        (m_writes && !m_name.isEmpty() &&
         m_session.queue(m_name, m_parameters, values.data(), lengths.data(), m_formats.data(),
                         m_shown));
    if (sent) {
        m_result.reset(PQmakeEmptyPGresult(conn, PGRES_COMMAND_OK));
        m_lastText.clear();
        m_columns.clear();
        m_row = -1;
        return;
    }
    m_session.flush();
    const QByteArray sql = m_sql.toUtf8();
    Result r;
    if (m_runs >= 2 && m_name.isEmpty()) {
        // A statement run again is worth preparing on the server.
        const QByteArray name = m_session.nextName();
        Result prepared = m_session.answer(
            PQsendPrepare(conn, name.constData(), sql.constData(), m_parameters, m_types.data()));
        m_session.check(prepared.get(), m_shown);
        m_name = name;
    }
    if (m_name.isEmpty())
        r = m_session.answer(PQsendQueryParams(conn, sql.constData(), m_parameters, m_types.data(),
                                               values.data(), lengths.data(), m_formats.data(), 0));
    else
        r = m_session.answer(PQsendQueryPrepared(conn, m_name.constData(), m_parameters,
                                                 values.data(), lengths.data(), m_formats.data(),
                                                 0));
    m_session.check(r.get(), m_shown);
    m_result = std::move(r);
    m_lastText.clear();
    m_columns.clear();
    for (int c = 0; c < PQnfields(m_result.get()); ++c)
        if (hiddenKey != QLatin1String(PQfname(m_result.get(), c)))
            m_columns.push_back(c);
    m_row = -1;
}

bool PgStatement::step() {
    if (!m_result) {
        if (!m_bound) {
            if (m_parameters != 0)
                throw DbError(DbError::Kind::Usage, m_shown,
                              QStringLiteral("0 values given for %1 parameters").arg(m_parameters));
            m_values.clear();
            m_null.clear();
            m_types.clear();
            m_formats.clear();
            m_bound = true;
        }
        run();
    }
    if (m_row < PQntuples(m_result.get()))
        ++m_row;
    return m_row < PQntuples(m_result.get());
}

QString PgStatement::columnTable(int column) const {
    return m_session.tableOf(PQftable(m_result.get(), m_columns[size_t(column)]));
}

QVariant PgStatement::value(int column) const {
    const int c = m_columns[size_t(column)];
    PGresult* result = m_result.get();
    if (m_row < 0 || m_row >= PQntuples(result) || PQgetisnull(result, m_row, c))
        return QVariant();
    const char* text = PQgetvalue(result, m_row, c);
    const int length = PQgetlength(result, m_row, c);
    if (m_lastText.size() != m_columns.size())
        m_lastText.assign(m_columns.size(), {});
    LastText& last = m_lastText[size_t(column)];
    if (last.row >= 0 && last.row < PQntuples(result) && !PQgetisnull(result, last.row, c) &&
        PQgetlength(result, last.row, c) == length &&
        std::memcmp(PQgetvalue(result, last.row, c), text, size_t(length)) == 0) {
        last.row = m_row;
        return last.value;
    }
    last.row = m_row;
    last.value = convertedValue(PQftype(result, c), text, length);
    return last.value;
}

// The sessions of closed connections, kept a while for the next connection
// of the same kind: a new server connection costs milliseconds, and the first
// text compare in it as many again (the server loads its collation once per
// connection), while the screens open and close their connections all the
// time. At most perKey idle sessions of one kind and total of all kinds are
// kept, each for idleSeconds at most, so that the server's connections stay
// few. A session is handed to one connection at a time, on whatever thread.
class IdleSessions {
public:
    static constexpr size_t perKey = 2;
    static constexpr size_t total = 6;
    static constexpr auto idleSeconds = std::chrono::seconds(60);

    static IdleSessions& instance() {
        static IdleSessions sessions;
        return sessions;
    }
    // Once the process's sessions are closed at its end, a connection closed
    // later closes its own.
    static bool gone() { return s_gone; }

    ~IdleSessions() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            s_gone = true;
        }
        m_wake.notify_all();
        if (m_sweeper.joinable())
            m_sweeper.join();
        closeAll();
    }

    std::unique_ptr<PgSession> take(const QByteArray& key) {
        std::lock_guard lock(m_mutex);
        for (auto it = m_idle.rbegin(); it != m_idle.rend(); ++it)
            if (it->key == key) {
                std::unique_ptr<PgSession> session = std::move(it->session);
                m_idle.erase(std::next(it).base());
                return session;
            }
        return nullptr;
    }

    void put(const QByteArray& key, std::unique_ptr<PgSession> session) {
        std::vector<std::unique_ptr<PgSession>> closed; // closed once the lock is let go
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                closed.push_back(std::move(session));
            } else {
                m_idle.push_back({key, std::move(session), std::chrono::steady_clock::now()});
                size_t same = 0;
                for (const Idle& idle : m_idle)
                    same += idle.key == key ? 1 : 0;
                for (auto it = m_idle.begin(); it != m_idle.end() && same > perKey;)
                    if (it->key == key) {
                        closed.push_back(std::move(it->session));
                        it = m_idle.erase(it);
                        --same;
                    } else {
                        ++it;
                    }
                while (m_idle.size() > total) {
                    closed.push_back(std::move(m_idle.front().session));
                    m_idle.pop_front();
                }
                if (!m_sweeper.joinable())
                    m_sweeper = std::thread([this] { sweep(); });
            }
        }
        m_wake.notify_all();
    }

    void closeAll() {
        std::deque<Idle> closed;
        std::lock_guard lock(m_mutex);
        closed.swap(m_idle);
    }

private:
    struct Idle {
        QByteArray key;
        std::unique_ptr<PgSession> session;
        std::chrono::steady_clock::time_point since;
    };

    // Closes the sessions idle for idleSeconds.
    void sweep() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (m_idle.empty())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, m_idle.front().since + idleSeconds);
            std::vector<std::unique_ptr<PgSession>> closed;
            const auto now = std::chrono::steady_clock::now();
            while (!m_idle.empty() && m_idle.front().since + idleSeconds <= now) {
                closed.push_back(std::move(m_idle.front().session));
                m_idle.pop_front();
            }
            lock.unlock();
            closed.clear();
            lock.lock();
        }
    }

    static inline std::atomic<bool> s_gone{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Idle> m_idle; // the oldest first
    bool m_stop = false;
    std::thread m_sweeper;
};

// What makes two sessions alike: the server, database and role, the kind of
// access, the lock wait, and libpq's environment.
QByteArray sessionKey(const ServerSetting& setting, Access access, int lockTimeoutMs) {
    const QString user = access == Access::ReportsOnly ? setting.reportUser
                         : access == Access::Owner     ? setting.ownerUser
                                                       : QString();
    QByteArray key = QByteArray::number(int(access)) + ' ' + QByteArray::number(lockTimeoutMs);
    for (const auto& [k, v] : setting.connectKeywords(user))
        key += '\0' + k.toUtf8() + '=' + v.toUtf8();
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "PG", 2) == 0)
            key += '\0' + QByteArray(*e);
    return key;
}

// The session as a connection holds it: when the last holder lets go, an
// idle, healthy session is kept for the next connection, any other closed.
std::shared_ptr<Session> held(std::unique_ptr<PgSession> session, QByteArray key) {
    return std::shared_ptr<Session>(session.release(), [key](Session* s) {
        std::unique_ptr<PgSession> session(static_cast<PgSession*>(s));
        try {
            if (!IdleSessions::gone() && session->idleForReuse())
                IdleSessions::instance().put(key, std::move(session));
        } catch (const std::exception&) {
            // Closed with the session.
        }
    });
}

} // namespace

std::shared_ptr<Session> openPostgres(const ServerSetting& setting, Access access,
                                      int lockTimeoutMs) {
    QByteArray key = sessionKey(setting, access, lockTimeoutMs);
    // A database a newer program made is refused at every opening, whoever
    // logs in (it may have been upgraded since the session was idle).
    const auto current = [](PgSession& session) {
        SchemaChange change = sessionChange(session);
        refuseNewerSchema(change);
    };
    if (!IdleSessions::gone())
        while (std::unique_ptr<PgSession> idle = IdleSessions::instance().take(key))
            if (idle->resume()) {
                current(*idle);
                return held(std::move(idle), std::move(key));
            }
    // (a session the server has ended is closed and the next tried)
    auto session = std::make_unique<PgSession>(access, setting.describe());
    session->open(setting, lockTimeoutMs);
    current(*session);
    return held(std::move(session), std::move(key));
}

void closeIdleSessions() {
    if (!IdleSessions::gone())
        IdleSessions::instance().closeAll();
}

} // namespace tovarin::data::engine
