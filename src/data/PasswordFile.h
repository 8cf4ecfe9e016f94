#pragma once

#include <QString>

namespace tovarin::data {

class DbError;
struct ServerSetting;

// The PC's password file of the server's client library: one line
// "host:port:database:user:password" a server, readable by its owner only.
// A password typed for a server is kept there, never in DBNILAI.server.
namespace passwordfile {

// Where the client library looks: PGPASSFILE, else ~/.pgpass
// (%APPDATA%\postgresql\pgpass.conf on Windows).
QString defaultPath();

// A field of a line, with ':' and '\' escaped as the client library reads it.
QString escaped(const QString& field);

// The server, database and user a connection reaches: the fields of its line.
struct Target {
    QString host, port, dbname, user;
};

// What trying a setting's connection found.
struct Probe {
    enum class Outcome {
        Connected,
        NeedsPassword, // the server asks for a password and none was given
        WrongPassword, // the server refused the password given
        Failed         // anything else: the connection itself tells why
    };
    Outcome outcome = Outcome::Failed;
    Target target;   // when connected: as the client library resolved it
    QString failure; // otherwise: the client library's own words
};
// Connects once with `setting` (a service file resolved, a password file of
// the setting's own used) and closes again.
Probe probe(const ServerSetting& setting);
// The error a connection of `setting` that failed as `probe` says meets.
DbError failure(const ServerSetting& setting, const Probe& probe);

// Writes `file` holding only `password`, for whatever server, mode 0600: the
// password file of a trial connection. Throws DbError naming the file.
void writeTrial(const QString& file, const QString& password);

// Keeps `password` for `target` in `file` (mode 0600, made with its folder
// when missing): a line for the same server, port, database and user is
// replaced, every other line kept as it was. Throws DbError naming the file;
// then the file is as before.
void store(const QString& file, const Target& target, const QString& password);

} // namespace passwordfile
} // namespace tovarin::data
