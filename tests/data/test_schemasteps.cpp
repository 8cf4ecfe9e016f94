#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/HealthCheck.h"
#include "data/Holds.h"
#include "data/SchemaSteps.h"
#include "support/TestFolder.h"
#include "support/Tools.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sqlite3.h>

using namespace tovarin::data;
using tovarin::test::TestFolder;

namespace {

double total(double absen, double tugas, double uts, double uas) {
    return absen * 0.1 + tugas * 0.2 + uts * 0.3 + uas * 0.4;
}

// The rows of a statement, each as its values joined by "|".
QStringList rows(Connection& c, const QString& sql) {
    QStringList result;
    auto stmt = c.handle()->prepare(sql);
    stmt->bind({});
    while (stmt->step()) {
        QStringList values;
        for (int i = 0; i < stmt->columnCount(); ++i)
            values << stmt->value(i).toString();
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

// What a database's schema is made of, as the engine's catalogue tells it:
// the columns, the indexes and the triggers, and on a server the functions
// and rights too.
QStringList schemaOf(Connection& c) {
    if (!c.OnServer())
        return rows(c,
                    "select m.name, c.name, c.type, c.dflt_value, c.pk from sqlite_master m, "
                    "pragma_table_info(m.name) c where m.type = 'table' order by m.name, c.cid") +
               rows(c, "select m.name, l.name, l.\"unique\", i.name from sqlite_master m, "
                       "pragma_index_list(m.name) l, pragma_index_info(l.name) i where m.type = "
                       "'table' order by m.name, l.name, i.seqno") +
               rows(c, "select tbl_name, name, sql from sqlite_master where type = 'trigger' "
                       "order by tbl_name, name");
    return rows(c, "select table_name, column_name, data_type, collation_name, column_default, "
                   "is_identity, identity_generation from information_schema.columns where "
                   "table_schema = current_schema() order by table_name, ordinal_position") +
           rows(c, "select indexname, indexdef from pg_indexes where schemaname = "
                   "current_schema() order by indexname") +
           rows(c, "select event_object_table, trigger_name, event_manipulation, "
                   "action_statement from information_schema.triggers where trigger_schema = "
                   "current_schema() order by 1, 2, 3") +
           rows(c, "select p.proname, pg_get_function_identity_arguments(p.oid), p.prosrc from "
                   "pg_proc p where p.pronamespace = current_schema()::regnamespace order by 1, "
                   "2") +
           rows(c, "select collname, colliculocale, collisdeterministic from pg_collation where "
                   "collnamespace = current_schema()::regnamespace") +
           rows(c, "select grantee, table_name, privilege_type from "
                   "information_schema.table_privileges where table_schema = current_schema() "
                   "and grantee like 'tovarin%' order by 1, 2, 3") +
           rows(c, "select s.relname, r.rolname, has_sequence_privilege(r.rolname, s.oid, "
                   "'usage') from pg_class s, pg_roles r where s.relkind = 'S' and "
                   "s.relnamespace = current_schema()::regnamespace and r.rolname like "
                   "'tovarin%' order by 1, 2");
}

int versionOf(Connection& c) {
    SchemaChange change = sessionChange(*c.handle());
    return schemaVersion(change);
}

// The owner's connection to the folder's database.
void openOwner(Connection& c, const TestFolder& f) {
    c.OpenAsOwner(connectionStringFor(f.ownerPath()));
}

// A folder whose database the first `steps` schema steps made (none: an
// empty database), as an earlier version of the program made it; with
// `unnumbered` its version is then forgotten and, on a server, the indexes
// of the hidden keys dropped: a database made before the versions.
// `then` runs on it last, before the program ever opens it.
std::unique_ptr<TestFolder> madeBy(int steps, bool unnumbered = false, const QString& then = {}) {
    auto f = std::make_unique<TestFolder>(QString(), TestFolder::onServer());
    if (!TestFolder::onServer()) {
        sqlite3* db = nullptr;
        if (sqlite3_open(f->databasePath().toUtf8().constData(), &db) != SQLITE_OK)
            qFatal("cannot make %s", qPrintable(f->databasePath()));
        if (steps > 0)
            runSchemaSteps(fileChange(db, f->databasePath()), SchemaStart::Empty, steps);
        if (unnumbered)
            sqlite3_exec(db, "pragma user_version = 0", nullptr, nullptr, nullptr);
        if (!then.isEmpty() &&
            sqlite3_exec(db, then.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(then), sqlite3_errmsg(db));
        sqlite3_close(db);
        return f;
    }
    Connection owner;
    openOwner(owner, *f);
    owner.handle()->runScript("set client_min_messages = warning; drop schema public cascade; "
                              "create schema public; grant usage on schema public to public; "
                              "reset client_min_messages");
    if (steps > 0)
        runSchemaSteps(sessionChange(*owner.handle()), SchemaStart::Empty, steps);
    if (unnumbered) {
        owner.handle()->runScript("drop table if exists tv_versi");
        for (const QString& index :
             rows(owner, "select indexname from pg_indexes where schemaname = current_schema() "
                         "and indexname like '%tv_key'"))
            owner.handle()->runScript("drop index " + index);
    }
    if (!then.isEmpty())
        owner.handle()->runScript(then);
    return f;
}

// A student and a grade, written as the earlier program wrote them.
void addRows(const TestFolder& f) {
    f.exec("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1101', 'ALGORITMA', 3, "
           "'1')");
    f.exec("insert into Mahasiswa (NIM, NamaMhs, Kelas) values ('2601001', 'ANI', 'MI1A')");
    f.exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, "
           "Grade, Ket) values ('MI1A', '1101', '2601001', 'ANI', 10, 20, 30, 40, 30, 'D', "
           "'GAGAL')");
}

// The database as it is, read past the program: the file's bytes and its
// version, or on a server its version and catalogue read by psql.
QString untouched(const TestFolder& f) {
    if (!TestFolder::onServer()) {
        QFile file(f.databasePath());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("unreadable");
        const QByteArray bytes = file.readAll();
        sqlite3* db = nullptr;
        sqlite3_open_v2(f.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "pragma user_version", -1, &stmt, nullptr);
        sqlite3_step(stmt);
        const int version = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return QString::number(version) + QLatin1Char(' ') +
               QString::fromLatin1(
                   QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    const auto [host, dbname] = f.server();
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {"-X", "-At", "-h", host, "-U", "postgres", "-d", dbname, "-c",
                "select versi from tv_versi", "-c",
                "select md5(string_agg(table_name || ' ' || column_name || ' ' || data_type, ',' "
                "order by table_name, ordinal_position)) from information_schema.columns where "
                "table_schema = 'public'",
                "-c",
                "select md5(string_agg(indexdef, ',' order by indexname)) from pg_indexes where "
                "schemaname = 'public'"});
    psql.waitForFinished(30000);
    return QString::fromUtf8(psql.readAllStandardOutput() + psql.readAllStandardError());
}

// What a database made before the versions may have at the most: the work
// of the first five steps (the later ones came with the versions).
const int madeBeforeTheVersions = 5;
// The step that brings the academic periods.
const int periodsStep = 11;

} // namespace

class TestSchemaSteps : public QObject {
    Q_OBJECT

private slots:
    // Every earlier version, and the states of a database made before the
    // versions, is brought to the newest: the schema of a new database, its
    // rows kept, the check content; a second upgrade changes nothing.
    void olderDatabaseBecomesTheNewest_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("unnumbered");
        for (int v = 1; v < newestSchemaVersion(); ++v)
            QTest::addRow("version %d", v) << v << false;
        QTest::newRow("unnumbered, before the history") << 1 << true;
        QTest::newRow("unnumbered, before the holds and the keys' indexes") << 2 << true;
        QTest::newRow("unnumbered, before the unique student numbers") << 4 << true;
        QTest::newRow("unnumbered, with everything it may have") << madeBeforeTheVersions << true;
    }
    void olderDatabaseBecomesTheNewest() {
        QFETCH(int, steps);
        QFETCH(bool, unnumbered);
        TestFolder fresh;
        Connection made;
        openOwner(made, fresh);
        QCOMPARE(versionOf(made), newestSchemaVersion());
        const QStringList newest = schemaOf(made);

        // A grade, a remedial registration and mark stored before the periods.
        const QString before = QStringLiteral(
            "insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1105', 'BASIS DATA', 3, "
            "'1'); insert into Mahasiswa (NIM, NamaMhs, Kelas) values ('2601005', 'EKA', 'MI1B'); "
            "insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, "
            "Grade, Ket) values ('MI1B', '1105', '2601005', 'EKA', 0, 0, 0, 70, 28, 'E', "
            "'GAGAL'); insert into PesertaHer (Nim, KodeMK) values ('2601005', '1105'); insert "
            "into NilaiHer (KodeMK, NIM, Nilai) values ('1105', '2601005', 60)");
        const bool beforePeriods = steps < periodsStep;
        const auto f = madeBy(steps, unnumbered, beforePeriods ? before : QString());
        if (steps >= 2)
            addRows(*f); // (the file's own opening brings it up to date here)
        Connection c;
        openOwner(c, *f);
        const SchemaUpgrade first = upgradeSchema(c);
        QVERIFY2(first.refused.isEmpty(), qPrintable(first.refused.join('\n')));
        QCOMPARE(versionOf(c), newestSchemaVersion());
        const QStringList schema = schemaOf(c);
        for (const QString& line : schema)
            if (schema.count(line) != newest.count(line))
                qWarning("not as in a new database: %s", qPrintable(line));
        QCOMPARE(schema, newest);
        SchemaChange change = sessionChange(*c.handle());
        QVERIFY(missingSteps(change).empty());
        if (steps >= 2)
            QCOMPARE(rows(c, "select NIM, Total from Nilai where NIM = '2601001'"),
                     QStringList{"2601001|30"});
        // Every row of before the periods has the period the upgrade named.
        if (beforePeriods) {
            const QStringList current = rows(c, "select Kode from Periode where Aktif = 1");
            QCOMPARE(current.size(), 1);
            QCOMPARE(rows(c, "select Kode, Nama, Aktif from Periode where Kode = '00000'"),
                     QStringList{"00000|sebelum " + current[0] + "|0"});
            QCOMPARE(rows(c, "select Periode from Nilai where NIM = '2601005' union all select "
                             "Periode from PesertaHer union all select Periode from NilaiHer"),
                     (QStringList{"00000", "00000", "00000"}));
        }
        QCOMPARE(rows(c, "select count(*) from Nilai where Periode is null"), QStringList{"0"});

        const SchemaUpgrade second = upgradeSchema(c);
        QCOMPARE(second.added, QStringList());
        QCOMPARE(second.refused, QStringList());
        QCOMPARE(schemaOf(c), newest);
        // (on a server the check may add the functions of its storage check)
        const HealthReport health = checkHealth(c, total);
        QVERIFY2(health.ok(), qPrintable((health.integrity + health.findings).join('\n')));

        // The clerks' program works on it: a grade change is recorded, a
        // hold is kept, a second student of the same number refused.
        Connection clerk;
        clerk.Open(f->connectionString());
        QCOMPARE(upgradeAdvice(clerk), QString());
        clerk.Execute("insert into Nilai (Kelas, KodeMK, NIM, UAS) values ('MI1A', '1102', "
                      "'2601002', 80)");
        QCOMPARE(rows(clerk, "select Aksi, UASBaru from RiwayatNilai where NIM = '2601002'"),
                 QStringList{"TAMBAH|80"});
        QVERIFY(!holds::take(clerk, "Kelas MI1A"));
        clerk.Execute("insert into Mahasiswa (NIM, NamaMhs) values ('2601009', 'BAYU')");
        QVERIFY_THROWS_EXCEPTION(
            DbError, clerk.Execute("insert into Mahasiswa (NIM, NamaMhs) values ('2601009', 'X')"));
    }

    // A server database made before the rights were guarded gets them from
    // the upgrade: before it, a clerk's login could make an administrator
    // and catch the history in a temporary table of its own; after it,
    // neither.
    void upgradedServerGetsTheRights() {
        if (!TestFolder::onServer())
            QSKIP("server only: the database file has no roles");
        const auto f = madeBy(5);
        addRows(*f);
        const QString clerkFolder = f->loginRole("tovarin_program");
        const auto attempt = [&](const QString& name) {
            Connection clerk;
            clerk.Open(connectionStringFor(clerkFolder));
            bool added = true;
            try {
                clerk.Execute("insert into Operator (NamaOpr, PasswordOpr, Status) values (?, "
                              "'X', 'ADMINISTRATOR')",
                              {name});
            } catch (const DbError&) {
                added = false;
            }
            clerk.handle()->runScript("create temp table if not exists riwayatnilai (like "
                                      "public.riwayatnilai including all)");
            clerk.Execute("update Nilai set UAS = UAS + 1 where NIM = '2601001'");
            return added;
        };
        Connection owner;
        openOwner(owner, *f);
        const auto recorded = [&] {
            return rows(owner, "select count(*) from RiwayatNilai where Aksi = 'UBAH'");
        };
        QVERIFY(attempt("EVIL"));
        QCOMPARE(recorded(), QStringList{"0"});
        // Its history reads as before, without the login it lacks yet.
        QString output;
        QCOMPARE(tovarin::test::runTool("tovarin-admin", {"history", "--dir", f->path()}, &output),
                 0);
        QVERIFY2(output.contains("TAMBAH"), qPrintable(output));
        QCOMPARE(
            tovarin::test::runTool("tovarin-admin", {"upgrade", "--dir", f->ownerPath()}, &output),
            0);
        QVERIFY2(output.contains("hak akses di server"), qPrintable(output));
        QVERIFY(!attempt("EVIL2"));
        QCOMPARE(recorded(), QStringList{"1"});
        QCOMPARE(rows(owner, "select NamaOpr from Operator"), QStringList{"EVIL"});
    }

    // A number held twice keeps the unique index waiting, named; everything
    // else is made and the version is the newest, so the database is used as
    // before. Once the number is mended the next upgrade (or the file's next
    // opening) makes the index.
    void numberHeldTwiceKeepsOnlyItsStepWaiting() {
        const auto f = madeBy(4, true,
                              "insert into Mahasiswa (NIM, NamaMhs) values ('2601001', 'ANI'), "
                              "('2601001', 'BUDI'), ('2601002', 'CITRA')");
        Connection c;
        openOwner(c, *f);
        const SchemaUpgrade first = upgradeSchema(c);
        QCOMPARE(first.refused.size(), 2);
        QVERIFY2(first.refused[0].startsWith("indeks unik Mahasiswa_NIM"),
                 qPrintable(first.refused[0]));
        QCOMPARE(first.refused[1], QString("  Mahasiswa: NIM 2601001 dipakai 2 mahasiswa (ANI, "
                                           "BUDI); seharusnya satu"));
        QCOMPARE(versionOf(c), newestSchemaVersion());
        QVERIFY(c.TableNames().contains("KunciKerja", Qt::CaseInsensitive));
        QVERIFY(holds::available(c));
        {
            Connection clerk;
            clerk.Open(f->connectionString());
            clerk.Execute("update Mahasiswa set Kelas = 'MI1A' where NamaMhs = 'BUDI'");
            const QString advice = upgradeAdvice(clerk);
            QCOMPARE(advice.contains("Mahasiswa_NIM"), TestFolder::onServer());
            QVERIFY(!advice.contains("KunciKerja"));
        }
        f->exec("update Mahasiswa set NIM = '2601003' where NamaMhs = 'BUDI'");
        const SchemaUpgrade mended = upgradeSchema(c);
        QCOMPARE(mended.added.size(), 1);
        QVERIFY(mended.added[0].startsWith("indeks unik Mahasiswa_NIM"));
        QCOMPARE(mended.refused, QStringList());
        QCOMPARE(rows(c, "select count(*) from Mahasiswa"), QStringList{"3"});
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 f->exec("insert into Mahasiswa (NIM) values ('2601002')"));
    }

    // A database a newer program made is refused by every opening, the
    // tool's too, with a message that says so, and nothing is written to it.
    void newerDatabaseIsRefusedAndLeftAsItIs() {
        const auto f = madeBy(newestSchemaVersion());
        const int newer = newestSchemaVersion() + 1;
        {
            Connection owner;
            openOwner(owner, *f);
            if (owner.OnServer())
                owner.handle()->runScript(QString("update tv_versi set versi = %1").arg(newer));
            else
                owner.handle()->runScript(QString("pragma user_version = %1").arg(newer));
        }
        const QString before = untouched(*f);
        const auto refused = [](const std::function<void()>& open) {
            try {
                open();
            } catch (const DbError& e) {
                QCOMPARE(e.cause(), DbError::Cause::Newer);
                QVERIFY2(e.message().startsWith("Database ini dibuat oleh versi Tovarin yang "
                                                "lebih baru"),
                         qPrintable(e.message()));
                return;
            }
            QFAIL("opened");
        };
        refused([&] {
            Connection c;
            c.Open(f->connectionString());
        });
        refused([&] {
            Connection c;
            c.OpenForReports(f->connectionString());
        });
        refused([&] {
            Connection c;
            openOwner(c, *f);
        });
        for (const char* command : {"upgrade", "check"}) {
            QString output;
            QCOMPARE(tovarin::test::runTool("tovarin-admin", {command, "--dir", f->ownerPath()},
                                            &output),
                     1);
            QVERIFY2(output.contains("versi Tovarin yang lebih baru"), qPrintable(output));
        }
        QCOMPARE(untouched(*f), before);
        QVERIFY(before.contains(QString::number(newer)));
        if (!TestFolder::onServer()) {
            // Nor is such a copy put in the place of the database.
            TestFolder target;
            try {
                backup::restoreInto(f->databasePath(), target.databasePath());
                QFAIL("restored");
            } catch (const backup::BackupError& e) {
                QVERIFY2(e.message().contains("versi Tovarin yang lebih baru"),
                         qPrintable(e.message()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSchemaSteps)
#include "test_schemasteps.moc"
