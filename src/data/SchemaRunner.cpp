// Runs the schema's steps (SchemaSteps.h) and keeps the version.

#include "SchemaSteps.h"

#include "Engine.h"
#include "Handle.h"
#include "SqliteError.h"

#include <sqlite3.h>

namespace tovarin::data {

namespace {

// A name in a statement's text, as a string literal.
QString literal(QString text) {
    // Quotes inside are doubled, so a'b becomes 'a''b'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

bool any(const SchemaChange& change, const QString& sql) {
    return !change.rows(sql).empty();
}

const QString versionTable = QStringLiteral("tv_versi");

void writeVersion(SchemaChange& change, int version) {
    // The file keeps its version in its header through user_version, which belongs to the
    // transaction like any table: a rollback takes it back together with the steps.
    if (!change.onServer()) {
        change.runOwn({QStringLiteral("pragma user_version = %1").arg(version)});
        return;
    }
    // The grant fails if the two roles do not exist, so the steps that create them have to run
    // first; runSchemaSteps writes the version after its last step.
    if (!change.hasTable(versionTable))
        change.runOwn({QStringLiteral("create table %1 (versi integer not null)").arg(versionTable),
                       // Every login reads it, to refuse a database newer than its program.
                       QStringLiteral("grant select on %1 to tovarin_program, tovarin_report")
                           .arg(versionTable)});
    // Delete and insert leave exactly one row, whatever was there before.
    change.runOwn(
        {QStringLiteral("delete from %1").arg(versionTable),
         QStringLiteral("insert into %1 (versi) values (%2)").arg(versionTable).arg(version)});
}

} // namespace

// Takes statements in the short notation of Schema.cpp and translates them for the engine at hand.
// On the server each new table also brings an index and a grant, placed directly after it in the
// list. Text already written for one engine belongs in runOwn, which translates no types.
void SchemaChange::run(const QStringList& statements) {
    QStringList own;
    for (const QString& s : statements) {
        if (!m.server) {
            own << engineStatement(s);
            continue;
        }
        own << serverStatement(s);
        // A grid reads a page of rows by the hidden key: its index keeps it
        // from reading the whole table.
        if (s.startsWith(QLatin1String("create table "))) {
            // "create table Nilai (..." has the name as word 2, counted from 0; "create table if
            // not exists Nilai (..." has "if" there and the name as word 5.
            QString table = s.section(QLatin1Char(' '), 2, 2);
            if (table == QLatin1String("if"))
                table = s.section(QLatin1Char(' '), 5, 5);
            own << QStringLiteral("create unique index if not exists %1_tv_key on %1 (tv_key)")
                       .arg(table);
            // A clerk's backup (pg_dump) reads every sequence.
            own << QStringLiteral("do $$begin\n"
                                  "  if exists (select from pg_roles where rolname = "
                                  "'tovarin_program') then\n"
                                  "    grant select on sequence %1_tv_key_seq to tovarin_program;\n"
                                  "  end if;\n"
                                  "end$$")
                       .arg(table);
        }
    }
    runOwn(own);
}

// Sends the statements in order, each as it stands except for the schema's name. Two marks are
// filled in on the server: "in schema %1" takes the plain name and @schema@ the name as
// quote_ident writes it.
void SchemaChange::runOwn(const QStringList& statements) {
    QString schema, quoted;
    for (QString s : statements) {
        if (m.server &&
            (s.contains(QLatin1String("in schema %1")) || s.contains(QLatin1String("@schema@")))) {
            // Asked at the first statement that needs it and kept for the rest of the list; a list
            // without the marks costs no query.
            if (schema.isEmpty()) {
                const QVariantList row =
                    rows(QStringLiteral("select current_schema(), quote_ident(current_schema())"))
                        .front();
                schema = row.value(0).toString();
                quoted = row.value(1).toString();
            }
            if (s.contains(QLatin1String("in schema %1")))
                s = s.arg(schema);
            s.replace(QLatin1String("@schema@"), quoted);
        }
        m.script(s);
    }
}

bool SchemaChange::hasTable(const QString& table) const {
    return hasTables({table});
}

bool SchemaChange::hasTables(const QStringList& tables) const {
    QStringList names;
    // Unquoted names are folded to lower case when PostgreSQL creates a table, so the name sought
    // is lowered too; SQLite keeps the spelling, and there the comparison ignores case.
    for (const QString& t : tables)
        names << (m.server ? QStringLiteral("lower(%1)") : QStringLiteral("%1")).arg(literal(t));
    const QString sql =
        m.server ? QStringLiteral("select count(*) from pg_class where relkind in ('r', 'p') and "
                                  "relnamespace = current_schema()::regnamespace and relname in "
                                  "(%1)")
                 : QStringLiteral("select count(*) from sqlite_master where type = 'table' and "
                                  "name collate nocase in (%1)");
    // True only when every table is found. The count is of tables, not of names asked for, so the
    // list must not name a table twice.
    return rows(sql.arg(names.join(QStringLiteral(", ")))).front().value(0).toLongLong() ==
           tables.size();
}

bool SchemaChange::hasColumn(const QString& table, const QString& column) const {
    if (m.server)
        return any(*this,
                   QStringLiteral("select 1 from pg_attribute a join pg_class c on c.oid = "
                                  "a.attrelid where c.relnamespace = "
                                  "current_schema()::regnamespace and c.relname = lower(%1) and "
                                  "a.attname = lower(%2) and a.attnum > 0 and not a.attisdropped")
                       .arg(literal(table), literal(column)));
    return any(*this, QStringLiteral("select 1 from sqlite_master m, pragma_table_info(m.name) c "
                                     "where m.type = 'table' and m.name = %1 collate nocase and "
                                     "c.name = %2 collate nocase")
                          .arg(literal(table), literal(column)));
}

bool SchemaChange::hasIndex(const QString& index, bool unique) const {
    if (m.server)
        return any(*this, QStringLiteral("select 1 from pg_index i join pg_class c on c.oid = "
                                         "i.indexrelid where c.relname = lower(%1) and "
                                         "c.relnamespace = current_schema()::regnamespace%2")
                              .arg(literal(index),
                                   unique ? QStringLiteral(" and i.indisunique") : QString()));
    // SQLite stores the text of the create statement, and uniqueness is read from how it begins.
    // With unique false, an index of either sort counts.
    return any(*this, QStringLiteral("select 1 from sqlite_master where type = 'index' and name "
                                     "= %1 collate nocase%2")
                          .arg(literal(index), unique ? QStringLiteral(" and sql like 'create "
                                                                       "unique%'")
                                                      : QString()));
}

void SchemaChange::lockForWriting(const QString& table) {
    // Share mode lets others go on reading but holds back their changes until the transaction
    // ends, so that what a step has checked stays true while it acts on it. The file needs nothing
    // here: its transaction starts with the write lock.
    if (m.server)
        runOwn({QStringLiteral("lock table %1 in share mode").arg(table)});
}

int newestSchemaVersion() {
    // The list must be in rising order of number, with the newest step last; runSchemaSteps also
    // stops at the first number above its limit.
    return schemaSteps().back().number;
}

int schemaVersion(SchemaChange& change) {
    if (!change.onServer())
        return change.rows(QStringLiteral("pragma user_version")).front().value(0).toInt();
    // A database without the version table counts as 0, just as a file whose user_version was
    // never set.
    if (!change.hasTable(versionTable))
        return 0;
    const auto rows = change.rows(QStringLiteral("select max(versi) from %1").arg(versionTable));
    // max over an empty table gives one row holding null, which also reads as 0.
    return rows.empty() ? 0 : rows.front().value(0).toInt();
}

void refuseNewerSchema(SchemaChange& change) {
    // An equal or lower version passes; only a database ahead of the program's own list of steps
    // is refused.
    const int version = schemaVersion(change);
    if (version > newestSchemaVersion())
        throw DbError(DbError::Kind::Open, change.location(),
                      QStringLiteral("versi skema database %1, versi tertinggi yang dikenal "
                                     "program ini %2")
                          .arg(version)
                          .arg(newestSchemaVersion()),
                      DbError::Cause::Newer);
}

namespace {
// Whether a database of `version` lacks the step, as it stands now (a step
// before it may have made what it looks for).
bool lacks(SchemaChange& change, int version, const SchemaStep& step) {
    // The version alone settles an ordinary step. A step with waitsFor may have been passed over
    // when the version was written, and one marked madeWhereMissing is looked for at any version,
    // so both go on to the test below.
    if (step.number <= version && !step.waitsFor && !step.madeWhereMissing)
        return false;
    // A step without a present test counts as missing whenever this line is reached.
    return !step.present || !step.present(change);
}

std::vector<const SchemaStep*> missingAt(SchemaChange& change, int version) {
    std::vector<const SchemaStep*> missing;
    for (const SchemaStep& step : schemaSteps())
        if (lacks(change, version, step))
            missing.push_back(&step);
    return missing;
}
} // namespace

std::vector<const SchemaStep*> missingSteps(SchemaChange& change) {
    return missingAt(change, schemaVersion(change));
}

// Brings a database up to step upTo in one transaction: all the steps made and the new version are
// committed together, or nothing is. Steps whose data stands in the way are reported in refused
// and do not stop the others. An exception of any type rolls back and goes on to the caller.
SchemaUpgrade runSchemaSteps(SchemaChange change, SchemaStart start, int upTo) {
    SchemaUpgrade result;
    change.begin();
    try {
        // Read again inside the transaction: another program may have
        // brought it up to date in the meantime.
        refuseNewerSchema(change);
        const int version = schemaVersion(change);
        // Version 0 can mean an old database of the program or something else altogether; the
        // table Nilai tells them apart. A start from Empty skips this test, having no tables yet.
        if (start == SchemaStart::Existing && version == 0 &&
            !change.hasTable(QStringLiteral("Nilai")))
            throw DbError(DbError::Kind::Usage, change.location(),
                          QStringLiteral("bukan database Tovarin: tidak ada tabel Nilai"));
        for (const SchemaStep& step : schemaSteps()) {
            if (step.number > upTo)
                break;
            // Asked again for each step just before its turn and not from a list drawn up at the
            // start, because an earlier step may have made what this one would make.
            if (!lacks(change, version, step))
                continue;
            if (step.waitsFor) {
                const QStringList why = step.waitsFor(change);
                if (!why.isEmpty()) {
                    // The first reason shares a line with the step's title and the others follow
                    // indented, so three reasons give three lines.
                    result.refused << step.apa + QStringLiteral(": ") + why.front();
                    for (qsizetype i = 1; i < why.size(); ++i)
                        result.refused << QStringLiteral("  ") + why[i];
                    continue;
                }
            }
            step.make(change);
            result.added << step.apa;
        }
        // The version rises even when a step was refused. That step is not lost, as lacks asks for
        // steps with waitsFor whatever the version. A database already at upTo or beyond keeps its
        // number.
        if (version < upTo)
            writeVersion(change, upTo);
        change.commit();
    } catch (...) {
        change.rollback();
        throw;
    }
    return result;
}

SchemaChange sessionChange(engine::Session& session) {
    SchemaChange::Engine e;
    e.server = session.engineName() == QLatin1String("PostgreSQL");
    e.location = session.location();
    // The functions hold a reference to the session, not a share in it, so the session has to
    // outlive the SchemaChange.
    e.script = [&session](const QString& sql) { session.runScript(sql); };
    e.rows = [&session](const QString& sql) { return session.rows(sql); };
    e.begin = [&session] { session.begin(); };
    e.commit = [&session] { session.commit(); };
    e.rollback = [&session] { session.rollback(); };
    return SchemaChange(std::move(e));
}

SchemaChange fileChange(sqlite3* db, const QString& path) {
    SchemaChange::Engine e;
    e.location = path;
    e.script = [db](const QString& sql) {
        char* error = nullptr;
        // sqlite3_exec runs every statement in the text, one after another. Its message is memory
        // of SQLite's own, copied first and then given back with sqlite3_free.
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
            sqlite3_free(error);
            throw DbError(DbError::Kind::Statement, sql.left(200), message,
                          detail::causeOf(sqlite3_extended_errcode(db)));
        }
    };
    e.rows = [db](const QString& sql) {
        std::vector<QVariantList> result;
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
            throw detail::engineError(DbError::Kind::Statement, sql.left(200), db);
        detail::Statement stmt(raw);
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            QVariantList row;
            // Each value keeps the type SQLite stored it with, cell by cell; anything but an
            // integer, a fraction or null is read as text.
            for (int c = 0; c < sqlite3_column_count(raw); ++c)
                switch (sqlite3_column_type(raw, c)) {
                case SQLITE_INTEGER:
                    row << QVariant(qlonglong(sqlite3_column_int64(raw, c)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(raw, c));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                default:
                    row << QVariant(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(raw, c))));
                }
            result.push_back(row);
        }
        // The loop ends on any code other than a row, so a lock or a read error must be told from
        // the true end, or a shortened result would pass for a whole one.
        if (rc != SQLITE_DONE)
            throw detail::engineError(DbError::Kind::Statement, sql.left(200), db);
        return result;
    };
    // A copy for the functions below to capture, since e itself is moved away at the end.
    const auto script = e.script;
    // Immediate takes the write lock at once. The version read next therefore cannot be changed by
    // another program before the steps run.
    e.begin = [script] { script(QStringLiteral("begin immediate")); };
    e.commit = [script] { script(QStringLiteral("commit")); };
    e.rollback = [db] {
        // SQLite rolls back by itself after some errors, such as a full disk. Autocommit is then
        // on again, and a second rollback would itself be an error.
        if (sqlite3_get_autocommit(db) == 0)
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    };
    return SchemaChange(std::move(e));
}

void upgradeOpenFile(sqlite3* db, const QString& path) {
    SchemaChange change = fileChange(db, path);
    // Comes before the test for a read-only file, so that a file newer than the program is refused
    // even when it could not be changed.
    refuseNewerSchema(change);
    // A read-only file is used at whatever version it has.
    if (sqlite3_db_readonly(db, "main") != 0)
        return;
    const int version = schemaVersion(change);
    if (version == 0 && !change.hasTable(QStringLiteral("Nilai")))
        return; // not the program's: left as it is
    // Only what can be made now takes the write lock: a number held twice
    // keeps its step waiting without a lock at every opening.
    bool due = version < newestSchemaVersion();
    // At the newest version a step is due only if it waits for nothing or its waitsFor now returns
    // an empty list. While a number is still held twice the list is not empty, and the file opens
    // without a write.
    for (const SchemaStep* step : missingAt(change, version))
        due = due || !step->waitsFor || step->waitsFor(change).isEmpty();
    if (!due)
        return;
    // A busy file is passed over only if it was already at the newest version. With an older one
    // the error goes on, since the steps it lacks are then still to be made.
    try {
        runSchemaSteps(std::move(change), SchemaStart::Existing);
    } catch (const DbError& e) {
        // A waiting step tried again is no reason to keep the office out.
        if (version < newestSchemaVersion() || e.cause() != DbError::Cause::Busy)
            throw;
    }
}

} // namespace tovarin::data
