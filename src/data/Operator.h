#pragma once

#include <QList>
#include <QString>

namespace tovarin::data {

class Connection;

// The operators who log in (table Operator) and the rules that keep at least
// one of them an administrator. On a server only the database's owner may
// change them (the program's role reads them for the login): the window and
// tovarin-admin make their changes on a connection opened with
// Connection::OpenAsOwner.

// The status that opens every menu; any other restricts the operator.
inline const QString administratorStatus = QStringLiteral("ADMINISTRATOR");

struct OperatorEntry {
    QString name;
    QString status;
};
// Every operator, by name.
QList<OperatorEntry> listOperators(Connection& connection);
// Whether an operator of that name (in any letter case) is stored.
bool operatorExists(Connection& connection, const QString& name);

// Stores an operator who can log in: the name and status as given, the
// password as its salted hash, never in the clear.
void addOperator(Connection& connection, const QString& name, const QString& password,
                 const QString& status);
// Stores the new password of `name`, as its hash.
void setOperatorPassword(Connection& connection, const QString& name, const QString& password);

// Why `name` may not be removed (`newStatus` empty) or given `newStatus`, in
// Indonesian; empty when it may. Refused: an operator that is not stored, the
// operator logged in (`loggedIn`; empty where nobody is, as in the tool), and
// the last administrator losing the role.
QString operatorChangeRefusal(Connection& connection, const QString& name, const QString& newStatus,
                              const QString& loggedIn);
// Each decides by operatorChangeRefusal and then changes, in one transaction
// (so two administrators removing each other at once cannot leave none).
// Returns the refusal, or empty when done. Throws DbError.
QString removeOperator(Connection& connection, const QString& name, const QString& loggedIn);
QString setOperatorStatus(Connection& connection, const QString& name, const QString& status,
                          const QString& loggedIn);

// Whether the connection's role may change the operators (always on the
// file; on a server only the owner's, or a role given the rights).
bool mayChangeOperators(Connection& connection);
// What the window and the tool say when the server refuses a change of the
// operators to the role they connected as, in Indonesian: only the owner
// role (owner_user in the server setting) may make it.
QString operatorsNeedOwner();

} // namespace tovarin::data
