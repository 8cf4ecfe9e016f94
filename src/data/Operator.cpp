/*
 * Inserts one Operator row with bound values; the password is hashed before the statement runs, so
 * a hashing failure stores nothing.
 */
#include "Operator.h"

#include "Connection.h"
#include "Password.h"

namespace tovarin::data {

void addOperator(Connection& connection, const QString& name, const QString& password,
                 const QString& status) {
    connection.Execute(
        QStringLiteral("insert into Operator (NamaOpr, PasswordOpr, Status) values (?, ?, ?)"),
        {name, hashPassword(password), status});
}

} // namespace tovarin::data
