#pragma once

#include <QString>
#include <stdexcept>

namespace tovarin::data {

// An error reported by the database engine. `subject` is the database file for
// errors of opening, and the statement text for a statement the engine rejected.
class DbError : public std::runtime_error {
public:
    enum class Kind { Open, Statement, Usage };
    // Why the engine refused, where the program can tell: another program
    // holds a lock past the wait limit, two transactions could not both go on,
    // or the link to the server broke.
    enum class Cause { Other, Busy, Serialization, ConnectionLost };

    DbError(Kind kind, QString subject, QString engineMessage, Cause cause = Cause::Other);

    Kind kind() const { return m_kind; }
    Cause cause() const { return m_cause; }
    const QString& subject() const { return m_subject; }
    const QString& engineMessage() const { return m_engineMessage; }

    // The text shown to the operator; lines are separated by a carriage return.
    QString message() const;

private:
    Kind m_kind;
    Cause m_cause;
    QString m_subject;
    QString m_engineMessage;
};

} // namespace tovarin::data
