#pragma once

#include "Schema.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <vector>

struct sqlite3;

namespace tovarin::data {

namespace engine {
class Session;
}

// The numbered steps that make a database's schema, the same on the file and
// on a server, and what runs them. A database records the number of the last
// step it has (its version): the file in its header (user_version), a server
// database in the one row of its table tv_versi. A database made before the
// steps were numbered is at version 0; the first steps bring whatever such a
// database lacks. The list itself, and how a step is added, is in
// SchemaSteps.cpp.

// What a step changes the database through, whichever engine holds it.
class SchemaChange {
public:
    using Rows = std::function<std::vector<QVariantList>(const QString&)>;
    using Script = std::function<void(const QString&)>;
    using Action = std::function<void()>;
    struct Engine {
        bool server = false;
        QString location;
        Script script; // one or more statements of the engine's own dialect
        Rows rows;     // the rows of one statement of the engine's own dialect
        Action begin, commit, rollback;
    };
    explicit SchemaChange(Engine engine) : m(std::move(engine)) {}

    bool onServer() const { return m.server; }
    // The file, or the server and database, for messages.
    const QString& location() const { return m.location; }

    // Runs statements as schemaStatements() writes them (T, N), each as the
    // engine takes it (engineStatement, serverStatement).
    void run(const QStringList& statements);
    // Runs statements of the engine's own dialect; on the server "in schema
    // %1" names the database's schema, and "@schema@" stands for it where a
    // name is qualified with it (a definer function's table, its search
    // path).
    void runOwn(const QStringList& statements);
    // The rows of a statement of the engine's own dialect (no values bound).
    std::vector<QVariantList> rows(const QString& sql) const { return m.rows(sql); }

    // What the database has (names compare without regard to case).
    bool hasTable(const QString& table) const;
    bool hasTables(const QStringList& tables) const; // every one of them
    bool hasColumn(const QString& table, const QString& column) const;
    bool hasIndex(const QString& index, bool unique = false) const;
    // Inside the step's transaction on a server: others wait to change
    // `table` until it ends, readers go on (the file's transaction holds
    // its write lock already).
    void lockForWriting(const QString& table);

    void begin() { m.begin(); }
    void commit() { m.commit(); }
    void rollback() { m.rollback(); }

private:
    Engine m;
};

// One step of the schema.
struct SchemaStep {
    int number;   // one more than the step before it
    QString what; // what it makes, in English: the list's own description
    QString apa;  // the same in Indonesian, for the login's note and tovarin-admin
    // Makes it, inside the transaction of every step the database lacks.
    std::function<void(SchemaChange&)> make;
    // For the steps that a database of version 0 may or may not have
    // already: whether it has what the step makes (the step is then passed
    // over). Optional.
    std::function<bool(SchemaChange&)> present = {};
    // For a step the data can keep from being made (it needs `present`):
    // why it cannot be made now, the lines naming what to mend, or nothing
    // when it can. A step kept waiting does not hold the version back: it is
    // tried again at every upgrade and every opening of the file until it is
    // made, and the later steps go on. Optional.
    std::function<QStringList(SchemaChange&)> waitsFor = {};
    // With `present`: made again wherever it is found missing, whatever the
    // version says, as the program did before the versions (the history,
    // the holds, the keys' indexes: a table dropped by hand comes back).
    bool madeWhereMissing = false;
};

// Every step, in the order of their numbers (1, 2, ...).
const std::vector<SchemaStep>& schemaSteps();
// The number of the last step: the version of a database this program makes.
int newestSchemaVersion();

// The version of the database (0 for one made before the versions).
int schemaVersion(SchemaChange& change);
// Throws DbError (kind Open, cause Newer) when the database was made by a
// newer program than this one: nothing is written to it.
void refuseNewerSchema(SchemaChange& change);
// The steps the database lacks: those after its version whose work it has
// not, and the waiting or madeWhereMissing ones whose work is not present.
std::vector<const SchemaStep*> missingSteps(SchemaChange& change);

enum class SchemaStart {
    Empty,    // a database being made: every step
    Existing, // a database of the program's (refused when it has no table Nilai)
};
// Runs the missing steps in one transaction and records the newest version
// (a step kept waiting is named in `refused` and tried again next time).
// Refuses a newer database. Throws DbError (then nothing is changed).
// `upTo` stops after that step, recording it as the version: a database of
// an earlier version, as the tests make one.
SchemaUpgrade runSchemaSteps(SchemaChange change, SchemaStart start,
                             int upTo = newestSchemaVersion());

// A change through a session of either engine.
SchemaChange sessionChange(engine::Session& session);
// A change through the file's own handle.
SchemaChange fileChange(sqlite3* db, const QString& path);

// What opening a file does before the history's triggers: refuses a newer
// file; brings an older one of the program's up to date when it can be
// written (a file without the table Nilai is left as it is). A step kept
// waiting leaves the file usable. Throws DbError.
void upgradeOpenFile(sqlite3* db, const QString& path);

} // namespace tovarin::data
