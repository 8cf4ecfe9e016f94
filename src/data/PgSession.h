#pragma once

// What the parts of the PostgreSQL engine (PgEngine.h) share: the session on
// one server connection and its statements. PgSession.cpp holds the session
// (connecting, transactions, the pipeline), PgStatement.cpp the statements and
// the values they bind and read, PgCopy.cpp the inserts sent on as COPY,
// PgErrors.cpp what a server error means to the program, and PgEngine.cpp the
// sessions kept for the next connection.

#include "DbError.h"
#include "Dialect.h"
#include "Engine.h"
#include "PgKeywords.h"
#include "ServerSetting.h"
#include "Waiting.h"

#include <QHash>
#include <QSet>

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <vector>

namespace tovarin::data::engine::pg {

// The column every table of the office has for the row's key, shown to no one.
inline const QString hiddenKey = QStringLiteral("tv_key");

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// What went wrong, as DbError tells it: a lost connection, a lock wait that
// ran out, a serialisation failure, or another error.
DbError::Cause causeOf(PGconn* conn, const PGresult* result);
// The server's message for a failed result, or the connection's.
QString messageOf(PGconn* conn, const PGresult* result);

// The COPY that stores the same row as an insert of one row whose values are
// all bound, in the order of its columns ("insert into t (a, b) values ($1,
// $2)"), or empty for any other statement.
QByteArray copyFormOf(const QString& sql, int parameters, QString* table);

// The role a session of `access` logs in as: the setting's report user or
// owner, or, empty, the setting's own user.
QString userFor(const ServerSetting& setting, Access access);

class PgSession;

class PgStatement final : public Statement {
public:
    PgStatement(PgSession& session, QString shown, QString sql, int parameters);
    ~PgStatement() override;

    int parameterCount() const override { return m_parameters; }
    void readInBatches() override { m_batched = !m_writes; }
    void bind(const Params& params) override;
    bool step() override;
    void reset() override;
    int columnCount() const override { return int(m_columns.size()); }
    // The name as the file gives it (dialect::ColumnNames), not folded to
    // lower case.
    QString columnName(int column) const override;
    QString columnTable(int column) const override;
    QVariant value(int column) const override;
    int rowCountHint() const override {
        return m_result && !m_batched ? PQntuples(m_result.get()) : -1;
    }

    // A read in batches whose cursor is still open fetches the rest of its
    // rows now, and its cursor is closed: something else is to run on the
    // session that would end the cursor's transaction. A failure is thrown
    // by the read's step() once it reaches the rows it could not fetch.
    void fetchRest();

private:
    void run();
    void declare(const std::vector<const char*>& values, const std::vector<int>& lengths);
    void fetchBatch();
    bool nextBatch();
    void closeCursor();
    void adopt(Result result);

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
    bool m_batched = false;          // readInBatches()
    QByteArray m_cursor;             // while the read's cursor is open
    Result m_rest;                   // the rows fetched by fetchRest(), after m_result's
    std::optional<DbError> m_failed; // the batch that could not be fetched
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

class PgSession final : public Session {
public:
    PgSession(Access access, QString location);
    ~PgSession() override;

    // Whether the session can serve another connection: it is healthy and
    // idle, with no transaction open. Its statements are let go of here; the
    // server's are deallocated when it is taken again (resume()).
    bool idleForReuse();

    // Takes an idle session again: everything a connection sets is put as a
    // new one would have it, the server's settings with the operator, the
    // operation and the name as they stand now. One exchange with the
    // server, which also shows whether it is still there; false when not.
    bool resume();

    // Set while the statements are let go of without a word to the server.
    bool lettingGo() const { return m_letGo; }

    QString engineName() const override { return QStringLiteral("PostgreSQL"); }
    QString location() const override { return m_location; }

    std::unique_ptr<Statement> compile(const QString& statement) override;
    int changes() const override;
    void runScript(const QString& sql) override;

    // Serializable, as the file's "begin immediate" is for writers: two
    // clerks numbering a student from the same highest NIM cannot both commit;
    // the second is told to try again (a serialisation failure).
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override {
        return m_begun || (!m_readsOwn && serverInTransaction());
    }

    // The server ended the session (stopped, restarted, the session
    // terminated) or the line broke. A session that waits for nothing looks
    // at its socket without waiting: a server that ended it has said so and
    // closed it, which this reads (its word, then the end: two reads).
    bool broken() override;

    qlonglong lastInsertKey(const QString& table) override;
    QString rowKey() const override { return hiddenKey; }
    bool readHoldsOffWriters() const override { return false; }
    bool hasRowKey(const QString& table) override;

    QStringList tableNames() override;
    std::vector<ColumnInfo> columns(const QString& table) override;

    // A mark is a shared advisory lock of the session. Holding one, the
    // session asks the server to probe its link often, so that a PC switched
    // off or cut from the network loses its marks within seconds too.
    void holdMark(qlonglong mark) override;
    void releaseMark(qlonglong mark) override;
    bool markHeldElsewhere(qlonglong mark) override;

    void open(const ServerSetting& setting, int lockTimeoutMs);

    PGconn* conn() const { return m_conn; }

    // What PQexec does, with the wait for the answer told (await()).
    Result exec(const char* sql) { return answer(PQsendQuery(m_conn, sql)); }

    // The answer to what was just sent (`sent` is the sending call's
    // result): the last result, or the first failure, as PQexec gives it.
    Result answer(int sent);

    // Waits until the server's next answer has arrived, looking every
    // waiting::stepMs(): a statement waiting for another program's lock
    // (or on a long piece of work) is told as it goes on.
    void await(waiting::Wait& wait);

    // Runs a statement without values; throws DbError.
    void command(const char* sql);

    // Throws DbError for a failed result.
    void check(const PGresult* r, const QString& shown);

    // The operator and the operation the history triggers record, and the
    // name the connection shows, as they stand when a statement runs.
    void sendSession();

    // `text` as a quoted literal of the server's (by libpq).
    QByteArray literal(const QString& text);

    QString tableOf(Oid oid);

    QByteArray nextName() { return "tv_s" + QByteArray::number(++m_named); }

    // Inside a transaction, the inserts, updates and deletes of a prepared
    // statement run again and again (a rebuild's 240,000 pairs) are sent
    // without waiting for each answer (libpq's pipeline mode); everything
    // else on the session first collects the answers, and the first failure
    // is thrown then, at the latest by the commit, so nothing half-done is
    // stored. Returns false when the statement must run the ordinary way.
    bool queue(const QByteArray& name, int count, const char* const* values, const int* lengths,
               const int* formats, const QString& shown);

    // A long run of one insert (a rebuild's pairs) goes on as COPY: the same
    // rows, checked and triggered as the inserts would be, without a
    // statement per row on the server. As in the pipeline, a failure is
    // thrown when the copy ends: when anything else runs on the session, at
    // the latest by the commit. Returns false when the insert must run the
    // ordinary way.
    bool copyRow(const QByteArray& copy, int count, const char* const* values, const int* lengths,
                 const int* formats, const QString& shown);
    void sendCopyBuffer();
    void endCopy();

    void flush();

    // Reads in batches (PgStatement::readInBatches) run as cursors of the
    // session's transaction. Outside one they open a transaction of the
    // reads' own, which nothing else joins: before any other statement runs
    // on the session, the open reads fetch the rest of their rows and that
    // transaction ends (leaveReads()), so a write outside a transaction is
    // stored at once, as ever, and a transaction begun is the program's own.
    // The program's commit or rollback ends its cursors too: its reads
    // fetch the rest first. Returns the new cursor's name.
    QByteArray openRead(PgStatement& read);
    // The read's cursor is closed (or gone with its transaction); the
    // reads' own transaction ends with its last.
    void closeRead(PgStatement& read, const QByteArray& cursor);
    void leaveReads();

private:
    // Every open read fetches the rest of its rows: the transaction ends.
    void settleReads();

    // What a statement that has waited a while waits for, asked on a
    // connection of its own (this one is busy): the programs that hold the
    // locks it waits for ("SITI di TU-PC3", by the names programs give their
    // connections), another program, or the server's own work when nothing
    // holds it up.
    QString waitedFor();

    static QString applicationName();

    bool serverInTransaction() const;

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
    std::vector<PgStatement*> m_reads; // reads whose cursor is open
    bool m_readsOwn = false;           // the transaction open is the reads' own
    int m_cursors = 0;
    QSet<qlonglong> m_marks;
    std::optional<QString> m_sentOperator, m_sentOperation;
    QString m_sentApplication;
    PgKeywords m_side; // how waitedFor() connects
    std::optional<QSet<QString>> m_keyed;
    QHash<Oid, QString> m_tableNames;
};

} // namespace tovarin::data::engine::pg
