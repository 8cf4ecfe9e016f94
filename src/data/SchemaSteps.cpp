// The schema's steps: one numbered list for the file and the server.
//
// Adding a step: append ONE entry at the end of the list in schemaSteps()
// below, numbered one more than the last, with
//   - what: what it makes, in English, the list's own description,
//   - apa:  the same in Indonesian (the login's note on an older server,
//           tovarin-admin upgrade),
//   - make: what it does, as statements written once in the schema's own
//           dialect (T for text, N for number; see Schema.h), run with
//           change.run({...}); where the server needs text of its own
//           (rights, a trigger, a function), write it right there with
//           change.runOwn({...}) inside `if (change.onServer())`, and the
//           file's own text likewise under `else`.
// For example, a column of the history:
//   {6, QStringLiteral("the column ... of the history"),
//    QStringLiteral("kolom ... pada riwayat nilai"),
//    [](SchemaChange& change) {
//        change.run({QStringLiteral("alter table RiwayatNilai add column Peran T")});
//    }},
// That is all: a new database runs every step, an older one the steps after
// its version, all in one transaction, at the file's opening or by
// tovarin-admin upgrade on a server, and the version is the last number.
// Never change or renumber a step that has been released: a database that has
// it will not run it again; correct it with a new step.
// A table a step makes on the server gets its hidden key and the key's index
// from change.run (serverStatement); give the program's role its rights to
// it (tovarin_program) and the report role read access (tovarin_report).
// A step that changes what the server's history trigger writes (a column of
// RiwayatNilai filled from Nilai, see history::markColumns) makes it again
// with change.runOwn({serverHistoryTrigger()}): the trigger is written from
// the newest columns. The file's triggers follow by themselves (History.cpp).
// Tests: test_schemasteps brings every earlier version to the newest on both
// engines; it needs no change for a new step.
// `present` and `waitsFor` are for the first steps, which bring what a
// database made before the numbering may or may not have; a later step needs
// neither (but a column added to a table that a first step makes again where
// it is missing, as the history's Login: it is made again with it), and must
// not rely on a step that may wait (the unique student numbers).

#include "SchemaSteps.h"

#include "HealthCheck.h"
#include "History.h"

namespace tovarin::data {

namespace {

// Statements that also run on a database that may have what they make
// already (one of version 0).
QStringList ifMissing(const QStringList& statements) {
    QStringList result;
    for (QString s : statements) {
        for (const char* made : {"create table ", "create index ", "create unique index "})
            if (s.startsWith(QLatin1String(made))) {
                s.insert(int(qstrlen(made)), QStringLiteral("if not exists "));
                break;
            }
        result << s;
    }
    return result;
}

// The functions of the office's dialect that the server lacks.
QStringList serverFunctions() {
    return {
        // Letter case is ignored for every letter, as the office expects.
        QStringLiteral("create collation if not exists tv_nocase (provider = icu, locale = "
                       "'und-u-ks-level2', deterministic = false)"),
        QStringLiteral("create or replace function iif(boolean, anycompatible, anycompatible) "
                       "returns anycompatible language sql immutable as "
                       "'select case when $1 then $2 else $3 end'"),
        QStringLiteral("create or replace function val(text) returns numeric language sql "
                       "immutable as $$select coalesce(substring($1 collate \"C\" "
                       "from '^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))')::numeric, 0)$$"),
        QStringLiteral("create or replace function val(numeric) returns numeric language sql "
                       "immutable as 'select coalesce($1, 0)'"),
        QStringLiteral("create or replace function mid(text, bigint, bigint) returns text "
                       "language sql immutable strict as "
                       "'select substr($1, greatest($2, 1)::int, greatest($3, 0)::int)'"),
        QStringLiteral("create or replace function mid(text, bigint) returns text language sql "
                       "immutable strict as 'select substr($1, greatest($2, 1)::int)'"),
        QStringLiteral("create or replace function ucase(text) returns text language sql "
                       "immutable strict as 'select upper($1)'"),
        QStringLiteral("create or replace function lcase(text) returns text language sql "
                       "immutable strict as 'select lower($1)'"),
        QStringLiteral("create or replace function len(text) returns bigint language sql "
                       "immutable strict as 'select length($1)'"),
        QStringLiteral("create or replace function tovarin_fold(text) returns text language sql "
                       "immutable strict as 'select lower($1)'"),
        QStringLiteral("create or replace function tv_round(numeric, integer) returns numeric "
                       "language sql immutable strict as 'select trim_scale(round($1, $2))'"),
        QStringLiteral("create or replace function tv_round(numeric) returns numeric language "
                       "sql immutable strict as 'select round($1)'"),
        QStringLiteral("create or replace function tv_concat(text, text) returns text language "
                       "sql immutable as $$select case when $2 is null then $1 when $1 is null "
                       "then $2 else $1 || ',' || $2 end$$"),
        QStringLiteral("create or replace aggregate group_concat(text) (sfunc = tv_concat, "
                       "stype = text)"),
    };
}

// The program's role changes the office's tables; the report role reads them.
QStringList serverRolesAndRights() {
    const QString tables = tableNames().join(QStringLiteral(", "));
    return {
        QStringLiteral(
            "do $$begin\n"
            "  if not exists (select from pg_roles where rolname = 'tovarin_program') then\n"
            "    create role tovarin_program nologin;\n"
            "  end if;\n"
            "  if not exists (select from pg_roles where rolname = 'tovarin_report') then\n"
            "    create role tovarin_report nologin;\n"
            "  end if;\n"
            "end$$"),
        QStringLiteral("grant select, insert, update, delete on %1 to tovarin_program").arg(tables),
        QStringLiteral("grant select on %1 to tovarin_report").arg(tables),
    };
}

// How the server's history trigger is written: as the history first had it
// (the step that made the history keeps making it so), since the step that
// guards it, and since the step that gave the history the login.
enum class TriggerForm { First, Guarded, WithLogin };

// The history written by the server itself, in the transaction of the change,
// with the operator and the operation the program's connection has set.
// Guarded: it runs with its owner's rights, so nothing of the caller's session
// may steer it: its search path is fixed (the caller's temporary tables last)
// and it names its table with the schema it lives in. With the login: it
// records the login the change came through (session_user, which no session
// can set), beside the operator's name, which any session can.
QString serverHistoryTrigger(TriggerForm form = TriggerForm::WithLogin) {
    const bool guarded = form != TriggerForm::First;
    const bool login = form == TriggerForm::WithLogin;
    QStringList oldCols, newCols, oldVals, newVals, changed;
    for (const history::MarkColumn& m : history::markColumns()) {
        oldCols << m.name + QStringLiteral("Lama");
        newCols << m.name + QStringLiteral("Baru");
        oldVals << QStringLiteral("old.") + m.name;
        newVals << QStringLiteral("new.") + m.name;
    }
    // A change of letter case alone is a change: text compares exactly here.
    QStringList textColumns{QStringLiteral("NIM"), QStringLiteral("KodeMK"),
                            QStringLiteral("Kelas")};
    QStringList numberColumns;
    for (const history::MarkColumn& m : history::markColumns())
        (m.text ? textColumns : numberColumns) << m.name;
    for (const QString& c : textColumns)
        changed
            << QStringLiteral("old.%1 collate \"C\" is distinct from new.%1 collate \"C\"").arg(c);
    for (const QString& c : numberColumns)
        changed << QStringLiteral("old.%1 is distinct from new.%1").arg(c);
    const QString head =
        QStringLiteral("insert into %1RiwayatNilai (Waktu, NamaOpr, %2Operasi, Aksi, NIM, KodeMK, "
                       "Kelas, ")
            .arg(guarded ? QStringLiteral("@schema@.") : QString(),
                 login ? QStringLiteral("Login, ") : QString());
    const QString common =
        login ? QStringLiteral("t, who, session_user, what, ") : QStringLiteral("t, who, what, ");
    const QString path = guarded ? QStringLiteral("= pg_catalog, @schema@, pg_temp")
                                 : QStringLiteral("from current");
    return QStringLiteral(
               "create or replace function tv_riwayat() returns trigger language plpgsql "
               "security definer set search_path %8 as $$\n"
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
             oldVals.join(QStringLiteral(", ")), path);
}

// The rights as they stand since the step that guards the history: the
// program's role only reads the operators (the login does), so no clerk's
// PC makes an administrator; the owner keeps them. The report role reads
// neither password column.
QStringList serverGuardedRights() {
    return {
        serverHistoryTrigger(TriggerForm::Guarded),
        QStringLiteral("revoke insert, update, delete, truncate on Operator from "
                       "tovarin_program"),
        QStringLiteral("revoke all on Operator, Kasir from tovarin_report"),
        QStringLiteral("grant select (NamaOpr, Status, tv_key) on Operator to tovarin_report"),
        QStringLiteral("grant select (KodeKsr, NamaKsr, tv_key) on Kasir to tovarin_report"),
    };
}

// The tables of a server database whose hidden key has no index of its own.
std::vector<QVariantList> keysWithoutIndex(SchemaChange& change) {
    return change.rows(QStringLiteral(
        "select c.relname from pg_class c join pg_attribute a on a.attrelid = c.oid and "
        "a.attname = 'tv_key' where c.relkind = 'r' and c.relnamespace = "
        "current_schema()::regnamespace and not exists (select 1 from pg_index i where "
        "i.indrelid = c.oid and i.indisunique and i.indnatts = 1 and a.attnum = any(i.indkey)) "
        "order by c.relname"));
}

} // namespace

const std::vector<SchemaStep>& schemaSteps() {
    static const std::vector<SchemaStep> steps{
        {1, QStringLiteral("the office's fourteen tables and their indexes"),
         QStringLiteral("empat belas tabel kantor beserta indeksnya"),
         [](SchemaChange& change) {
             if (change.onServer())
                 change.runOwn(serverFunctions());
             change.run(ifMissing(officeStatements()));
             if (change.onServer())
                 change.runOwn(serverRolesAndRights());
         },
         [](SchemaChange& change) { return change.hasTables(tableNames()); }},

        {2,
         QStringLiteral("the history of grade changes RiwayatNilai"),
         QStringLiteral("tabel RiwayatNilai (riwayat perubahan nilai)"),
         [](SchemaChange& change) {
             change.run(ifMissing(historyStatements()));
             // The program's role only reads the history; the server's
             // trigger writes it. On the file each connection installs its
             // own triggers (History.h).
             if (change.onServer())
                 change.runOwn({serverHistoryTrigger(TriggerForm::First),
                                QStringLiteral("create or replace trigger tv_riwayat after insert "
                                               "or update or delete on Nilai for each row "
                                               "execute function tv_riwayat()"),
                                QStringLiteral("grant select on RiwayatNilai to tovarin_program, "
                                               "tovarin_report")});
         },
         [](SchemaChange& change) { return change.hasTable(QStringLiteral("RiwayatNilai")); },
         {},
         true},

        {3,
         QStringLiteral("the table of holds KunciKerja (a class or working table open on one PC "
                        "is refused on another)"),
         QStringLiteral("tabel KunciKerja (kelas atau tabel kerja yang sedang dikerjakan di satu "
                        "PC tidak dapat dibuka di PC lain, sehingga pekerjaan tidak saling "
                        "menimpa)"),
         [](SchemaChange& change) {
             change.run(ifMissing(holdStatements()));
             // The program's role keeps the holds; their numbers come from
             // sequences.
             if (change.onServer())
                 change.runOwn({QStringLiteral("grant select, insert, update, delete on "
                                               "KunciKerja to tovarin_program"),
                                QStringLiteral("grant select, usage on all sequences in schema "
                                               "%1 to tovarin_program")});
         },
         [](SchemaChange& change) { return change.hasTable(QStringLiteral("KunciKerja")); },
         {},
         true},

        {4,
         QStringLiteral("the indexes of the tables' hidden keys (a grid reads a page without "
                        "reading the whole table)"),
         QStringLiteral("indeks kunci baris setiap tabel (tabel besar dibuka dengan cepat)"),
         [](SchemaChange& change) {
             // The file's row key needs none.
             QStringList statements;
             for (const QVariantList& row : keysWithoutIndex(change))
                 statements << QStringLiteral(
                                   "create unique index if not exists %1_tv_key on %1 (tv_key)")
                                   .arg(row.value(0).toString());
             change.runOwn(statements);
         },
         [](SchemaChange& change) {
             return !change.onServer() || keysWithoutIndex(change).empty();
         },
         {},
         true},

        {5, QStringLiteral("the unique index Mahasiswa_NIM (no student number given twice)"),
         QStringLiteral("indeks unik Mahasiswa_NIM (NIM yang sama tidak dapat diberikan dua "
                        "kali)"),
         [](SchemaChange& change) {
             change.runOwn({QStringLiteral("drop index if exists Mahasiswa_NIM")});
             change.run({studentNumberIndex()});
         },
         // Missing while the index of the numbers is there but not unique
         // (as every database has it before this step, and keeps it while
         // the step waits).
         [](SchemaChange& change) {
             return change.hasIndex(QStringLiteral("Mahasiswa_NIM"), true) ||
                    !change.hasIndex(QStringLiteral("Mahasiswa_NIM"));
         },
         // Nobody registers a student while the numbers are looked at and
         // the index is made; readers go on.
         [](SchemaChange& change) {
             change.lockForWriting(QStringLiteral("Mahasiswa"));
             QStringList lines = studentNumbersHeldTwice(
                 [&change](const QString& sql) { return change.rows(sql); });
             if (!lines.isEmpty())
                 lines.prepend(QStringLiteral("belum dibuat selama satu NIM dipakai dua "
                                              "mahasiswa; beri mereka NIM sendiri-sendiri, lalu "
                                              "jalankan upgrade lagi:"));
             return lines;
         }},

        {6,
         QStringLiteral("the letterhead and the record of backups kept on the server "
                        "(KopSurat, CadanganServer; every PC prints the office's own "
                        "letterhead)"),
         QStringLiteral("kop surat dan catatan cadangan disimpan di server (KopSurat, "
                        "CadanganServer; setiap PC mencetak kop kantor sendiri)"),
         [](SchemaChange& change) {
             // The file keeps its letterhead in kop.txt and its copies in
             // its backup folder.
             if (!change.onServer())
                 return;
             change.run({QStringLiteral("create table KopSurat (Isi T)")});
             change.runOwn(
                 {QStringLiteral("create table CadanganServer (Waktu timestamptz not null "
                                 "default now(), Berkas text, Oleh text not null default "
                                 "session_user, tv_key bigint generated by default as "
                                 "identity)"),
                  QStringLiteral("create unique index CadanganServer_tv_key on CadanganServer "
                                 "(tv_key)"),
                  // The letterhead is the office's: the owner changes it.
                  QStringLiteral("grant select on KopSurat to tovarin_program, tovarin_report"),
                  QStringLiteral("grant select, insert (Berkas) on CadanganServer to "
                                 "tovarin_program"),
                  QStringLiteral("grant select on CadanganServer to tovarin_report"),
                  // A clerk's backup (pg_dump) reads every sequence.
                  QStringLiteral("grant select, usage on all sequences in schema %1 to "
                                 "tovarin_program")});
         }},

        {7,
         QStringLiteral("the rights of the roles: only the database's owner changes the "
                        "operators, the reports read no password, and a clerk's session cannot "
                        "steer the history's trigger"),
         QStringLiteral("hak akses di server: hanya pemilik database yang mengubah data "
                        "operator, laporan tidak membaca password, dan riwayat nilai tidak dapat "
                        "dialihkan"),
         [](SchemaChange& change) {
             // The file has no roles; its triggers are the program's own.
             if (change.onServer())
                 change.runOwn(serverGuardedRights());
         }},

        {8,
         QStringLiteral("the column Login of the history RiwayatNilai (the login a grade was "
                        "changed through, beside the operator's name)"),
         QStringLiteral("kolom Login pada RiwayatNilai (login yang dipakai mengubah nilai, di "
                        "samping nama operator)"),
         [](SchemaChange& change) {
             change.run({QStringLiteral("alter table RiwayatNilai add column Login T")});
             // The server's trigger fills it; the file's triggers follow by
             // themselves (History.cpp).
             if (change.onServer())
                 change.runOwn({serverHistoryTrigger()});
         },
         // The history's own step makes the table again where it went
         // missing (a file copied in from before the history), as it first
         // was: the column is then added again, whatever the version.
         [](SchemaChange& change) {
             return change.hasColumn(QStringLiteral("RiwayatNilai"), QStringLiteral("Login"));
         },
         {},
         true},

        {9,
         QStringLiteral("the lecturers' web accounts AkunDosen (a lecturer enters the marks of "
                        "his own classes in tovarin-web)"),
         QStringLiteral("tabel AkunDosen (akun web dosen untuk mengisi nilai kelasnya sendiri)"),
         [](SchemaChange& change) {
             change.run({QStringLiteral("create table AkunDosen (KodeDsn T, Sandi T, "
                                        "HarusGanti N default 1, GagalMasuk N default 0, "
                                        "TerkunciSampai T, Diubah T)"),
                         QStringLiteral("create unique index AkunDosen_KodeDsn on AkunDosen "
                                        "(KodeDsn)")});
             // The hashes are the web's: its login role (in tovarin_web)
             // reads and writes them; the office sets a first password as
             // the owner. The program's role reads them (as it reads the
             // operators' for the login): a clerk's backup copies every
             // table. It changes none; the reports do not see them.
             if (change.onServer())
                 change.runOwn(
                     {QStringLiteral("do $$begin\n"
                                     "  if not exists (select from pg_roles where rolname = "
                                     "'tovarin_web') then\n"
                                     "    create role tovarin_web nologin;\n"
                                     "  end if;\n"
                                     "end$$"),
                      QStringLiteral("revoke all on AkunDosen from public"),
                      QStringLiteral("grant select, update on AkunDosen to tovarin_web"),
                      QStringLiteral("grant select on AkunDosen to tovarin_program")});
         }},

        {10,
         QStringLiteral("the column Sesi of the working tables TRDosen, TRDaftarher and "
                        "TRNilaiHer (each PC keeps working rows of its own)"),
         QStringLiteral("kolom Sesi pada tabel kerja TRDosen, TRDaftarher dan TRNilaiHer (tiap "
                        "PC memakai baris kerjanya sendiri)"),
         [](SchemaChange& change) {
             change.run({QStringLiteral("alter table TRDosen add column Sesi T"),
                         QStringLiteral("alter table TRDaftarher add column Sesi T"),
                         QStringLiteral("alter table TRNilaiHer add column Sesi T")});
         }},
    };
    return steps;
}

} // namespace tovarin::data
