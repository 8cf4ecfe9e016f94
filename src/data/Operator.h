#pragma once

#include <QString>

namespace tovarin::data {

class Connection;

// Stores an operator who can log in: the name and status as given, the
// password as its salted hash, never in the clear.
void addOperator(Connection& connection, const QString& name, const QString& password,
                 const QString& status);

} // namespace tovarin::data
