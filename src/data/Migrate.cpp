#include "Migrate.h"

#include "Connection.h"
#include "History.h"
#include "Schema.h"
#include "SqliteEngine.h"

namespace tovarin::data {

namespace {

qlonglong rowCount(engine::Session& session, const QString& table) {
    auto stmt = session.prepare(QStringLiteral("select count(*) from ") + table);
    stmt->bind({});
    return stmt->step() ? stmt->value(0).toLongLong() : 0;
}

} // namespace

Migration migrateToServer(const QString& path, Connection& server) {
    if (!server.OnServer())
        throw DbError(DbError::Kind::Usage, server.Location(),
                      QStringLiteral("tujuan pemindahan harus database server"));
    const auto source =
        engine::openSqlite(path, engine::Access::ReportsOnly, Connection::busyTimeoutMs());
    QStringList tables = tableNames();
    tables << history::tableName();
    // The records of printed copies, where the file has them: a paper
    // printed before the move still verifies after it.
    if (source->tableNames().contains(QStringLiteral("Cetakan"), Qt::CaseInsensitive))
        tables << QStringLiteral("Cetakan");
    auto& target = *server.handle();
    for (const QString& table : tables)
        if (rowCount(target, table) != 0)
            throw DbError(DbError::Kind::Usage, server.Location(),
                          QStringLiteral("tabel %1 di server tidak kosong").arg(table));

    Transaction transaction(server);
    // The copy is not a change of grades: the history comes over as it was.
    target.runScript(QStringLiteral("alter table Nilai disable trigger tv_riwayat"));
    Migration done;
    for (const QString& table : tables) {
        QStringList columns;
        for (const auto& c : source->columns(table))
            columns << c.name;
        QStringList marks;
        marks.fill(QStringLiteral("?"), columns.size());
        const auto read = source->prepare(
            QStringLiteral("select %1 from %2").arg(columns.join(QStringLiteral(", ")), table));
        const auto write = target.prepare(
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        read->bind({});
        while (read->step()) {
            Params values;
            for (int c = 0; c < columns.size(); ++c)
                values << read->value(c);
            write->bind(values);
            while (write->step()) {
            }
            write->reset();
        }
        const qlonglong from = rowCount(*source, table);
        const qlonglong to = rowCount(target, table);
        if (from != to)
            throw DbError(DbError::Kind::Statement, table,
                          QStringLiteral("%1 baris di berkas, %2 di server").arg(from).arg(to));
        done.counts << QStringLiteral("%1: %2 baris").arg(table).arg(to);
    }
    target.runScript(QStringLiteral("alter table Nilai enable trigger tv_riwayat; "
                                    "select setval(pg_get_serial_sequence('riwayatnilai', "
                                    "'nomor'), coalesce(max(Nomor), 0) + 1, false) from "
                                    "RiwayatNilai"));
    transaction.commit();
    // The server plans its queries from statistics of the tables, which a
    // copy of many rows at once leaves behind until autovacuum comes round:
    // those of the copied tables (the server's own are not the program's to
    // analyse). The copy is stored whatever happens to this.
    try {
        target.runScript(QStringLiteral("analyze ") + tables.join(QStringLiteral(", ")));
    } catch (const DbError& e) {
        done.analyseFailed = e.engineMessage();
    }
    return done;
}

} // namespace tovarin::data
