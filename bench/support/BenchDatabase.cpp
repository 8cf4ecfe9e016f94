/*
 * Gives a benchmark its database, on SQLite or on PostgreSQL, and the rows to save in it.
 * makeDatabase comes first and leaves a database file or a DBNILAI.server setting in the folder.
 * The other functions then work on a connection the caller has opened, and onServer picks the
 * engine's branch.
 */
#include "BenchDatabase.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "grades/Hitunghasil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

namespace tovarin::bench {

namespace {
QString server() {
    return qEnvironmentVariable("TOVARIN_BENCH_PG");
}

// Opening for writing empties an earlier setting, so the folder names one database at a time. If
// the file cannot be opened, nothing is written and nothing is reported.
void writeSetting(const QString& folder, const QString& database) {
    QFile f(QDir(folder).filePath(QStringLiteral("DBNILAI.server")));
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("host = %1\ndbname = %2\nuser = postgres\n")
                    .arg(server(), database)
                    .toUtf8());
}
} // namespace

bool onServer() {
    return !server().isEmpty();
}

const char* suffix() {
    return onServer() ? "_pg" : "";
}

void makeDatabase(const QString& folder) {
    if (!onServer()) {
        data::createDatabase(QDir(folder).filePath(QStringLiteral("DBNILAI.mdb")));
        return;
    }
    // Process number and counter keep names apart: process 4242 makes bench_4242_1, then
    // bench_4242_2.
    static std::atomic<int> made{0};
    // A database cannot be created through itself, so this short-lived folder points at the
    // server's "postgres" database.
    QTemporaryDir maintenance;
    writeSetting(maintenance.path(), QStringLiteral("postgres"));
    data::Connection m;
    m.Open(data::connectionStringFor(maintenance.path()));
    const QString name =
        QStringLiteral("bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    // Process numbers recur, so an earlier run may have left this name behind. Drop and create go
    // separately because PostgreSQL refuses both inside a transaction block.
    m.handle()->runScript(QStringLiteral("drop database if exists %1").arg(name));
    m.handle()->runScript(QStringLiteral("create database %1 template tovarin_template").arg(name));
    writeSetting(folder, name);
}

void setHistoryAside(data::Connection& connection) {
    if (onServer()) {
        connection.handle()->runScript(QStringLiteral("set session_replication_role = replica"));
        return;
    }
    data::Recordset triggers;
    triggers.Open(QStringLiteral("select name from sqlite_temp_master where type = 'trigger'"),
                  connection);
    // The names are gathered before the first drop, so that the trigger list does not change while
    // it is read.
    QStringList names;
    for (; !triggers.Eof(); triggers.MoveNext())
        names << triggers.Text(QStringLiteral("name"));
    for (const QString& name : names)
        connection.Execute(QStringLiteral("drop trigger temp.\"%1\"").arg(name));
}

std::vector<grades::GradeRow> classWithMarks(data::Connection& connection, const QString& kelas) {
    data::Recordset ws;
    ws.Open(QStringLiteral("select Nim, NamaMhs from TransNilai where Kelas = ?"), connection,
            {kelas});
    std::vector<grades::GradeRow> rows;
    for (int i = 0; !ws.Eof(); ws.MoveNext(), ++i) {
        grades::GradeRow row;
        row.nim = ws.Field(QStringLiteral("nim"));
        row.namaMhs = ws.Field(QStringLiteral("namamhs"));
        // Marks depend on the row's position: row 0 gets 60, 55, 50, 45 and row 40 gets 60, 95,
        // 90, 85. None exceeds 99.
        row.absen = 60 + i % 40;
        row.tugas = 55 + i % 45;
        row.uts = 50 + i % 50;
        row.uas = 45 + i % 55;
        // Needs the four marks already in the row.
        grades::Hitunghasil(row);
        rows.push_back(row);
    }
    return rows;
}

} // namespace tovarin::bench
