/*
 * Sends one SQL statement to the server and hands its rows out one at a time. bind() turns the
 * values into what libpq takes, the first step() sends them through run(), and later steps move
 * m_row over m_result until the rows end; reset() makes the next step() run it again. run() picks
 * the way: a cursor for a batched read, COPY or the pipeline for repeated writes, otherwise a
 * plain or prepared query. Open cursors belong to the session's transaction, so the session may
 * call fetchRest() between two steps, and the rows it gets wait in m_rest.
 */
#include "PgSession.h"

#include <QLocale>

#include <cstring>
#include <utility>

namespace tovarin::data::engine::pg {

namespace {

// Type oids of the server (pg_type), for reading values.
constexpr Oid boolOid = 16, byteaOid = 17, int8Oid = 20, int2Oid = 21, int4Oid = 23, oidOid = 26,
              float4Oid = 700, float8Oid = 701, numericOid = 1700;

// An insert run this often goes on as COPY (PgSession::copyRow); a class's
// fifty rows stay in the pipeline.
constexpr int copyAfterRuns = 200;

// A numeric value as the program reads it: whole numbers as whole numbers
// (68, not 68.000000000), others as a fraction.
QVariant numberOf(const char* text) {
    QByteArray s(text);
    // Only zeros after a decimal point may go: "68.000" becomes "68." and then 68, "85.20" becomes
    // 85.2, while "100" has no point and keeps its zeros.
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
    // A whole number too large for 64 bits fails toLongLong() and is given as a double, which
    // keeps only about 15 to 17 digits.
    return ok ? QVariant(whole) : QVariant(s.toDouble());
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
        // libpq allocates the decoded bytes, so they are copied into the QByteArray before
        // PQfreemem() releases them.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        const QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return result;
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

} // namespace

PgStatement::PgStatement(PgSession& session, QString shown, QString sql, int parameters)
    : m_session(session), m_shown(std::move(shown)), m_sql(std::move(sql)),
      m_parameters(parameters) {
    // The first word, up to a space, decides. A statement starting with "with" is not taken as a
    // write, so it is never queued and its answer is awaited.
    const QString first = m_sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    m_writes = first == QLatin1String("insert") || first == QLatin1String("update") ||
               first == QLatin1String("delete");
    m_copy = copyFormOf(m_sql, m_parameters, &m_copyTable);
}

PgStatement::~PgStatement() {
    // The cursor goes first, since closing it may end the reads' own transaction, and "deallocate"
    // is sent only when the connection is idle and outside the pipeline. Otherwise the prepared
    // name stays on the server for the time being.
    closeCursor();
    if (!m_name.isEmpty() && !m_session.lettingGo() &&
        PQpipelineStatus(m_session.conn()) == PQ_PIPELINE_OFF &&
        PQtransactionStatus(m_session.conn()) == PQTRANS_IDLE)
        PQclear(PQexec(m_session.conn(), ("deallocate " + m_name).constData()));
}

QString PgStatement::columnName(int column) const {
    const QString name = QString::fromUtf8(PQfname(m_result.get(), m_columns[size_t(column)]));
    // The statement's text is examined on the first call only and the outcome kept. An alias is
    // looked up without a table, which spares the session the question.
    if (!m_names)
        m_names.emplace(m_shown);
    return m_names->fileName(name, m_names->isAlias(name) ? QString() : columnTable(column));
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
    // Type 0 lets the server infer a parameter's type from where it stands, and format 0 means
    // text. Only bytes differ: they go as bytea in binary form, so zero bytes pass unharmed and
    // nothing needs escaping.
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

// Drops the cursor and the rows but keeps the bound values, the prepared name and the count of
// runs, so a step() after it runs the statement again with the same values.
void PgStatement::reset() {
    closeCursor();
    m_rest.reset();
    m_failed.reset();
    m_result.reset();
    m_row = -1;
    m_lastText.clear();
}

void PgStatement::run() {
    ++m_runs;
    if (!m_batched)
        m_session.leaveReads();
    m_session.sendSession();
    std::vector<const char*> values(static_cast<size_t>(m_parameters));
    std::vector<int> lengths(static_cast<size_t>(m_parameters));
    for (size_t i = 0; i < size_t(m_parameters); ++i) {
        // A null pointer is SQL null, while an empty text has a valid pointer and length 0 and so
        // stays an empty text. The pointers lead into m_values, which must not change until the
        // values are sent.
        values[i] = m_null[i] ? nullptr : m_values[i].constData();
        lengths[i] = int(m_values[i].size());
    }
    if (m_batched) {
        declare(values, lengths);
        return;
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
        // An empty successful result stands for the answer still to come, so step() returns false
        // at once. A failure of this row shows only when the session collects its answers.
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
        // The parameter types are settled here for all later runs, which send only values, lengths
        // and formats. m_name is set after the check, so a failed prepare leaves it empty and the
        // next run prepares anew.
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
    adopt(std::move(r));
}

void PgStatement::adopt(Result result) {
    m_result = std::move(result);
    // A row number of the last result names another row in this one.
    m_lastText.clear();
    m_columns.clear();
    // m_columns maps the columns the program sees to those of the result. With tv_key, NIM and
    // Nama it holds 1 and 2, so the program's column 0 is NIM.
    for (int c = 0; c < PQnfields(m_result.get()); ++c)
        if (hiddenKey != QLatin1String(PQfname(m_result.get(), c)))
            m_columns.push_back(c);
    m_row = -1;
}

// The select as a cursor, and its first batch.
void PgStatement::declare(const std::vector<const char*>& values, const std::vector<int>& lengths) {
    m_rest.reset();
    m_failed.reset();
    m_session.flush();
    // A cursor lives only inside a transaction, so the session must provide one before the declare
    // is sent.
    const QByteArray cursor = m_session.openRead(*this);
    m_cursor = cursor;
    const QByteArray sql = "declare " + cursor + " no scroll cursor for " + m_sql.toUtf8();
    Result r = m_session.answer(PQsendQueryParams(m_session.conn(), sql.constData(), m_parameters,
                                                  m_types.data(), values.data(), lengths.data(),
                                                  m_formats.data(), 0));
    try {
        m_session.check(r.get(), m_shown);
    } catch (const DbError&) {
        // No cursor came of the failed declare, so its name is dropped and closeRead() gets an
        // empty one; the session still learns that this read is over.
        m_cursor.clear();
        m_session.closeRead(*this, {});
        throw;
    }
    fetchBatch();
}

void PgStatement::fetchBatch() {
    static const QByteArray fetch = "fetch " + QByteArray::number(rowsPerBatch) + " from ";
    Result r;
    try {
        // A write queued meanwhile in the transaction is answered first.
        m_session.flush();
        r = m_session.exec((fetch + m_cursor).constData());
        m_session.check(r.get(), m_shown);
    } catch (const DbError& e) {
        // Every later step fails too: the rows that follow are unknown.
        m_failed = e;
        closeCursor();
        throw;
    }
    adopt(std::move(r));
    // A short batch proves that the rows have ended. When they fill the last batch exactly, one
    // more fetch returns no rows and closes the cursor.
    if (PQntuples(m_result.get()) < rowsPerBatch)
        closeCursor(); // the last batch
}

void PgStatement::fetchRest() {
    if (m_cursor.isEmpty())
        return;
    // m_result is left alone, since the program may be in the middle of its rows. The rest,
    // however many rows, is held in memory until nextBatch() takes it.
    Result r = m_session.exec(("fetch all from " + m_cursor).constData());
    try {
        m_session.check(r.get(), m_shown);
        m_rest = std::move(r);
    } catch (const DbError& e) {
        m_failed = e;
    }
    closeCursor();
}

// The next batch of a read in batches becomes the result; false once there
// is none.
bool PgStatement::nextBatch() {
    // A failure comes before anything else, so a read cut short is never mistaken for one that
    // ended. Moving m_rest out empties it, and with the cursor closed the next call returns false.
    if (m_failed)
        throw *m_failed;
    if (m_rest) {
        adopt(std::move(m_rest));
        return true;
    }
    if (m_cursor.isEmpty())
        return false;
    fetchBatch();
    return true;
}

void PgStatement::closeCursor() {
    if (m_cursor.isEmpty())
        return;
    // The name is emptied before the call, so this read already counts as closed should
    // closeRead() lead back to it.
    const QByteArray cursor = std::exchange(m_cursor, QByteArray());
    m_session.closeRead(*this, cursor);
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
    // m_row stops at the row count, so steps after the end keep returning false and do not run the
    // statement again. With three rows it goes from -1 through 0, 1 and 2 to 3.
    if (m_row < PQntuples(m_result.get()))
        ++m_row;
    // A loop, because a batch can arrive empty; the next call then finds that nothing is left.
    while (m_row >= PQntuples(m_result.get()) && m_batched && nextBatch())
        m_row = 0;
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
    // The raw text is compared with that of the row read last, inside the same result. For "A",
    // "A", "B" down a column, the second row reuses the first one's value and the third is
    // converted.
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

} // namespace tovarin::data::engine::pg
