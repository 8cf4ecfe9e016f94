#pragma once

#include <QString>

namespace tovarin::data {

class Connection;

// What the database knows of final grades beyond its tables: the lock on a
// final class's rows of Nilai is kept by the database itself (a trigger in
// the schema of the file and of the server, SchemaSteps.cpp), so any client
// is refused a change of their marks, total, grade or remark. The remedial
// save's own change passes (the lock recognises it); a correction passes
// only inside a transaction that has asked for it here.
namespace finalgrades {

// Whether this connection may validate, open again and correct final
// grades: on a server, when its login role is in tovarin_registrar (the
// server checks it again at every such act); on the file, which has no
// roles, always (the program decides, by the operator's status).
bool mayValidate(Connection& connection);

// Inside the caller's transaction: the changes of final rows that follow
// are a correction, recorded in the history with `reason` and `approver`.
// On a server only a login role in tovarin_registrar is let; an empty reason
// is refused. Throws DbError.
void permitCorrection(Connection& connection, const QString& reason, const QString& approver);
// Ends the permission before the transaction ends.
void endCorrection(Connection& connection);

} // namespace finalgrades

} // namespace tovarin::data
