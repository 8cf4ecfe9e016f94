#include "HealthCheck.h"

#include "AppFolder.h"
#include "Backup.h"
#include "Connection.h"
#include "DbError.h"
#include "Handle.h"
#include "ServerSetting.h"
#include "SqliteError.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <functional>
#include <vector>

namespace tovarin::data {

namespace {

std::vector<QVariantList> rows(detail::Handle& h, detail::LockWait& lock, const QString& sql) {
    const detail::WaitEnds ends(lock);
    detail::Statement stmt = detail::prepare(h, sql, sql, {});
    std::vector<QVariantList> result;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c)
            row << detail::columnValue(stmt.get(), c);
        result.push_back(row);
    }
    if (rc != SQLITE_DONE)
        detail::fail(h, sql);
    return result;
}

QString number(const QVariant& v) {
    return v.isNull() ? QStringLiteral("(empty)") : QString::number(v.toDouble(), 'g', 15);
}

// A row of `table` whose `column` has no counterpart in `other`.
struct Orphan {
    const char* table;
    const char* columns; // shown: the first is the missing key
    const char* column;
    const char* other;
    const char* what;
};

const Orphan orphans[] = {
    {"Nilai", "NIM, KodeMK, Kelas", "NIM", "Mahasiswa", "no such student"},
    {"Nilai", "KodeMK, NIM, Kelas", "KodeMK", "MataKuliah", "no such course"},
    {"NilaiHer", "NIM, KodeMK", "NIM", "Mahasiswa", "no such student"},
    {"NilaiHer", "KodeMK, NIM", "KodeMK", "MataKuliah", "no such course"},
    {"PesertaHer", "Nim, KodeMK", "Nim", "Mahasiswa", "no such student"},
    {"PesertaHer", "KodeMK, Nim", "KodeMK", "MataKuliah", "no such course"},
    {"DETAILDOSEN", "KodeDsn, KodeMK, Kelas", "KodeDsn", "Dosen", "no such lecturer"},
    {"DETAILDOSEN", "KodeMK, KodeDsn, Kelas", "KodeMK", "MataKuliah", "no such course"},
};

// The orphans and the totals, read through `rows`.
void findIn(const std::function<std::vector<QVariantList>(const QString&)>& rows,
            const TotalRule& rule, HealthReport& report) {
    try {
        for (const Orphan& o : orphans) {
            const QString sql =
                QStringLiteral("select %1 from %2 t where not exists (select 1 from %3 o where "
                               "o.%4 = t.%4) order by %1")
                    .arg(QLatin1String(o.columns), QLatin1String(o.table), QLatin1String(o.other),
                         QLatin1String(o.column));
            const QStringList names = QString::fromLatin1(o.columns).split(QStringLiteral(", "));
            for (const QVariantList& row : rows(sql)) {
                QStringList parts;
                for (int i = 0; i < names.size(); ++i)
                    parts << names[i] + QLatin1Char(' ') + row.value(i).toString();
                report.findings << QStringLiteral("%1: %2: %3")
                                       .arg(QLatin1String(o.table),
                                            parts.join(QStringLiteral(", ")),
                                            QLatin1String(o.what));
            }
        }
        // One NIM on two students mixes their grades, transcripts and
        // remedial records.
        QString nim;
        QStringList names;
        const auto sameNim = [&] {
            if (names.size() > 1)
                report.findings << QStringLiteral("Mahasiswa: NIM %1 is held by %2 students (%3)")
                                       .arg(nim)
                                       .arg(names.size())
                                       .arg(names.join(QStringLiteral(", ")));
            names.clear();
        };
        for (const QVariantList& row :
             rows(QStringLiteral("select NIM, NamaMhs from Mahasiswa where NIM in (select NIM "
                                 "from Mahasiswa group by NIM having count(*) > 1) order by NIM, "
                                 "NamaMhs"))) {
            if (row[0].toString() != nim)
                sameNim();
            nim = row[0].toString();
            names << row[1].toString();
        }
        sameNim();
        const QString totals = QStringLiteral(
            "select NIM, KodeMK, Kelas, Absen, Tugas, UTS, UAS, Total from Nilai n where not "
            "exists (select 1 from NilaiHer h where h.NIM = n.NIM and h.KodeMK = n.KodeMK) "
            "order by NIM, KodeMK");
        for (const QVariantList& row : rows(totals)) {
            const double expected =
                rule(row[3].toDouble(), row[4].toDouble(), row[5].toDouble(), row[6].toDouble());
            const bool agrees = !row[7].isNull() && std::abs(row[7].toDouble() - expected) < 1e-9;
            if (!agrees)
                report.findings << QStringLiteral(
                                       "Nilai: NIM %1, KodeMK %2, Kelas %3: Total %4, but the "
                                       "marks %5, %6, %7, %8 give %9")
                                       .arg(row[0].toString(), row[1].toString(), row[2].toString(),
                                            number(row[7]), number(row[3]), number(row[4]),
                                            number(row[5]), number(row[6]),
                                            QString::number(expected, 'g', 15));
        }
    } catch (const DbError& e) {
        // A lock held by another program says nothing about the database.
        if (e.cause() == DbError::Cause::Busy)
            throw;
        report.findings << QStringLiteral("cannot be read: ") + e.engineMessage();
    }
}

} // namespace

HealthReport checkHealth(const QString& databasePath, const TotalRule& rule) {
    if (!QFileInfo(databasePath).isFile())
        throw DbError(DbError::Kind::Open, databasePath, QStringLiteral("berkas tidak ditemukan"));
    detail::LockWait lock; // outlives the handle
    detail::Handle h;
    h.path = databasePath;
    // Opened for writing where the file allows it, so that a save cut off in
    // the middle is undone from its journal on the first read, as every
    // program opening the file does (a read-only handle would take the file
    // for damaged); the statements of the check can only read.
    if (sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &h.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw detail::engineError(DbError::Kind::Open, databasePath, h.db);
    detail::waitForLocks(h.db, lock, 3000);
    sqlite3_exec(h.db, "pragma query_only = on", nullptr, nullptr, nullptr);

    HealthReport report;
    try {
        for (const QVariantList& row : rows(h, lock, QStringLiteral("pragma integrity_check")))
            if (row.value(0).toString() != QLatin1String("ok"))
                report.integrity << row.value(0).toString();
    } catch (const DbError& e) {
        // A lock held by another program says nothing about the file.
        if (e.cause() == DbError::Cause::Busy)
            throw;
        report.integrity << e.engineMessage();
        return report; // nothing more can be read from it
    }

    findIn([&](const QString& sql) { return rows(h, lock, sql); }, rule, report);
    return report;
}

HealthReport checkHealth(Connection& connection, const TotalRule& rule) {
    HealthReport report;
    const auto session = connection.handle();
    if (!session)
        throw DbError(DbError::Kind::Open, QString(),
                      QStringLiteral("koneksi database belum dibuka"));
    findIn(
        [&](const QString& sql) {
            std::vector<QVariantList> result;
            auto stmt = session->prepare(sql);
            stmt->bind({});
            while (stmt->step()) {
                QVariantList row;
                for (int c = 0; c < stmt->columnCount(); ++c)
                    row << stmt->value(c);
                result.push_back(row);
            }
            return result;
        },
        rule, report);
    return report;
}

HealthReport checkFolderHealth(const QString& folder, const TotalRule& rule) {
    if (ServerSetting::find(folder)) {
        Connection c;
        c.Open(connectionStringFor(folder));
        return checkHealth(c, rule);
    }
    return checkHealth(backup::databaseIn(folder), rule);
}

} // namespace tovarin::data
