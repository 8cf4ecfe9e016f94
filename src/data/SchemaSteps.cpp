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

#include "Backup.h"
#include "HealthCheck.h"
#include "History.h"

#include <QDate>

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

// The role of tovarin-web's login, which reads and changes the accounts of
// the web.
QString webRole() {
    return QStringLiteral("do $$begin\n"
                          "  if not exists (select from pg_roles where rolname = "
                          "'tovarin_web') then\n"
                          "    create role tovarin_web nologin;\n"
                          "  end if;\n"
                          "end$$");
}

// A table of web accounts (WebAccount.h) keyed by `key`. The hashes are the
// web's: its login role (in tovarin_web) reads them and changes a password;
// the office sets a first password as the owner. The program's role reads
// them (as it reads the operators' for the login): a clerk's backup copies
// every table. It changes none; the reports do not see them.
void makeWebAccounts(SchemaChange& change, const QString& table, const QString& key) {
    change.run({QStringLiteral("create table %1 (%2 T, Sandi T, HarusGanti N default 1, "
                               "GagalMasuk N default 0, TerkunciSampai T, Diubah T)")
                    .arg(table, key),
                QStringLiteral("create unique index %1_%2 on %1 (%2)").arg(table, key)});
    if (change.onServer())
        change.runOwn({webRole(), QStringLiteral("revoke all on %1 from public").arg(table),
                       QStringLiteral("grant select, update on %1 to tovarin_web").arg(table),
                       QStringLiteral("grant select on %1 to tovarin_program").arg(table)});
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
// guards it, since the step that gave the history the login, and since the
// final grades.
// First: the history's trigger as the step that makes the history installs it,
// as databases of earlier versions have it (the step that guards it replaces
// it, and its tests start from a database with it).
enum class TriggerForm { First, Guarded, WithLogin, WithFinalGrades };

// The history written by the server itself, in the transaction of the change,
// with the operator and the operation the program's connection has set.
// Guarded: it runs with its owner's rights, so nothing of the caller's session
// may steer it: its search path is fixed (the caller's temporary tables last)
// and it names its table with the schema it lives in. With the login: it
// records the login the change came through (session_user, which no session
// can set), beside the operator's name, which any session can. With the final
// grades: the period, a correction's reason and approver (tv_izin), and a
// remedial mark folded into a final row recorded as such.
QString serverHistoryTrigger(TriggerForm form = TriggerForm::WithFinalGrades) {
    const bool guarded = form != TriggerForm::First;
    const bool login = form == TriggerForm::WithLogin || form == TriggerForm::WithFinalGrades;
    const bool lifecycle = form == TriggerForm::WithFinalGrades;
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
        QStringLiteral("insert into %1RiwayatNilai (Waktu, NamaOpr, %2Operasi, %3Aksi, NIM, "
                       "KodeMK, Kelas, ")
            .arg(guarded ? QStringLiteral("@schema@.") : QString(),
                 login ? QStringLiteral("Login, ") : QString(),
                 lifecycle ? QStringLiteral("Periode, Alasan, Pengesah, ") : QString());
    const auto context = [login, lifecycle](const char* side) {
        return (login ? QStringLiteral("t, who, session_user, what, ")
                      : QStringLiteral("t, who, what, ")) +
               (lifecycle ? QStringLiteral("%1.Periode, why, approver, ").arg(QLatin1String(side))
                          : QString());
    };
    const QString path = guarded ? QStringLiteral("= pg_catalog, @schema@, pg_temp")
                                 : QStringLiteral("from current");
    // A correction's reason and approver (tv_izin), and a remedial mark
    // folded into a final row (the lock lets only that through otherwise).
    const QString reason =
        lifecycle ? QStringLiteral("  select i.Alasan, i.Pengesah into why, approver from "
                                   "@schema@.tv_izin i where i.Xid = pg_current_xact_id()::text;\n")
                  : QString();
    const QString remedial =
        lifecycle ? QStringLiteral("      if why is null and exists (select 1 from "
                                   "@schema@.StatusNilai s where s.Periode = new.Periode and "
                                   "s.KodeMK = new.KodeMK and s.Kelas = new.Kelas and s.Status = "
                                   "'Final') then\n"
                                   "        why := 'Ujian her';\n"
                                   "      end if;\n")
                  : QString();
    return QStringLiteral(
               "create or replace function tv_riwayat() returns trigger language plpgsql "
               "security definer set search_path %8 as $$\n"
               "declare\n"
               "  t text := to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS');\n"
               "  who text := nullif(current_setting('tovarin.operator', true), '');\n"
               "  what text := nullif(current_setting('tovarin.operasi', true), '');\n"
               "  why text;\n"
               "  approver text;\n"
               "begin\n"
               "%9"
               "  if tg_op = 'INSERT' then\n"
               "    %1%2) values (%3'TAMBAH', new.NIM, new.KodeMK, new.Kelas, %4);\n"
               "    return new;\n"
               "  elsif tg_op = 'UPDATE' then\n"
               "    if %5 then\n"
               "%10"
               "      %1%6, %2) values (%3'UBAH', new.NIM, new.KodeMK, new.Kelas, %7, %4);\n"
               "    end if;\n"
               "    return new;\n"
               "  else\n"
               "    %1%6) values (%11'HAPUS', old.NIM, old.KodeMK, old.Kelas, %7);\n"
               "    return old;\n"
               "  end if;\n"
               "end $$")
        .arg(head, newCols.join(QStringLiteral(", ")), context("new"),
             newVals.join(QStringLiteral(", ")), changed.join(QStringLiteral(" or ")),
             oldCols.join(QStringLiteral(", ")), oldVals.join(QStringLiteral(", ")), path, reason)
        .arg(remedial, context("old"));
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

// The schema's own name, quoted, for the definer functions' search path.
QString schemaName(SchemaChange& change) {
    return change.rows(QStringLiteral("select quote_ident(current_schema())"))
        .front()
        .value(0)
        .toString();
}

// The current academic period the upgrade makes: the half year of today
// (Ganjil from August to January, Genap from February to July).
QStringList firstPeriod() {
    const QDate day = backup::today();
    const bool ganjil = day.month() >= 8 || day.month() == 1;
    const int year = day.month() >= 8 ? day.year() : day.year() - 1;
    const QString code = QStringLiteral("%1%2").arg(year).arg(ganjil ? 1 : 2);
    const QDate from = ganjil ? QDate(year, 8, 1) : QDate(year + 1, 2, 1);
    const QDate to = ganjil ? QDate(year + 1, 1, 31) : QDate(year + 1, 7, 31);
    return {code,
            QStringLiteral("%1/%2 %3")
                .arg(year)
                .arg(year + 1)
                .arg(ganjil ? QStringLiteral("Ganjil") : QStringLiteral("Genap")),
            from.toString(Qt::ISODate), to.toString(Qt::ISODate)};
}

// The tables whose rows record the period they were given in.
const QStringList periodTables{QStringLiteral("Nilai"), QStringLiteral("PesertaHer"),
                               QStringLiteral("NilaiHer")};

// Academic periods: the table, the current one, the rows of before it, and
// the period filled in by the database at every insert that names none.
void makePeriods(SchemaChange& change) {
    change.run({QStringLiteral("create table Periode (Kode T, Nama T, Mulai T, Selesai T, "
                               "Aktif N default 0)"),
                QStringLiteral("create unique index Periode_Kode on Periode (Kode)")});
    QStringList columns;
    for (const QString& table : periodTables)
        columns << QStringLiteral("alter table %1 add column Periode T").arg(table);
    columns << QStringLiteral("create index Nilai_Periode on Nilai (Periode, KodeMK, Kelas)");
    change.run(columns);
    const QStringList first = firstPeriod();
    QStringList rows{
        QStringLiteral("insert into Periode (Kode, Nama, Mulai, Selesai, Aktif) values "
                       "('%1', '%2', '%3', '%4', 1)")
            .arg(first[0], first[1], first[2], first[3]),
        // What was stored before the periods belongs to the one before the
        // first (the office may rename it).
        QStringLiteral("insert into Periode (Kode, Nama, Mulai, Selesai, Aktif) select '%1', "
                       "'sebelum %2', '', '', 0 where exists (select 1 from Nilai) or exists "
                       "(select 1 from PesertaHer) or exists (select 1 from NilaiHer) or exists "
                       "(select 1 from RiwayatNilai)")
            .arg(periodBefore(), first[0])};
    for (const QString& table : periodTables)
        rows << QStringLiteral("update %1 set Periode = '%2' where Periode is null")
                    .arg(table, periodBefore());
    change.runOwn(rows);
    QStringList fill;
    if (change.onServer()) {
        fill << QStringLiteral(
                    "create or replace function tv_periode_isi() returns trigger language "
                    "plpgsql security definer set search_path = pg_catalog, %1, pg_temp as $$\n"
                    "begin\n"
                    "  if new.Periode is null then\n"
                    "    new.Periode := (select p.Kode from %1.Periode p where p.Aktif = 1 "
                    "order by p.Kode limit 1);\n"
                    "  end if;\n"
                    "  return new;\n"
                    "end $$")
                    .arg(schemaName(change));
        for (const QString& table : periodTables)
            fill << QStringLiteral("create or replace trigger tv_periode_isi before insert on %1 "
                                   "for each row execute function tv_periode_isi()")
                        .arg(table);
        fill << QStringLiteral("grant select, insert, update, delete on Periode to "
                               "tovarin_program")
             << QStringLiteral("grant select on Periode to tovarin_report")
             << QStringLiteral("grant select, usage on all sequences in schema %1 to "
                               "tovarin_program");
    } else {
        for (const QString& table : periodTables)
            fill << QStringLiteral("create trigger tv_periode_%1 after insert on %1 when "
                                   "new.Periode is null begin update %1 set Periode = (select "
                                   "p.Kode from Periode p where p.Aktif = 1 order by p.Kode "
                                   "limit 1) where rowid = new.rowid; end")
                        .arg(table);
    }
    change.runOwn(fill);
}

// The history's period (that of before the periods for the rows of before),
// and a correction's reason and approver.
void makeHistoryOfFinalGrades(SchemaChange& change) {
    QStringList columns;
    for (const char* column : {"Periode", "Alasan", "Pengesah"})
        if (!change.hasColumn(history::tableName(), QLatin1String(column)))
            columns << QStringLiteral("alter table RiwayatNilai add column %1 T")
                           .arg(QLatin1String(column));
    change.run(columns);
    change.runOwn({QStringLiteral("update RiwayatNilai set Periode = '%1' where Periode is null "
                                  "and exists (select 1 from Periode p where p.Kode = '%1')")
                       .arg(periodBefore())});
    if (change.onServer())
        change.runOwn({serverHistoryTrigger(TriggerForm::WithFinalGrades)});
}

// Whether the two sides of a column are the same (null the same as null).
QString same(bool server, const QString& column) {
    return server ? QStringLiteral("old.%1 is not distinct from new.%1").arg(column)
                  : QStringLiteral("old.%1 is new.%1").arg(column);
}

// Whether the class of a row (old or new) is final in the row's period.
QString finalClass(const QString& side, const QString& period) {
    return QStringLiteral("exists (select 1 from StatusNilai s where s.Periode = %2 and "
                          "s.KodeMK = %1.KodeMK and s.Kelas = %1.Kelas and s.Status = 'Final')")
        .arg(side, period);
}

// What the remedial save alone makes of a final row: the total from the
// remedial mark (30 % of the total, 70 % of the mark), then the grade from
// the total and the remark from the grade, the marks left as they are.
QString remedialChange(bool server) {
    QStringList kept;
    for (const char* c : {"Absen", "Tugas", "UTS", "UAS", "NIM", "KodeMK", "Kelas", "Periode"})
        kept << same(server, QLatin1String(c));
    const QString grade = QStringLiteral(
        "case when new.Total = 0 then 'E' when new.Total < 60 then 'D' when new.Total < 75 then "
        "'C' when new.Total < 85 then 'B' else 'A' end");
    const QString remark = QStringLiteral(
        "case when upper(new.Grade) in ('E', 'D') then 'GAGAL' when upper(new.Grade) = 'A' then "
        "'MEMUASKAN' when upper(new.Grade) = 'B' then 'BAIK' else 'CUKUP' end");
    return QStringLiteral(
               "(%1 and ((upper(new.Grade) = upper(old.Grade) and upper(new.Ket) = upper(old.Ket) "
               "and exists (select 1 from NilaiHer h where h.NIM = new.NIM and h.KodeMK = "
               "new.KodeMK and abs(new.Total - round(old.Total * 0.3 + h.Nilai * 0.7, 9)) < "
               "0.000001)) or (%2 and upper(old.Ket) in ('KURANG', 'GAGAL') and upper(new.Grade) "
               "= %3 and (upper(new.Ket) = upper(old.Ket) or upper(new.Ket) = %4) and exists "
               "(select 1 from NilaiHer h where h.NIM = new.NIM and h.KodeMK = new.KodeMK))))")
        .arg(kept.join(QStringLiteral(" and ")), same(server, QStringLiteral("Total")), grade,
             remark);
}

// The columns that place a row: its student, course, class and period.
const QStringList placeColumns{QStringLiteral("NIM"), QStringLiteral("KodeMK"),
                               QStringLiteral("Kelas"), QStringLiteral("Periode")};

// The columns of a row's marks and results.
QStringList markColumnNames() {
    QStringList names;
    for (const history::MarkColumn& m : history::markColumns())
        names << m.name;
    return names;
}

// Whether any of the columns changed.
QString anyChanged(bool server, const QStringList& columns) {
    QStringList changed;
    for (const QString& c : columns)
        changed << QStringLiteral("not ") + same(server, c);
    return QLatin1Char('(') + changed.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// Whether anything of a row that the lock keeps changed.
QString lockedChange(bool server) {
    return anyChanged(server, placeColumns + markColumnNames());
}

// The end of a row trigger's function: the row it was given.
const QString returnedRow = QStringLiteral("  if tg_op = 'DELETE' then\n"
                                           "    return old;\n"
                                           "  end if;\n"
                                           "  return new;\n"
                                           "end $$");

const QString lockedText = QStringLiteral(
    "Nilai kelas ini sudah final: nilainya hanya dapat diubah lewat perbaikan nilai oleh bagian "
    "akademik");

// The server's lock on a final class's grades (tv_final, for the rows
// changed and deleted; a new row is checked where it is given its period,
// tv_nilai_baru). `definer` is the function's security clause, `permitted`
// whether a correction's permission is given. An update that changes
// nothing the lock keeps passes at once (tested here rather than in the
// trigger's condition, which costs the server more for each statement of
// one row); a row changed within its class looks up the class once.
QString serverLockFunction(const QString& definer, const QString& permitted) {
    const QString newPeriod = QStringLiteral("coalesce(new.Periode, (select p.Kode from Periode "
                                             "p where p.Aktif = 1 order by p.Kode limit 1))");
    const QString sameClass = QStringLiteral(
        "(new.Periode = old.Periode and new.KodeMK = old.KodeMK and new.Kelas = old.Kelas)");
    return (QStringLiteral(
                "create or replace function tv_final() returns trigger language plpgsql %1 as $$\n"
                "begin\n"
                // (the permission is looked up last)
                "  if tg_op = 'INSERT' then\n"
                "    if %3 then\n"
                "      if not %2 then\n"
                "        raise exception '%5' using errcode = '42501';\n"
                "      end if;\n"
                "    end if;\n"
                "  elsif tg_op = 'UPDATE' then\n"
                "    if %8 then\n"
                "      if %4 or (not coalesce(%7, false) and %3) then\n"
                "        if not %6 and not %2 then\n"
                "          raise exception '%5' using errcode = '42501';\n"
                "        end if;\n"
                "      end if;\n"
                "    end if;\n"
                "  elsif %4 then\n"
                "    if not %2 then\n"
                "      raise exception '%5' using errcode = '42501';\n"
                "    end if;\n"
                "  end if;\n") +
            returnedRow)
        .arg(definer, permitted, finalClass(QStringLiteral("new"), newPeriod),
             finalClass(QStringLiteral("old"), QStringLiteral("old.Periode")), lockedText,
             remedialChange(true), sameClass, lockedChange(true));
}

// What every definer function of the lock runs with: its owner's rights on a
// fixed search path, the caller's temporary tables last.
QString definerClause(const QString& schema) {
    return QStringLiteral("security definer set search_path = pg_catalog, %1, pg_temp").arg(schema);
}

// Whether the transaction holds a correction's permission (tv_izin).
QString correctionPermitted(const QString& schema) {
    return QStringLiteral(
               "exists (select 1 from %1.tv_izin i where i.Xid = pg_current_xact_id()::text)")
        .arg(schema);
}

// The states of a course and class in a period, the lock the database keeps
// on a final class's grades, the permission a correction gives, the history
// of who approved what and why.
void makeLifecycle(SchemaChange& change) {
    change.run({
        QStringLiteral("create table StatusNilai (Periode T, KodeMK T, Kelas T, Status T, "
                       "DiajukanOleh T, DiajukanPada T, DisahkanOleh T, DisahkanPada T, "
                       "AlasanBuka T)"),
        QStringLiteral("create unique index StatusNilai_Kelas on StatusNilai (Periode, "
                       "KodeMK, Kelas)"),
    });
    const bool server = change.onServer();
    // A new row's period, before the database fills it in.
    const QString newPeriod = QStringLiteral("coalesce(new.Periode, (select p.Kode from Periode "
                                             "p where p.Aktif = 1 order by p.Kode limit 1))");
    if (!server) {
        // The file has no roles: the program decides who may correct, and
        // says so here, in a row of its own transaction.
        const QString when = QStringLiteral("not exists (select 1 from tv_izin)");
        change.runOwn(
            {QStringLiteral("create table tv_izin (Xid text, Alasan text, Pengesah text)"),
             QStringLiteral("create trigger tv_final_tambah before insert on Nilai when %1 and "
                            "%2 begin select raise(abort, '%3'); end")
                 .arg(finalClass(QStringLiteral("new"), newPeriod), when, lockedText),
             QStringLiteral("create trigger tv_final_ubah before update on Nilai when %1 and (%2 "
                            "or %3) and %4 and not %5 begin select raise(abort, '%6'); end")
                 .arg(lockedChange(false),
                      finalClass(QStringLiteral("old"), QStringLiteral("old.Periode")),
                      finalClass(QStringLiteral("new"), QStringLiteral("new.Periode")), when,
                      remedialChange(false), lockedText),
             QStringLiteral("create trigger tv_final_hapus before delete on Nilai when %1 and %2 "
                            "begin select raise(abort, '%3'); end")
                 .arg(finalClass(QStringLiteral("old"), QStringLiteral("old.Periode")), when,
                      lockedText)});
        return;
    }
    const QString schema = schemaName(change);
    const QString definer = definerClause(schema);
    const QString permitted = correctionPermitted(schema);
    const QString registrar =
        QStringLiteral("pg_has_role(session_user, 'tovarin_registrar', 'member')");
    change.runOwn({
        QStringLiteral(
            "do $$begin\n"
            "  if not exists (select from pg_roles where rolname = 'tovarin_registrar') then\n"
            "    create role tovarin_registrar nologin;\n"
            "  end if;\n"
            "end$$"),
        // The owner, who makes the schema, is the first administrator.
        QStringLiteral("grant tovarin_registrar to current_user"),
        QStringLiteral("grant select, insert, update, delete on StatusNilai to tovarin_program"),
        QStringLiteral("grant select on StatusNilai to tovarin_report"),
        QStringLiteral("grant select, usage on all sequences in schema %1 to tovarin_program"),
        // Only the definer functions below write the permissions.
        QStringLiteral("create table tv_izin (Xid text primary key, Alasan text, Pengesah text)"),
        QStringLiteral("revoke all on tv_izin from public"),
        // (read by the backup, which runs as the clerks' role)
        QStringLiteral("grant select on tv_izin to tovarin_program, tovarin_report"),
        QStringLiteral(
            "create or replace function tv_izin_perbaikan(alasan text, pengesah text) returns "
            "void language plpgsql %1 as $$\n"
            "begin\n"
            "  if not %2 then\n"
            "    raise exception 'Perbaikan nilai hanya dapat dilakukan oleh bagian akademik "
            "(peran tovarin_registrar)' using errcode = '42501';\n"
            "  end if;\n"
            "  if coalesce(btrim(alasan), '') = '' then\n"
            "    raise exception 'Alasan perbaikan nilai harus diisi' using errcode = '22023';\n"
            "  end if;\n"
            "  delete from %3.tv_izin i where i.Xid <> pg_current_xact_id()::text;\n"
            "  insert into %3.tv_izin (Xid, Alasan, Pengesah) values "
            "(pg_current_xact_id()::text, alasan, pengesah) on conflict (Xid) do update set "
            "Alasan = excluded.Alasan, Pengesah = excluded.Pengesah;\n"
            "end $$")
            .arg(definer, registrar, schema),
        QStringLiteral("create or replace function tv_izin_selesai() returns void language sql "
                       "%1 as $$delete from %2.tv_izin i where i.Xid = "
                       "pg_current_xact_id()::text$$")
            .arg(definer, schema),
        QStringLiteral("revoke all on function tv_izin_perbaikan(text, text), tv_izin_selesai() "
                       "from public"),
        QStringLiteral("grant execute on function tv_izin_perbaikan(text, text), "
                       "tv_izin_selesai() to tovarin_registrar"),
        // The lock on a final class's grades.
        serverLockFunction(definer, permitted),
        // (named to run after tv_periode_isi, which gives a new row its period)
        QStringLiteral("create or replace trigger tv_terkunci before insert or delete on Nilai "
                       "for each row execute function tv_final()"),
        QStringLiteral("create or replace trigger tv_terkunci_ubah before update on Nilai for "
                       "each row when (%1) execute function tv_final()")
            .arg(lockedChange(true)),
        // Only the registrar makes a class final or opens a final one again.
        (QStringLiteral(
             "create or replace function tv_status() returns trigger language plpgsql %1 as $$\n"
             "begin\n"
             "  if ((tg_op <> 'INSERT' and old.Status = 'Final') or (tg_op <> 'DELETE' and "
             "new.Status = 'Final')) and not %2 then\n"
             "    raise exception 'Pengesahan dan pembukaan kembali nilai hanya dapat dilakukan "
             "oleh bagian akademik (peran tovarin_registrar)' using errcode = '42501';\n"
             "  end if;\n") +
         returnedRow)
            .arg(definer, registrar),
        QStringLiteral("create or replace trigger tv_status before insert or update or delete on "
                       "StatusNilai for each row execute function tv_status()"),
    });
}

// On a server, a new grade row checked against the lock by the function
// that gives it its period, one call a row instead of two (the class save
// inserts a row at a time), and a changed row's test in the lock's function
// rather than in its trigger's condition (serverLockFunction). The file's
// triggers stay as they are.
void makeLockAtInsert(SchemaChange& change) {
    if (!change.onServer())
        return;
    const QString schema = schemaName(change);
    const QString definer = definerClause(schema);
    const QString permitted = correctionPermitted(schema);
    change.runOwn({
        QStringLiteral(
            "create or replace function tv_nilai_baru() returns trigger language plpgsql %1 as "
            "$$\n"
            "begin\n"
            "  if new.Periode is null then\n"
            "    new.Periode := (select p.Kode from %2.Periode p where p.Aktif = 1 order by "
            "p.Kode limit 1);\n"
            "  end if;\n"
            "  if exists (select 1 from %2.StatusNilai s where s.Periode = new.Periode and "
            "s.KodeMK = new.KodeMK and s.Kelas = new.Kelas and s.Status = 'Final') and not %3 "
            "then\n"
            "    raise exception '%4' using errcode = '42501';\n"
            "  end if;\n"
            "  return new;\n"
            "end $$")
            .arg(definer, schema, permitted, lockedText),
        QStringLiteral("create or replace trigger tv_periode_isi before insert on Nilai for each "
                       "row execute function tv_nilai_baru()"),
        serverLockFunction(definer, permitted),
        QStringLiteral("create or replace trigger tv_terkunci before delete on Nilai for each row "
                       "execute function tv_final()"),
        QStringLiteral("create or replace trigger tv_terkunci_ubah before update on Nilai for "
                       "each row execute function tv_final()"),
    });
}

// On the file, the lock on a changed grade in two triggers, each named
// with the columns it keeps, so that SQLite leaves out of a statement (and
// of its preparing, which costs more than the test itself) the one whose
// columns the statement does not set: the class save sets the marks, the
// period given to a new row sets the period. A row moved (student, course,
// class or period) is refused where its class is final before or after;
// a mark changed where its class is final before (a row also moved is the
// other trigger's), unless it is the remedial mark's fold. The server's
// lock stays as it is.
void makeLockByColumns(SchemaChange& change) {
    if (change.onServer())
        return;
    const QString when = QStringLiteral("not exists (select 1 from tv_izin)");
    const QString oldFinal = finalClass(QStringLiteral("old"), QStringLiteral("old.Periode"));
    const QStringList marks = markColumnNames();
    change.runOwn({
        QStringLiteral("drop trigger if exists tv_final_ubah"),
        QStringLiteral("drop trigger if exists tv_final_pindah"),
        QStringLiteral("create trigger tv_final_ubah before update of %1 on Nilai when %2 and %3 "
                       "and %4 and not %5 begin select raise(abort, '%6'); end")
            .arg(marks.join(QStringLiteral(", ")), anyChanged(false, marks), oldFinal, when,
                 remedialChange(false), lockedText),
        QStringLiteral("create trigger tv_final_pindah before update of %1 on Nilai when %2 and "
                       "(%3 or %4) and %5 begin select raise(abort, '%6'); end")
            .arg(placeColumns.join(QStringLiteral(", ")), anyChanged(false, placeColumns), oldFinal,
                 finalClass(QStringLiteral("new"), QStringLiteral("new.Periode")), when,
                 lockedText),
    });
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
                 change.runOwn({serverHistoryTrigger(TriggerForm::WithLogin)});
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
             makeWebAccounts(change, QStringLiteral("AkunDosen"), QStringLiteral("KodeDsn"));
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

        {11,
         QStringLiteral("academic periods: the table Periode, the current period, and the "
                        "period of every grade, remedial registration and remedial mark"),
         QStringLiteral("periode akademik: tabel Periode, periode yang berjalan, dan periode "
                        "setiap nilai, pendaftaran remedial dan nilai remedial"),
         makePeriods},

        {12,
         QStringLiteral("the states of a course and class in a period (StatusNilai) and the "
                        "database's lock on final grades, corrected only with a reason"),
         QStringLiteral("status nilai setiap mata kuliah dan kelas dalam satu periode "
                        "(StatusNilai); nilai yang sudah final dikunci oleh database dan hanya "
                        "dapat diperbaiki dengan alasan"),
         makeLifecycle},

        {13,
         QStringLiteral("the period, a correction's reason and its approver in the history "
                        "RiwayatNilai"),
         QStringLiteral("periode, alasan perbaikan dan pengesahnya pada riwayat nilai"),
         makeHistoryOfFinalGrades,
         // The history's own step makes the table again where it went
         // missing: the columns are then added again, whatever the version.
         [](SchemaChange& change) {
             return change.hasColumn(history::tableName(), QStringLiteral("Alasan"));
         },
         {},
         true},

        {14,
         QStringLiteral("the record of printed documents that anyone can verify (Cetakan: "
                        "code, document, student, when, who, the values as printed)"),
         QStringLiteral("catatan cetakan dokumen yang dapat diverifikasi (Cetakan: kode, "
                        "dokumen, mahasiswa, waktu, pencetak, nilai yang dicetak)"),
         [](SchemaChange& change) {
             change.run({QStringLiteral("create table Cetakan (Kode T, Jenis T, NIM T, Nama T, "
                                        "Waktu T, Pencetak T, Sidik T, Isi T, Laporan T, "
                                        "Pilihan T)"),
                         QStringLiteral("create unique index Cetakan_Kode on Cetakan (Kode)")});
             // A record is written once and stays as it was: the roles that
             // print add records, the web reads them; only the owner changes
             // or removes one.
             if (change.onServer())
                 change.runOwn({QStringLiteral("revoke all on Cetakan from public"),
                                QStringLiteral("grant select, insert on Cetakan to "
                                               "tovarin_program, tovarin_report"),
                                QStringLiteral("grant select on Cetakan to tovarin_web")});
         }},

        {15,
         QStringLiteral("the students' web accounts AkunMahasiswa (a student reads his own "
                        "grades in tovarin-web)"),
         QStringLiteral("tabel AkunMahasiswa (akun web mahasiswa untuk melihat nilainya "
                        "sendiri)"),
         [](SchemaChange& change) {
             makeWebAccounts(change, QStringLiteral("AkunMahasiswa"), QStringLiteral("NIM"));
         }},

        {16,
         QStringLiteral("the lock on final grades checked where a new grade is given its period, "
                        "and a changed grade tested by the lock's function (a class is saved "
                        "faster on a server)"),
         QStringLiteral("kunci nilai final diperiksa bersama pemberian periode nilai baru dan "
                        "oleh fungsi kuncinya (penyimpanan nilai kelas di server lebih cepat)"),
         makeLockAtInsert},

        {17,
         QStringLiteral("the lock on final grades on the file in a trigger for the marks and "
                        "one for the row's class and period (a class is saved faster on the "
                        "file)"),
         QStringLiteral("kunci nilai final pada berkas dipisah untuk nilai dan untuk kelas "
                        "serta periode baris (penyimpanan nilai kelas pada berkas lebih cepat)"),
         makeLockByColumns},
    };
    return steps;
}

} // namespace tovarin::data
