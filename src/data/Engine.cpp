/*
 * Builds the engine-independent part of a session on the compile(), bind() and step() that each
 * engine supplies. prepare() gives the caller a statement of its own, passed through the statement
 * log, while execute() shares those in m_cached and logs each run itself. rows() goes through
 * prepare() and collects the whole result.
 */
#include "Engine.h"

#include "StatementLog.h"

namespace tovarin::data::engine {

BoundKind boundKind(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return BoundKind::Null;
    case QMetaType::Bool:
        return BoundKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return BoundKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return BoundKind::Real;
    case QMetaType::QByteArray:
        return BoundKind::Bytes;
    default:
        // Types without a case above, such as a date, end here: with a value they are Text.
        return v.isNull() && v.typeId() != QMetaType::QString ? BoundKind::Null : BoundKind::Text;
    }
}

std::unique_ptr<Statement> Session::prepare(const QString& statement, std::source_location where) {
    return statementlog::watch(compile(statement), statement, where);
}

void Session::execute(const QString& statement, const Params& params, std::source_location where) {
    auto found = m_cached.find(statement);
    if (found == m_cached.end()) {
        // A statement on Nilai carries the history triggers, compiled with it.
        constexpr size_t kept = 64;
        // The 65th distinct text empties the whole map first, so no reference to a kept statement
        // may outlive the call.
        if (m_cached.size() >= kept)
            m_cached.clear();
        // If compile() throws, nothing has been added to the map.
        found = m_cached.emplace(statement, compile(statement)).first;
    }
    Statement& stmt = *found->second;
    stmt.bind(params);
    // Recorded at each use: one kept statement serves every caller.
    statementlog::note(statement, params, where);
    while (stmt.step()) {
    }
    // A finished statement holds nothing open that a commit would wait for.
    stmt.reset();
}

std::vector<QVariantList> Session::rows(const QString& statement) {
    std::vector<QVariantList> result;
    auto stmt = prepare(statement);
    // step() runs the statement only after a bind, even one without values.
    stmt->bind({});
    while (stmt->step()) {
        QVariantList row;
        for (int c = 0; c < stmt->columnCount(); ++c)
            row << stmt->value(c);
        result.push_back(row);
    }
    return result;
}

} // namespace tovarin::data::engine
