#include "HealthCheck.h"

#include "AppFolder.h"
#include "Backup.h"
#include "Connection.h"
#include "DbError.h"
#include "Handle.h"
#include "SchemaSteps.h"
#include "ServerSetting.h"
#include "SqliteError.h"
#include "StatementLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <vector>

namespace tovarin::data {

namespace {

// Each row of a statement of the file, handed on as it is read.
void eachRow(detail::Handle& h, detail::LockWait& lock, const QString& sql, const Params& params,
             const std::function<void(const QVariantList&)>& take) {
    const detail::WaitEnds ends(lock);
    detail::Statement stmt = detail::prepare(h, sql, sql, params);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c)
            row << detail::columnValue(stmt.get(), c);
        take(row);
    }
    if (rc != SQLITE_DONE)
        detail::fail(h, sql);
}

std::vector<QVariantList> rows(detail::Handle& h, detail::LockWait& lock, const QString& sql) {
    std::vector<QVariantList> result;
    eachRow(h, lock, sql, {}, [&result](const QVariantList& row) { result.push_back(row); });
    return result;
}

QString number(const QVariant& v) {
    return v.isNull() ? QStringLiteral("(kosong)") : QString::number(v.toDouble(), 'g', 15);
}

// A row of `table` whose `column` has no counterpart in `other`.
struct Orphan {
    const char* table;
    // findIn() splits this text at a comma and one blank to label the values, so the separator
    // must be written exactly so.
    const char* columns; // shown: the first is the missing key
    // The query compares this one name on both sides, so the column must be called the same in
    // `table` and in `other`.
    const char* column;
    const char* other;
    const char* what;
};

const Orphan orphans[] = {
    {"Nilai", "NIM, KodeMK, Kelas", "NIM", "Mahasiswa", "mahasiswa tidak ada di tabel Mahasiswa"},
    {"Nilai", "KodeMK, NIM, Kelas", "KodeMK", "MataKuliah",
     "mata kuliah tidak ada di tabel MataKuliah"},
    {"NilaiHer", "NIM, KodeMK", "NIM", "Mahasiswa", "mahasiswa tidak ada di tabel Mahasiswa"},
    {"NilaiHer", "KodeMK, NIM", "KodeMK", "MataKuliah",
     "mata kuliah tidak ada di tabel MataKuliah"},
    {"PesertaHer", "Nim, KodeMK", "Nim", "Mahasiswa", "mahasiswa tidak ada di tabel Mahasiswa"},
    {"PesertaHer", "KodeMK, Nim", "KodeMK", "MataKuliah",
     "mata kuliah tidak ada di tabel MataKuliah"},
    {"DETAILDOSEN", "KodeDsn, KodeMK, Kelas", "KodeDsn", "Dosen", "dosen tidak ada di tabel Dosen"},
    {"DETAILDOSEN", "KodeMK, KodeDsn, Kelas", "KodeMK", "MataKuliah",
     "mata kuliah tidak ada di tabel MataKuliah"},
};

using Rows = std::function<std::vector<QVariantList>(const QString&)>;

// One NIM on two students mixes their grades, transcripts and remedial
// records: a line for each such number.
QStringList sameStudentNumbers(const Rows& rows) {
    QStringList lines;
    QString nim;
    QStringList names;
    const auto sameNim = [&] {
        if (names.size() > 1)
            lines << QStringLiteral("Mahasiswa: NIM %1 dipakai %2 mahasiswa (%3); seharusnya satu")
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
    return lines;
}

// The rows of a statement on a connection's session.
Rows sessionRows(const std::shared_ptr<engine::Session>& session) {
    return [session](const QString& sql) { return session->rows(sql); };
}

// Each row of a statement with its values, handed on as it is read.
using EachRow = std::function<void(const QString& sql, const Params& params,
                                   const std::function<void(const QVariantList&)>& take)>;

EachRow sessionEachRow(const std::shared_ptr<engine::Session>& session) {
    return [session](const QString& sql, const Params& params,
                     const std::function<void(const QVariantList&)>& take) {
        auto stmt = session->prepare(sql);
        stmt->bind(params);
        while (stmt->step()) {
            QVariantList row;
            for (int c = 0; c < stmt->columnCount(); ++c)
                row << stmt->value(c);
            take(row);
        }
    };
}

// A page of the grades the totals are checked on: the check holds one page
// at a time, whatever the size of the college (a server hands over a
// statement's rows whole).
constexpr int gradesPerPage = 20000;

// The orphans and the totals, read through `rows` and `each`; `key` is the
// hidden row key of the database's tables.
void findIn(const Rows& rows, const EachRow& each, const QString& key, const TotalRule& rule,
            HealthReport& report) {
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
        report.findings << sameStudentNumbers(rows);
        // The grades a page at a time by their row key; what disagrees is
        // told in the order of NIM and course.
        const QString totals =
            QStringLiteral(
                "select n.%1 as Kunci, NIM, KodeMK, Kelas, Absen, Tugas, UTS, UAS, Total from "
                "Nilai n where n.%1 > ? and not exists (select 1 from NilaiHer h "
                "where h.NIM = n.NIM and h.KodeMK = n.KodeMK) order by n.%1 limit %2")
                .arg(key)
                .arg(gradesPerPage);
        struct Disagreement {
            QString nim, kodeMK, line;
        };
        std::vector<Disagreement> disagreements;
        qlonglong after = -1;
        for (int read = gradesPerPage; read == gradesPerPage;) {
            read = 0;
            each(totals, {after}, [&](const QVariantList& keyed) {
                ++read;
                after = keyed[0].toLongLong();
                const QVariantList row = keyed.mid(1);
                const double expected = rule(row[3].toDouble(), row[4].toDouble(),
                                             row[5].toDouble(), row[6].toDouble());
                const bool agrees =
                    !row[7].isNull() && std::abs(row[7].toDouble() - expected) < 1e-9;
                if (!agrees)
                    disagreements.push_back(
                        {row[0].toString(), row[1].toString(),
                         QStringLiteral("Nilai: NIM %1, KodeMK %2, Kelas %3: Total %4, "
                                        "seharusnya %9 menurut nilai %5, %6, %7, %8")
                             .arg(row[0].toString(), row[1].toString(), row[2].toString(),
                                  number(row[7]), number(row[3]), number(row[4]), number(row[5]),
                                  number(row[6]), QString::number(expected, 'g', 15))});
            });
        }
        std::stable_sort(disagreements.begin(), disagreements.end(),
                         [](const Disagreement& a, const Disagreement& b) {
                             const int nim = a.nim.compare(b.nim, Qt::CaseInsensitive);
                             return nim != 0 ? nim < 0
                                             : a.kodeMK.compare(b.kodeMK, Qt::CaseInsensitive) < 0;
                         });
        for (const Disagreement& d : disagreements)
            report.findings << d.line;
    } catch (const DbError& e) {
        // A lock held by another program says nothing about the database.
        if (e.cause() == DbError::Cause::Busy)
            throw;
        report.findings << QStringLiteral("tidak dapat dibaca: ") + e.engineMessage();
    }
}

// The server's own check of its storage: amcheck's bt_index_check over every
// btree index of the program's tables (every heap tuple found in its index)
// and verify_heapam over the tables. The extension is made when the
// connecting role may; otherwise the report says how to enable it.
void checkServerStorage(const std::shared_ptr<engine::Session>& session, HealthReport& report) {
    const Rows rows = sessionRows(session);
    const auto installed = [&] {
        return !rows(QStringLiteral("select 1 from pg_extension where extname = 'amcheck'"))
                    .empty();
    };
    if (!installed()) {
        if (rows(QStringLiteral("select 1 from pg_available_extensions where name = 'amcheck'"))
                .empty()) {
            report.integrityChecked = false;
            report.integrityNote = QStringLiteral(
                "tidak tersedia: server tidak memiliki ekstensi amcheck (ada dalam paket "
                "servernya: postgresql-15 di Debian, postgresql-contrib di sistem lain); lalu, "
                "sebagai superuser server: create extension amcheck");
            return;
        }
        try {
            session->runScript(QStringLiteral("create extension if not exists amcheck"));
        } catch (const DbError& e) {
            if (e.cause() == DbError::Cause::Busy || e.cause() == DbError::Cause::ConnectionLost)
                throw;
        }
        if (!installed()) {
            report.integrityChecked = false;
            report.integrityNote = QStringLiteral(
                "tidak tersedia: ekstensi amcheck belum dipasang di database ini; pasang "
                "sebagai superuser server di database ini: create extension amcheck (lihat "
                "README)");
            return;
        }
    }
    // The functions as the extension's schema holds them, and whether this
    // role may run them (the extension grants them to nobody).
    QString schema;
    bool indexes = false, tables = false, heapCheck = false;
    for (const QVariantList& row :
         rows(QStringLiteral("select n.nspname, p.proname, has_function_privilege(p.oid, "
                             "'execute') from pg_proc p join pg_namespace n on n.oid = "
                             "p.pronamespace join pg_extension e on e.extnamespace = n.oid and "
                             "e.extname = 'amcheck' where p.proname in ('bt_index_check', "
                             "'verify_heapam') and p.pronargs >= 2"))) {
        schema = row[0].toString();
        const bool allowed = row[2].toBool();
        if (row[1].toString() == QLatin1String("bt_index_check"))
            indexes = indexes || allowed;
        else {
            heapCheck = true;
            tables = tables || allowed;
        }
    }
    if (!indexes) {
        report.integrityChecked = false;
        report.integrityNote =
            QStringLiteral("tidak tersedia: peran ini tidak boleh menjalankan amcheck; sebagai "
                           "superuser server: grant execute on function bt_index_check(regclass, "
                           "boolean), verify_heapam(regclass, boolean, boolean, text, bigint, "
                           "bigint) to %1")
                .arg(rows(QStringLiteral("select current_user")).front().value(0).toString());
        return;
    }
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    const QString prefix =
        plainName.match(schema).hasMatch() ? schema + QLatin1Char('.') : QString();
    const QString ours =
        QStringLiteral("t.relnamespace = current_schema()::regnamespace and t.relkind = 'r' and "
                       "t.relpersistence = 'p'");
    int indexCount = 0, tableCount = 0;
    for (const QVariantList& index :
         rows(QStringLiteral("select c.oid, t.relname, c.relname from pg_index i join pg_class c "
                             "on c.oid = i.indexrelid join pg_class t on t.oid = i.indrelid join "
                             "pg_am a on a.oid = c.relam where a.amname = 'btree' and "
                             "i.indisvalid and i.indisready and %1 order by t.relname, c.relname")
                  .arg(ours))) {
        ++indexCount;
        try {
            auto stmt = session->prepare(QStringLiteral("select %1bt_index_check(c.oid, true) "
                                                        "from pg_class c where c.oid = ?")
                                             .arg(prefix));
            stmt->bind({index[0]});
            stmt->step();
        } catch (const DbError& e) {
            if (e.cause() == DbError::Cause::Busy || e.cause() == DbError::Cause::ConnectionLost)
                throw;
            report.integrity << QStringLiteral("%1, indeks %2: %3")
                                    .arg(index[1].toString(), index[2].toString(),
                                         e.engineMessage());
        }
    }
    if (tables) {
        for (const QVariantList& table :
             rows(QStringLiteral("select t.oid, t.relname from pg_class t where %1 order by "
                                 "t.relname")
                      .arg(ours))) {
            ++tableCount;
            try {
                auto stmt = session->prepare(
                    QStringLiteral("select v.blkno, v.offnum, v.msg from pg_class c, lateral "
                                   "%1verify_heapam(c.oid) v where c.oid = ?")
                        .arg(prefix));
                stmt->bind({table[0]});
                while (stmt->step())
                    report.integrity
                        << QStringLiteral("%1, blok %2, butir %3: %4")
                               .arg(table[1].toString(), stmt->value(0).toString(),
                                    stmt->value(1).toString(), stmt->value(2).toString());
            } catch (const DbError& e) {
                if (e.cause() == DbError::Cause::Busy ||
                    e.cause() == DbError::Cause::ConnectionLost)
                    throw;
                report.integrity << QStringLiteral("%1: %2").arg(table[1].toString(),
                                                                 e.engineMessage());
            }
        }
    }
    report.integrityNote = QStringLiteral("amcheck: %1 indeks%2")
                               .arg(indexCount)
                               .arg(tables      ? QStringLiteral(", %1 tabel").arg(tableCount)
                                    : heapCheck ? QStringLiteral(", tabel tidak (peran ini tidak "
                                                                 "boleh menjalankan verify_heapam)")
                                                : QStringLiteral(", tabel tidak (amcheck ini tidak "
                                                                 "memiliki verify_heapam)"));
}

// The program's tables on a server, each with its identity: a restore drops
// them and makes them anew, so they differ once one has run.
QStringList serverTables(const Rows& rows) {
    QStringList tables;
    for (const QVariantList& row :
         rows(QStringLiteral("select relname, oid from pg_class where relnamespace = "
                             "current_schema()::regnamespace and relkind = 'r' order by relname")))
        tables << row[0].toString() + QLatin1Char(' ') + row[1].toString();
    return tables;
}

// A restore of the server's database under way: pg_restore's session, or
// another session holding a table of the program as only a restore (or a
// rebuild of the table) does.
bool restoring(const Rows& rows) {
    return !rows(QStringLiteral(
                     "select 1 from pg_stat_activity where datname = current_database() and pid "
                     "<> pg_backend_pid() and application_name = 'pg_restore' union all select 1 "
                     "from pg_locks l join pg_class c on c.oid = l.relation where l.database = "
                     "(select oid from pg_database where datname = current_database()) and "
                     "l.mode = 'AccessExclusiveLock' and l.granted and l.pid <> pg_backend_pid() "
                     "and c.relnamespace = current_schema()::regnamespace and c.relkind = 'r'"))
                .empty();
}

[[noreturn]] void restoreUnderWay(Connection& connection) {
    throw DbError(DbError::Kind::Statement, connection.Location(),
                  QStringLiteral("database sedang dipulihkan (pg_restore): tabel-tabelnya diganti "
                                 "selama pemeriksaan; tidak ada yang diperiksa"),
                  DbError::Cause::Busy);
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
    // A newer program's file is not judged by this one's rules.
    SchemaChange schema = fileChange(h.db, databasePath);
    refuseNewerSchema(schema);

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

    // The same statements as on a server, read from the file directly.
    findIn(
        [&](const QString& sql) {
            statementlog::note(sql);
            return rows(h, lock, sql);
        },
        [&](const QString& sql, const Params& params,
            const std::function<void(const QVariantList&)>& take) {
            statementlog::note(sql, params);
            eachRow(h, lock, sql, params, take);
        },
        QStringLiteral("rowid"), rule, report);
    return report;
}

HealthReport checkHealth(Connection& connection, const TotalRule& rule) {
    HealthReport report;
    const auto session = connection.handle();
    if (!session)
        throw DbError(DbError::Kind::Open, QString(),
                      QStringLiteral("koneksi database belum dibuka"));
    const Rows rows = sessionRows(session);
    const auto findings = [&] {
        findIn(rows, sessionEachRow(session), connection.RowKey(), rule, report);
    };
    if (!connection.OnServer()) {
        findings();
        return report;
    }
    // A restore drops every table and makes it anew in one transaction: what
    // the check reads while one is under way, or from tables one replaced
    // meanwhile, says nothing of the database. That is told as a lock is
    // (cause Busy), never as damage.
    const QStringList tables = serverTables(rows);
    if (restoring(rows))
        restoreUnderWay(connection);
    checkServerStorage(session, report);
    findings();
    if (serverTables(rows) != tables)
        restoreUnderWay(connection);
    return report;
}

// Runs this one comparison by itself. A DbError reaches the caller, since it is findIn() that
// turns errors into findings.
QStringList studentNumbersHeldTwice(Connection& connection) {
    return sameStudentNumbers(sessionRows(connection.handle()));
}

QStringList studentNumbersHeldTwice(const Rows& rows) {
    return sameStudentNumbers(rows);
}

HealthReport checkFolderHealth(const QString& folder, const TotalRule& rule) {
    // A server setting in the folder takes precedence: a database file lying beside it is then not
    // looked at. The connection lives until the report has been returned by value.
    if (ServerSetting::find(folder)) {
        Connection c;
        c.Open(connectionStringFor(folder));
        return checkHealth(c, rule);
    }
    return checkHealth(backup::databaseIn(folder), rule);
}

} // namespace tovarin::data
