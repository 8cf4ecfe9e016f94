/*
 * Stores the operators and guards changes to who is an administrator. Removing an operator and
 * changing a status both go through decided, which locks the table, asks operatorChangeRefusal and
 * only then runs the change. Adding an operator or setting a password cannot take the last
 * administrator away, so these write directly, with the password hashed first. The refusals are
 * texts for the user; failures of the database are exceptions.
 */
#include "Operator.h"

#include "Connection.h"
#include "Password.h"
#include "Recordset.h"

namespace tovarin::data {

QList<OperatorEntry> listOperators(Connection& connection) {
    Recordset rs;
    rs.Open(QStringLiteral("select NamaOpr, Status from Operator order by NamaOpr"), connection);
    QList<OperatorEntry> entries;
    for (; !rs.Eof(); rs.MoveNext())
        entries.append({rs.Text(QStringLiteral("NamaOpr")), rs.Text(QStringLiteral("Status"))});
    return entries;
}

bool operatorExists(Connection& connection, const QString& name) {
    Recordset rs;
    rs.Open(QStringLiteral("select NamaOpr from Operator where NamaOpr = ?"), connection, {name});
    return !rs.Eof();
}

void addOperator(Connection& connection, const QString& name, const QString& password,
                 const QString& status) {
    // Does not look whether the name is taken; operatorExists answers that.
    connection.Execute(
        QStringLiteral("insert into Operator (NamaOpr, PasswordOpr, Status) values (?, ?, ?)"),
        {name, hashPassword(password), status});
}

void setOperatorPassword(Connection& connection, const QString& name, const QString& password) {
    // A name that is not stored matches no row, and the call ends without an error.
    connection.Execute(QStringLiteral("update Operator set PasswordOpr = ? where NamaOpr = ?"),
                       {hashPassword(password), name});
}

QString operatorChangeRefusal(Connection& connection, const QString& name, const QString& newStatus,
                              const QString& loggedIn) {
    // removeOperator passes an empty status, which no real change of status may use.
    const bool removal = newStatus.isEmpty();
    bool found = false;
    bool administrator = false;
    int otherAdministrators = 0;
    // Names match without regard to case, as the login finds them; only
    // exactly "ADMINISTRATOR" opens every menu.
    for (const OperatorEntry& e : listOperators(connection)) {
        // Counts the administrators other than the named one. With A as ADMINISTRATOR and B of
        // another status, asking about "a" gives administrator true and otherAdministrators 0, so
        // A may not go; asking about B gives false and 1, so B may.
        const bool same = e.name.compare(name, Qt::CaseInsensitive) == 0;
        found = found || same;
        if (e.status == administratorStatus && same)
            administrator = true;
        else if (e.status == administratorStatus)
            ++otherAdministrators;
    }
    const QString upper = name.toUpper();
    // Tested first, as a change to an unknown name would touch no row and still look done.
    if (!found)
        return QStringLiteral("Operator %1 tidak ada.").arg(upper);
    // Refuses any change to the operator logged in, even to the status already held and even when
    // other administrators exist.
    if (!loggedIn.isEmpty() && name.compare(loggedIn, Qt::CaseInsensitive) == 0)
        return removal
                   ? QStringLiteral("Operator %1 sedang login dan tidak dapat dihapus.").arg(upper)
                   : QStringLiteral("Operator %1 sedang login: perannya tidak dapat diubah "
                                    "dari login ini.")
                         .arg(upper);
    // Giving the last administrator the same status again passes, since the role is not lost.
    if (administrator && otherAdministrators == 0 && (removal || newStatus != administratorStatus))
        return QStringLiteral("%1 adalah administrator terakhir: harus selalu ada satu "
                              "administrator. Tambahkan dulu administrator lain.")
            .arg(upper);
    return QString();
}

namespace {
// The rule and the change in one transaction, the operators locked against
// another change meanwhile.
template <typename Change>
QString decided(Connection& connection, const QString& name, const QString& newStatus,
                const QString& loggedIn, Change change) {
    Transaction transaction(connection);
    // Must come before the rule reads the table. If A and B, the only administrators, remove each
    // other at once, the second waits here, then finds itself the only one asking about the last
    // administrator or about a name already gone, and is refused.
    connection.LockForWriting(QStringLiteral("Operator"));
    const QString refused = operatorChangeRefusal(connection, name, newStatus, loggedIn);
    // Leaves without a commit; nothing has been written yet.
    if (!refused.isEmpty())
        return refused;
    // The change must use the same connection, or it would run outside this transaction and its
    // lock.
    change();
    transaction.commit();
    return QString();
}
} // namespace

QString removeOperator(Connection& connection, const QString& name, const QString& loggedIn) {
    return decided(connection, name, QString(), loggedIn, [&] {
        connection.Execute(QStringLiteral("delete from Operator where NamaOpr = ?"), {name});
    });
}

QString setOperatorStatus(Connection& connection, const QString& name, const QString& status,
                          const QString& loggedIn) {
    return decided(connection, name, status, loggedIn, [&] {
        connection.Execute(QStringLiteral("update Operator set Status = ? where NamaOpr = ?"),
                           {status, name});
    });
}

bool mayChangeOperators(Connection& connection) {
    if (!connection.OnServer())
        return true;
    Recordset rs;
    // Asks about the role now connected, and all three rights must be held: adding needs insert, a
    // new status or password update, removal delete.
    rs.Open(QStringLiteral("select has_table_privilege('operator', 'insert') and "
                           "has_table_privilege('operator', 'update') and "
                           "has_table_privilege('operator', 'delete') as B"),
            connection);
    return rs.Field(QStringLiteral("B")).toBool();
}

QString operatorsNeedOwner() {
    return QStringLiteral(
        "Data operator di server hanya dapat diubah dengan login pemilik database. Tuliskan "
        "owner_user = <login pemilik> di berkas DBNILAI.server PC ini (kata sandinya di berkas "
        "kata sandi PC ini, ~/.pgpass), lalu coba lagi. Tidak ada yang diubah.");
}

} // namespace tovarin::data
