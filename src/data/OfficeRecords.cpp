/*
 * Keeps an office's letterhead and its record of backups in two server tables, each looked for
 * before use, since the SQLite file and some servers lack them. Without the table the readers
 * return nullopt and recordBackup does nothing, but storeLetterhead throws.
 */
#include "OfficeRecords.h"

#include "Connection.h"
#include "DbError.h"
#include "Recordset.h"

namespace tovarin::data::office {

namespace {
bool has(Connection& connection, const char* table) {
    // PostgreSQL folds unquoted names to lower case, so KopSurat may be listed as kopsurat.
    return connection.OnServer() &&
           connection.TableNames().contains(QLatin1String(table), Qt::CaseInsensitive);
}
} // namespace

std::optional<QString> storedLetterhead(Connection& connection) {
    if (!has(connection, "KopSurat"))
        return std::nullopt;
    Recordset rs;
    rs.Open(QStringLiteral("select Isi from KopSurat"), connection);
    if (rs.Eof() || rs.Value(0).isNull())
        return std::nullopt;
    return rs.Value(0).toString();
}

void storeLetterhead(Connection& owner, const QString& text) {
    if (!has(owner, "KopSurat"))
        throw DbError(DbError::Kind::Usage, owner.Location(),
                      owner.OnServer()
                          ? QStringLiteral("database server ini belum dapat menyimpan kop: "
                                           "jalankan tovarin-admin upgrade")
                          : QStringLiteral("kop database berkas adalah kop.txt di folder "
                                           "aplikasi"));
    // One transaction, so that a failed insert also undoes the delete and the old letterhead
    // stays.
    Transaction t(owner);
    owner.Execute(QStringLiteral("delete from KopSurat"));
    owner.Execute(QStringLiteral("insert into KopSurat (Isi) values (?)"), {text});
    t.commit();
}

void recordBackup(Connection& connection, const QString& file) {
    if (!has(connection, "CadanganServer"))
        return;
    connection.Execute(QStringLiteral("insert into CadanganServer (Berkas) values (?)"), {file});
}

std::optional<bool> recentBackup(Connection& connection, int hours) {
    if (!has(connection, "CadanganServer"))
        return std::nullopt;
    Recordset rs;
    // The fifth argument of make_interval is hours: with 24, at 10:00 only backups after 10:00
    // yesterday count.
    rs.Open(QStringLiteral("select count(*) from CadanganServer where Waktu > now() - "
                           "make_interval(0, 0, 0, 0, ?)"),
            connection, {hours});
    // A count gives one row even for an empty table, so Eof needs no test. False means no recent
    // backup, nullopt that none can be known.
    return rs.Value(0).toLongLong() > 0;
}

} // namespace tovarin::data::office
