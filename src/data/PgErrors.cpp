/*
 * Turns libpq's results into the session's errors: causeOf sorts a failure by its SQLSTATE,
 * messageOf finds words for it, and check either notes the changed rows in m_changes or throws a
 * DbError made from both.
 */
#include "PgSession.h"

namespace tovarin::data::engine::pg {

// The link's state outranks the result's code: once the connection is gone, the cause is
// ConnectionLost whatever the server said before.
DbError::Cause causeOf(PGconn* conn, const PGresult* result) {
    if (PQstatus(conn) != CONNECTION_OK)
        return DbError::Cause::ConnectionLost;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state)
        return DbError::Cause::Other;
    const QLatin1String code(state);
    if (code == QLatin1String("55P03")) // lock_not_available: the lock wait ran out
        return DbError::Cause::Busy;
    // serialization_failure and deadlock_detected: in both the transaction may succeed when run
    // again from its start.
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
    // Without a result, or without a primary message in it, the connection's own error text is
    // used.
    QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("hubungan ke server terputus");
    return message;
}

void PgSession::check(const PGresult* r, const QString& shown) {
    const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY) {
        const char* status = PQcmdStatus(const_cast<PGresult*>(r));
        // Only these command tags set m_changes; after a "SET" or "SELECT 5" the count of the
        // earlier write stands.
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

} // namespace tovarin::data::engine::pg
