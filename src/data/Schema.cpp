/*
 * Keeps the database's table and index statements as text in a short notation and turns them into
 * what SQLite or PostgreSQL accepts. One set of lists serves both: engineStatement spells the
 * column types for the file, serverStatement for the server. The functions that create or upgrade
 * a database run no list themselves; they wrap a session or a newly made file in a SchemaChange
 * and hand it to runSchemaSteps, which owns the transaction and the version.
 */
#include "Schema.h"

#include "Connection.h"
#include "DbError.h"
#include "SchemaSteps.h"
#include "SqliteError.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace tovarin::data {

const QStringList& tableNames() {
    // RiwayatNilai and KunciKerja are not among these names; historyStatements and holdStatements
    // create them.
    static const QStringList names{
        QStringLiteral("Kasir"),       QStringLiteral("Operator"),   QStringLiteral("Mahasiswa"),
        QStringLiteral("MataKuliah"),  QStringLiteral("Dosen"),      QStringLiteral("DETAILDOSEN"),
        QStringLiteral("TRDosen"),     QStringLiteral("Master"),     QStringLiteral("TransNilai"),
        QStringLiteral("Nilai"),       QStringLiteral("PesertaHer"), QStringLiteral("NilaiHer"),
        QStringLiteral("TRDaftarher"), QStringLiteral("TRNilaiHer")};
    return names;
}

const QStringList& officeStatements() {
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
        // Made unique by a later step (SchemaSteps.cpp) once no number is
        // held twice.
        QStringLiteral("create index Mahasiswa_NIM on Mahasiswa (NIM)"),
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
    return statements;
}

QString studentNumberIndex() {
    return QStringLiteral("create unique index Mahasiswa_NIM on Mahasiswa (NIM)");
}

const QStringList& schemaStatements() {
    static const QStringList statements = [] {
        // Tables come before the indexes on them, as the statements are meant to run in list
        // order.
        QStringList all = officeStatements() + historyStatements() + holdStatements();
        for (QString& s : all)
            if (s.startsWith(QLatin1String("create index Mahasiswa_NIM ")))
                s = studentNumberIndex();
        return all;
    }();
    return statements;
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

QString periodBefore() {
    return QStringLiteral("00000");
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

// Whole numbers read back whole; the hidden key comes last, so statements
// that name no columns still fit.
QString serverStatement(QString ddl) {
    static const QRegularExpression text(QStringLiteral("\\bT\\b"));
    static const QRegularExpression number(QStringLiteral("\\bN\\b"));
    static const QRegularExpression key(QStringLiteral("\\bINTEGER PRIMARY KEY\\b"));
    // The collation tv_nocase must exist in the database before a statement with a text column
    // runs.
    ddl.replace(text, QStringLiteral("text collate tv_nocase"));
    ddl.replace(number, QStringLiteral("numeric"));
    // "By default" still accepts a number given in the insert, where "always" would refuse it.
    ddl.replace(key, QStringLiteral("bigint generated by default as identity primary key"));
    if (ddl.startsWith(QLatin1String("create table"))) {
        // The closing parenthesis is taken off and put back after the key: "create table Master
        // (NIM T, KodeMK T)" ends in "KodeMK text collate tv_nocase, tv_key bigint generated by
        // default as identity)". Nothing may follow the parenthesis in the lists. Index statements
        // skip this.
        ddl.chop(1);
        ddl += QStringLiteral(", tv_key bigint generated by default as identity)");
    }
    return ddl;
}

void createServerSchema(Connection& connection) {
    runSchemaSteps(sessionChange(*connection.handle()), SchemaStart::Empty);
}

QString upgradeAdvice(Connection& connection) {
    if (!connection.OnServer())
        return QString();
    SchemaChange change = sessionChange(*connection.handle());
    QStringList missing;
    // This only reads, outside a transaction. A step that upgradeSchema left waiting is listed
    // here again, until the data lets it be made.
    for (const SchemaStep* step : missingSteps(change))
        missing << QStringLiteral("- ") + step->apa;
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("Database di server ini dibuat oleh versi Tovarin yang lebih lama dan "
                          "perlu diperbarui. Yang belum ada:\r%1\r\rMinta administrator "
                          "menjalankan sekali: tovarin-admin upgrade\rPekerjaan dapat "
                          "dilanjutkan seperti biasa.")
        .arg(missing.join(QLatin1Char('\r')));
}

SchemaUpgrade upgradeSchema(Connection& connection) {
    // Existing makes the runner refuse a database that has neither a version nor the table Nilai,
    // so an upgrade cannot fill a foreign database with tables.
    return runSchemaSteps(sessionChange(*connection.handle()), SchemaStart::Existing);
}

void createDatabase(const QString& path) {
    // Tested before the open, because SQLITE_OPEN_CREATE would open an existing file without
    // complaint.
    if (QFileInfo::exists(path))
        throw DbError(DbError::Kind::Open, path, QStringLiteral("berkas sudah ada"));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Declared ahead of the check of rc, since SQLite usually hands out a handle even when the
    // open fails and it has to be closed on that path too. Closing a null handle does nothing.
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (rc != SQLITE_OK)
        throw DbError(DbError::Kind::Open, path,
                      db ? QString::fromUtf8(sqlite3_errmsg(db))
                         : QString::fromUtf8(sqlite3_errstr(rc)),
                      detail::causeOf(rc));
    runSchemaSteps(fileChange(db, path), SchemaStart::Empty);
}

} // namespace tovarin::data
