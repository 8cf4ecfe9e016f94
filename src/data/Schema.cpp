#include "Schema.h"

#include "Connection.h"
#include "DbError.h"
#include "Handle.h"
#include "HealthCheck.h"
#include "SqliteError.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace tovarin::data {

const QStringList& tableNames() {
    static const QStringList names{
        QStringLiteral("Kasir"),       QStringLiteral("Operator"),   QStringLiteral("Mahasiswa"),
        QStringLiteral("MataKuliah"),  QStringLiteral("Dosen"),      QStringLiteral("DETAILDOSEN"),
        QStringLiteral("TRDosen"),     QStringLiteral("Master"),     QStringLiteral("TransNilai"),
        QStringLiteral("Nilai"),       QStringLiteral("PesertaHer"), QStringLiteral("NilaiHer"),
        QStringLiteral("TRDaftarher"), QStringLiteral("TRNilaiHer")};
    return names;
}

const QStringList& schemaStatements() {
    // T = text compared without regard to case; N = number (integer or fraction).
    static const QStringList statements{
        QStringLiteral("create table Kasir (KodeKsr T, NamaKsr T, PasswordKsr T)"),
        QStringLiteral("create table Operator (NamaOpr T, PasswordOpr T, Status T)"),
        QStringLiteral("create table Mahasiswa (NIM T, NamaMhs T, Jurusan T, Kelas T, SMT1 N, "
                       "SMT2 N, SMT3 N, SMT4 N, SMT5 N, SMT6 N)"),
        QStringLiteral("create table MataKuliah (KodeMK T, NamaMK T, SKS N, SMT T)"),
        QStringLiteral("create table Dosen (KodeDsn T, NamaDsn T)"),
        QStringLiteral("create table DETAILDOSEN (KodeDsn T, KodeMK T, Kelas T)"),
        QStringLiteral("create table TRDosen (Nomor N, Kode T, Nama T, SKS N, Kelas T)"),
        QStringLiteral("create table Master (NIM T, KodeMK T)"),
        // A new worksheet row holds zero marks and "-" as grade and remark.
        QStringLiteral("create table TransNilai (NIM T, NamaMhs T, Kelas T, Absen N default 0, "
                       "Tugas N default 0, UTS N default 0, UAS N default 0, Total N default 0, "
                       "Grade T default '-', Ket T default '-')"),
        QStringLiteral("create table Nilai (Kelas T, KodeMK T, NIM T, NamaMhs T, Absen N, "
                       "Tugas N, UTS N, UAS N, Total N, Grade T, Ket T)"),
        QStringLiteral("create table PesertaHer (Nim T, KodeMK T)"),
        QStringLiteral("create table NilaiHer (KodeMK T, NIM T, Nilai N)"),
        QStringLiteral("create table TRDaftarher (Nomor N, Kode T, Nama T, SKS N)"),
        QStringLiteral("create table TRNilaiHer (Nomor N, NIM T, Nama T, Nilai N)"),
        QStringLiteral("create index Operator_NamaOpr on Operator (NamaOpr)"),
        QStringLiteral("create index Kasir_KodeKsr on Kasir (KodeKsr)"),
        // No student number is given twice.
        QStringLiteral("create unique index Mahasiswa_NIM on Mahasiswa (NIM)"),
        QStringLiteral("create index Mahasiswa_Kelas on Mahasiswa (Kelas)"),
        QStringLiteral("create index Mahasiswa_Jurusan on Mahasiswa (Jurusan)"),
        QStringLiteral("create index MataKuliah_KodeMK on MataKuliah (KodeMK)"),
        QStringLiteral("create index Dosen_KodeDsn on Dosen (KodeDsn)"),
        QStringLiteral("create index DETAILDOSEN_KodeDsn on DETAILDOSEN (KodeDsn, KodeMK)"),
        QStringLiteral("create index Master_NIM on Master (NIM)"),
        QStringLiteral("create index TransNilai_NIM on TransNilai (NIM)"),
        QStringLiteral("create index TransNilai_Kelas on TransNilai (Kelas)"),
        QStringLiteral("create index Nilai_KodeMK_Kelas on Nilai (KodeMK, Kelas)"),
        QStringLiteral("create index Nilai_NIM on Nilai (NIM)"),
        QStringLiteral("create index PesertaHer_Nim on PesertaHer (Nim)"),
        QStringLiteral("create index NilaiHer_KodeMK_NIM on NilaiHer (KodeMK, NIM)"),
    };
    static const QStringList withHistory = statements + historyStatements() + holdStatements();
    return withHistory;
}

const QStringList& historyStatements() {
    static const QStringList statements{
        QStringLiteral("create table RiwayatNilai (Nomor INTEGER PRIMARY KEY, Waktu T, NamaOpr T, "
                       "Operasi T, Aksi T, NIM T, KodeMK T, Kelas T, AbsenLama N, TugasLama N, "
                       "UTSLama N, UASLama N, TotalLama N, GradeLama T, KetLama T, AbsenBaru N, "
                       "TugasBaru N, UTSBaru N, UASBaru N, TotalBaru N, GradeBaru T, KetBaru T)"),
        QStringLiteral("create index RiwayatNilai_NIM on RiwayatNilai (NIM, KodeMK)"),
    };
    return statements;
}

const QStringList& holdStatements() {
    static const QStringList statements{
        QStringLiteral("create table KunciKerja (Nomor INTEGER PRIMARY KEY, Apa T, NamaOpr T, "
                       "Komputer T, Program T, Sejak T, Denyut T)"),
        QStringLiteral("create unique index KunciKerja_Apa on KunciKerja (Apa)"),
    };
    return statements;
}

QString engineStatement(QString ddl) {
    // Column types: "T" and "N" are written short above for readability.
    static const QRegularExpression text(QStringLiteral("\\bT\\b"));
    static const QRegularExpression number(QStringLiteral("\\bN\\b"));
    ddl.replace(text, QStringLiteral("TEXT COLLATE NOCASE"));
    ddl.replace(number, QStringLiteral("NUMERIC"));
    return ddl;
}

namespace {

// A schema statement (T, N) as the server takes it: text compares through a
// collation that ignores letter case for every letter, numbers are numeric
// (whole numbers read back whole), and every table has the hidden row key
// tv_key as its last column, so statements that name no columns still fit.
QString serverStatement(QString ddl) {
    static const QRegularExpression text(QStringLiteral("\\bT\\b"));
    static const QRegularExpression number(QStringLiteral("\\bN\\b"));
    static const QRegularExpression key(QStringLiteral("\\bINTEGER PRIMARY KEY\\b"));
    ddl.replace(text, QStringLiteral("text collate tv_nocase"));
    ddl.replace(number, QStringLiteral("numeric"));
    ddl.replace(key, QStringLiteral("bigint generated by default as identity primary key"));
    if (ddl.startsWith(QLatin1String("create table"))) {
        ddl.chop(1);
        ddl += QStringLiteral(", tv_key bigint generated by default as identity)");
    }
    return ddl;
}

// The history written by the server itself, in the transaction of the change,
// with the operator and the operation the program's connection has set. It
// runs with its owner's rights, so nothing of the caller's session may steer
// it: its search path is fixed (the caller's temporary tables last) and it
// names its table with the schema it lives in.
QString serverHistoryTrigger() {
    const char* const marks[] = {"Absen", "Tugas", "UTS", "UAS", "Total", "Grade", "Ket"};
    QStringList oldCols, newCols, oldVals, newVals, changed;
    for (const char* m : marks) {
        oldCols << QString::fromLatin1(m) + QStringLiteral("Lama");
        newCols << QString::fromLatin1(m) + QStringLiteral("Baru");
        oldVals << QStringLiteral("old.") + QLatin1String(m);
        newVals << QStringLiteral("new.") + QLatin1String(m);
    }
    // A change of letter case alone is a change: text compares exactly here.
    for (const char* c : {"NIM", "KodeMK", "Kelas", "Grade", "Ket"})
        changed << QStringLiteral("old.%1 collate \"C\" is distinct from new.%1 collate \"C\"")
                       .arg(QLatin1String(c));
    for (const char* c : {"Absen", "Tugas", "UTS", "UAS", "Total"})
        changed << QStringLiteral("old.%1 is distinct from new.%1").arg(QLatin1String(c));
    const QString head = QStringLiteral(
        "insert into @schema@.RiwayatNilai (Waktu, NamaOpr, Operasi, Aksi, NIM, KodeMK, Kelas, ");
    const QString common = QStringLiteral("t, who, what, ");
    return QStringLiteral(
               "create or replace function tv_riwayat() returns trigger language plpgsql "
               "security definer set search_path = pg_catalog, @schema@, pg_temp as $$\n"
               "declare\n"
               "  t text := to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS');\n"
               "  who text := nullif(current_setting('tovarin.operator', true), '');\n"
               "  what text := nullif(current_setting('tovarin.operasi', true), '');\n"
               "begin\n"
               "  if tg_op = 'INSERT' then\n"
               "    %1%2) values (%3'TAMBAH', new.NIM, new.KodeMK, new.Kelas, %4);\n"
               "    return new;\n"
               "  elsif tg_op = 'UPDATE' then\n"
               "    if %5 then\n"
               "      %1%6, %2) values (%3'UBAH', new.NIM, new.KodeMK, new.Kelas, %7, %4);\n"
               "    end if;\n"
               "    return new;\n"
               "  else\n"
               "    %1%6) values (%3'HAPUS', old.NIM, old.KodeMK, old.Kelas, %7);\n"
               "    return old;\n"
               "  end if;\n"
               "end $$")
        .arg(head, newCols.join(QStringLiteral(", ")), common, newVals.join(QStringLiteral(", ")),
             changed.join(QStringLiteral(" or ")), oldCols.join(QStringLiteral(", ")),
             oldVals.join(QStringLiteral(", ")));
}

// The program's role keeps the holds; their numbers come from sequences.
QStringList holdGrants() {
    return {QStringLiteral("grant select, insert, update, delete on KunciKerja to "
                           "tovarin_program"),
            QStringLiteral("grant select, usage on all sequences in schema @schema@ to "
                           "tovarin_program")};
}

// Runs statements of the server's own dialect, "@schema@" naming the
// connection's schema, the one the tables are made in.
void runOnServer(Connection& connection, const QStringList& statements) {
    const auto session = connection.handle();
    QString schema;
    for (const QString& statement : statements) {
        QString s = statement;
        if (s.contains(QLatin1String("@schema@"))) {
            if (schema.isEmpty()) {
                auto stmt =
                    session->prepare(QStringLiteral("select quote_ident(current_schema())"));
                stmt->bind({});
                stmt->step();
                schema = stmt->value(0).toString();
            }
            s.replace(QLatin1String("@schema@"), schema);
        }
        // The statements are the server's own already: no translation.
        session->runScript(s);
    }
}

} // namespace

QStringList serverKeyIndexes() {
    // A grid reads its rows by the hidden key, a page at a time: without an
    // index each page would read the whole table.
    QStringList statements;
    for (const QString& s : schemaStatements())
        if (s.startsWith(QLatin1String("create table ")))
            statements << QStringLiteral(
                              "create unique index if not exists %1_tv_key on %1 (tv_key)")
                              .arg(s.section(QLatin1Char(' '), 2, 2));
    return statements;
}

QStringList serverSchemaStatements() {
    QStringList statements{
        // Letter case is ignored for every letter, as the office expects.
        QStringLiteral("create collation tv_nocase (provider = icu, locale = 'und-u-ks-level2', "
                       "deterministic = false)"),
    };
    for (const QString& s : schemaStatements())
        statements << serverStatement(s);
    statements << serverKeyIndexes();
    // The functions of the office's dialect that the server lacks.
    statements << QStringLiteral(
                      "create function iif(boolean, anycompatible, anycompatible) returns "
                      "anycompatible language sql immutable as "
                      "'select case when $1 then $2 else $3 end'")
               << QStringLiteral("create function val(text) returns numeric language sql "
                                 "immutable as $$select coalesce(substring($1 collate \"C\" "
                                 "from '^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))')::numeric, 0)$$")
               << QStringLiteral("create function val(numeric) returns numeric language sql "
                                 "immutable as 'select coalesce($1, 0)'")
               << QStringLiteral("create function mid(text, bigint, bigint) returns text language "
                                 "sql immutable strict as "
                                 "'select substr($1, greatest($2, 1)::int, greatest($3, 0)::int)'")
               << QStringLiteral("create function mid(text, bigint) returns text language sql "
                                 "immutable strict as 'select substr($1, greatest($2, 1)::int)'")
               << QStringLiteral("create function ucase(text) returns text language sql immutable "
                                 "strict as 'select upper($1)'")
               << QStringLiteral("create function lcase(text) returns text language sql immutable "
                                 "strict as 'select lower($1)'")
               << QStringLiteral("create function len(text) returns bigint language sql immutable "
                                 "strict as 'select length($1)'")
               << QStringLiteral("create function tovarin_fold(text) returns text language sql "
                                 "immutable strict as 'select lower($1)'")
               << QStringLiteral("create function tv_round(numeric, integer) returns numeric "
                                 "language sql immutable strict as "
                                 "'select trim_scale(round($1, $2))'")
               << QStringLiteral("create function tv_round(numeric) returns numeric language sql "
                                 "immutable strict as 'select round($1)'")
               << QStringLiteral("create function tv_concat(text, text) returns text language "
                                 "sql immutable as $$select case when $2 is null then $1 when $1 "
                                 "is null then $2 else $1 || ',' || $2 end$$")
               << QStringLiteral("create aggregate group_concat(text) (sfunc = tv_concat, "
                                 "stype = text)");
    return statements + serverRightsStatements();
}

QStringList serverRightsStatements() {
    QStringList statements{serverHistoryTrigger(),
                           QStringLiteral("create or replace trigger tv_riwayat after insert or "
                                          "update or delete on Nilai for each row execute "
                                          "function tv_riwayat()")};
    // The program's role changes the tables but only reads the operators
    // (for the login) and the history; the owner keeps the operators. The
    // report role only reads, and no password.
    statements << QStringLiteral(
        "do $$begin\n"
        "  if not exists (select from pg_roles where rolname = 'tovarin_program') then\n"
        "    create role tovarin_program nologin;\n"
        "  end if;\n"
        "  if not exists (select from pg_roles where rolname = 'tovarin_report') then\n"
        "    create role tovarin_report nologin;\n"
        "  end if;\n"
        "end$$");
    QStringList kept, read;
    for (const QString& t : tableNames()) {
        if (t != QLatin1String("Operator"))
            kept << t;
        if (t != QLatin1String("Operator") && t != QLatin1String("Kasir"))
            read << t;
    }
    statements << QStringLiteral("grant select, insert, update, delete on %1 to tovarin_program")
                      .arg(kept.join(QStringLiteral(", ")))
               << QStringLiteral("revoke insert, update, delete, truncate on Operator from "
                                 "tovarin_program")
               << QStringLiteral("grant select on Operator, RiwayatNilai to tovarin_program")
               << holdGrants()
               << QStringLiteral("revoke all on Operator, Kasir from tovarin_report")
               << QStringLiteral("grant select on %1, RiwayatNilai to tovarin_report")
                      .arg(read.join(QStringLiteral(", ")))
               << QStringLiteral("grant select (NamaOpr, Status, tv_key) on Operator to "
                                 "tovarin_report")
               << QStringLiteral("grant select (KodeKsr, NamaKsr, tv_key) on Kasir to "
                                 "tovarin_report");
    return statements;
}

void createServerSchema(Connection& connection) {
    Transaction transaction(connection);
    runOnServer(connection, serverSchemaStatements());
    transaction.commit();
}

namespace {

const QString uniqueNimIndex = QStringLiteral("Mahasiswa_NIM");

bool any(Connection& connection, const QString& sql) {
    auto stmt = connection.handle()->prepare(sql);
    stmt->bind({});
    return stmt->step();
}

bool hasHoldTable(Connection& connection) {
    return connection.TableNames().contains(QStringLiteral("KunciKerja"), Qt::CaseInsensitive);
}

bool hasUniqueNimIndex(Connection& connection) {
    if (connection.OnServer())
        return any(connection, QStringLiteral("select 1 from pg_index i join pg_class c on c.oid = "
                                              "i.indexrelid where c.relname = 'mahasiswa_nim' and "
                                              "c.relnamespace = current_schema()::regnamespace and "
                                              "i.indisunique"));
    return any(connection, QStringLiteral("select 1 from sqlite_master where type = 'index' and "
                                          "name = 'Mahasiswa_NIM' collate nocase and sql like "
                                          "'create unique%'"));
}

// Whether every table of a server database has the index of its hidden key
// (the file's row key needs none).
bool hasKeyIndexes(Connection& connection) {
    if (!connection.OnServer())
        return true;
    auto stmt = connection.handle()->prepare(QStringLiteral(
        "select count(*) from pg_class where relkind = 'i' and relnamespace = "
        "current_schema()::regnamespace and substr(relname, length(relname) - 6) = '_tv_key'"));
    stmt->bind({});
    return stmt->step() && stmt->value(0).toLongLong() >= serverKeyIndexes().size();
}

// The statement of the schema that makes `name`, as the engine takes it.
QString statementOf(Connection& connection, const QString& made) {
    for (const QString& s : schemaStatements())
        if (s.contains(made))
            return connection.OnServer() ? serverStatement(s) : engineStatement(s);
    return QString();
}

const SchemaGap holdGap{
    QStringLiteral("the table of holds KunciKerja (a class or working table open on one PC is "
                   "refused on another)"),
    QStringLiteral("tabel KunciKerja (kelas atau tabel kerja yang sedang dikerjakan di satu PC "
                   "tidak dapat dibuka di PC lain, sehingga pekerjaan tidak saling menimpa)")};
const SchemaGap nimGap{
    QStringLiteral("the unique index Mahasiswa_NIM (no student number given twice)"),
    QStringLiteral("indeks unik Mahasiswa_NIM (NIM yang sama tidak dapat diberikan dua kali)")};

const SchemaGap keyGap{
    QStringLiteral("the indexes of the tables' hidden keys (a grid reads a page without reading "
                   "the whole table)"),
    QStringLiteral("indeks kunci baris setiap tabel (tabel besar dibuka dengan cepat)")};

} // namespace

QList<SchemaGap> schemaGaps(Connection& connection) {
    QList<SchemaGap> gaps;
    if (!hasHoldTable(connection))
        gaps << holdGap;
    if (!hasUniqueNimIndex(connection))
        gaps << nimGap;
    if (!hasKeyIndexes(connection))
        gaps << keyGap;
    return gaps;
}

QString upgradeAdvice(Connection& connection) {
    if (!connection.OnServer())
        return QString();
    QStringList missing;
    for (const SchemaGap& gap : schemaGaps(connection))
        missing << QStringLiteral("- ") + gap.apa;
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("Database di server ini dibuat oleh versi Tovarin yang lebih lama dan "
                          "perlu diperbarui. Yang belum ada:\r%1\r\rMinta administrator "
                          "menjalankan sekali: tovarin-admin upgrade\rPekerjaan dapat "
                          "dilanjutkan seperti biasa.")
        .arg(missing.join(QLatin1Char('\r')));
}

SchemaUpgrade upgradeSchema(Connection& connection) {
    SchemaUpgrade result;
    Transaction transaction(connection);
    const bool server = connection.OnServer();
    // Nobody registers a student while the numbers are looked at and the
    // index is made; readers go on.
    if (server)
        connection.Execute(QStringLiteral("lock table Mahasiswa in share mode"));
    if (!hasHoldTable(connection)) {
        QStringList statements;
        for (const QString& s : holdStatements())
            statements << (server ? serverStatement(s) : engineStatement(s));
        if (server) {
            statements << holdGrants();
            runOnServer(connection, statements);
        } else {
            connection.handle()->runScript(statements.join(QStringLiteral(";\n")));
        }
        result.added << holdGap.what;
    }
    if (!hasUniqueNimIndex(connection)) {
        const QStringList twice = studentNumbersHeldTwice(connection);
        if (!twice.isEmpty()) {
            result.refused << nimGap.what +
                                  QStringLiteral(": not made while a number is held twice; give "
                                                 "these students numbers of their own, then run "
                                                 "the upgrade again:");
            for (const QString& line : twice)
                result.refused << QStringLiteral("  ") + line;
        } else {
            connection.handle()->runScript(QStringLiteral("drop index if exists Mahasiswa_NIM"));
            connection.handle()->runScript(statementOf(connection, uniqueNimIndex));
            result.added << nimGap.what;
        }
    }
    if (!hasKeyIndexes(connection)) {
        runOnServer(connection, serverKeyIndexes());
        result.added << keyGap.what;
    }
    transaction.commit();
    return result;
}

void createDatabase(const QString& path) {
    if (QFileInfo::exists(path))
        throw DbError(DbError::Kind::Open, path, QStringLiteral("berkas sudah ada"));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (rc != SQLITE_OK)
        throw DbError(DbError::Kind::Open, path,
                      db ? QString::fromUtf8(sqlite3_errmsg(db))
                         : QString::fromUtf8(sqlite3_errstr(rc)),
                      detail::causeOf(rc));
    QString script = QStringLiteral("begin;\n");
    for (const QString& s : schemaStatements())
        script += engineStatement(s) + QStringLiteral(";\n");
    script += QStringLiteral("commit;\n");
    char* error = nullptr;
    if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw DbError(DbError::Kind::Statement, QStringLiteral("schema"), message,
                      detail::causeOf(sqlite3_extended_errcode(db)));
    }
}

void bringUpToDate(sqlite3* db) {
    if (sqlite3_db_readonly(db, "main") != 0)
        return;
    makeStudentNumbersUnique(db);
    addHoldTable(db);
}

namespace {
bool hasRow(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return false;
    detail::Statement stmt(raw);
    return sqlite3_step(raw) == SQLITE_ROW;
}
} // namespace

void addHoldTable(sqlite3* db) {
    const char* const missing =
        "select 1 from main.sqlite_master where type = 'table' and name = 'Mahasiswa' collate "
        "nocase and not exists (select 1 from main.sqlite_master where type = 'table' and name "
        "= 'KunciKerja' collate nocase)";
    if (!hasRow(db, missing))
        return;
    if (sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    bool done = !hasRow(db, missing); // another program may have added it
    if (!done) {
        QString script;
        for (const QString& s : holdStatements())
            script += engineStatement(s) + QStringLiteral(";\n");
        done =
            sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (done)
        done = sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!done && sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
}

void makeStudentNumbersUnique(sqlite3* db) {
    if (sqlite3_db_readonly(db, "main") != 0)
        return;
    // Not yet unique, and it can be made so: a file that already holds a
    // number twice keeps its index, and the check names the numbers.
    const auto due = [db] {
        return hasRow(db, "select 1 from main.sqlite_master where type = 'index' and name = "
                          "'Mahasiswa_NIM' collate nocase and sql not like 'create unique%'") &&
               !hasRow(db, "select 1 from Mahasiswa where NIM is not null group by NIM having "
                           "count(*) > 1");
    };
    if (!due())
        return;
    if (sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    bool done = false;
    // Another program may have changed it in the meantime.
    if (due())
        done = sqlite3_exec(db,
                            "drop index Mahasiswa_NIM; create unique index Mahasiswa_NIM on "
                            "Mahasiswa (NIM); commit",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!done && sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
}

} // namespace tovarin::data
