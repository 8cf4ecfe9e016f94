/*
 * Sends runs of one-row inserts as a single COPY from the client. copyFormOf finds the copy
 * command that matches an insert, copyRow starts that copy or adds a row to the one under way, and
 * endCopy sends the rest of m_copyBuffer and reads the server's verdict. Rows only collect here,
 * so a bad row may be reported by a later call: whichever one reaches endCopy, flush included.
 */
#include "PgSession.h"

#include <QRegularExpression>

namespace tovarin::data::engine::pg {

// "insert into t (a, b) values ($1, $2)" with 2 parameters gives "copy t (a, b) from stdin".
// "values ($2, $1)" gives an empty result, since COPY matches fields to columns by position alone.
// `table` is written only on success.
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

namespace {

// Appends one value to a row of COPY's text format.
void appendCopyValue(QByteArray& line, const char* value, int length) {
    if (!value) {
        line += "\\N";
        return;
    }
    // Tab ends a field and newline a row, so both must be escaped within a value. Doubling the
    // backslash also keeps a text of the two characters \N apart from the null mark.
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

} // namespace

bool PgSession::copyRow(const QByteArray& copy, int count, const char* const* values,
                        const int* lengths, const int* formats, const QString& shown) {
    if (!inTransaction())
        return false;
    for (int i = 0; i < count; ++i)
        if (formats[i] != 0)
            return false;
    if (m_copying && m_copySql != copy)
        endCopy();
    if (!m_copying) {
        // PQexec is refused in pipeline mode, so queued statements are answered first.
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

void PgSession::sendCopyBuffer() {
    if (!m_copyBuffer.isEmpty() &&
        PQputCopyData(m_conn, m_copyBuffer.constData(), int(m_copyBuffer.size())) != 1) {
        m_copyBuffer.clear();
        // Not thrown here: endCopy hands the failure to the server, which then refuses the whole
        // copy.
        m_copyFailed = true;
    }
    m_copyBuffer.clear();
}

void PgSession::endCopy() {
    if (!m_copying)
        return;
    m_copying = false;
    sendCopyBuffer();
    PQputCopyEnd(m_conn, m_copyFailed ? "the client could not send the rows" : nullptr);
    m_copyFailed = false;
    std::optional<DbError> first;
    // libpq takes no new command until PQgetResult has returned null, so the loop reads on after
    // an error and keeps the first.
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

} // namespace tovarin::data::engine::pg
