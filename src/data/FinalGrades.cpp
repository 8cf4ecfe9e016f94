/*
 * Opens and closes the permission to correct final grades: on a server through its own functions,
 * on the file through a tv_izin row that stands until endCorrection deletes it.
 */
#include "FinalGrades.h"

#include "Connection.h"
#include "Recordset.h"

namespace tovarin::data::finalgrades {

bool mayValidate(Connection& connection) {
    if (!connection.OnServer())
        return true;
    // session_user is the login role, which a "set role" on the connection does not change.
    Recordset rs;
    rs.Open(QStringLiteral("select pg_has_role(session_user, 'tovarin_registrar', 'member') as "
                           "boleh"),
            connection);
    return !rs.Eof() && rs.Field(QStringLiteral("boleh")).toBool();
}

void permitCorrection(Connection& connection, const QString& reason, const QString& approver) {
    if (connection.OnServer())
        connection.Execute(QStringLiteral("select tv_izin_perbaikan(?, ?)"), {reason, approver});
    else
        connection.Execute(
            QStringLiteral("insert into tv_izin (Xid, Alasan, Pengesah) values ('', ?, ?)"),
            {reason, approver});
}

// On the file this empties the table, so it also succeeds when no permission was given.
void endCorrection(Connection& connection) {
    if (connection.OnServer())
        connection.Execute(QStringLiteral("select tv_izin_selesai()"));
    else
        connection.Execute(QStringLiteral("delete from tv_izin"));
}

} // namespace tovarin::data::finalgrades
