#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tovarin::data {

// The database server an office's program folder names: a text file
// "DBNILAI.server" beside where DBNILAI.mdb would be, one "key = value" a
// line ("#" begins a comment), with the keys of a libpq connection:
//
//     service = tovarin           (a service of the PC's pg_service.conf), or
//     host = 192.168.1.10
//     dbname = tovarin
//     user = tu_nilai
//
// and, for the report engine, "report_user = tu_laporan" (a role that can
// only read), and for putting a copy back, "owner_user = tovarin_owner". A password never belongs
// in it: each PC's libpq password file
// (~/.pgpass, or %APPDATA%\postgresql\pgpass.conf) or service file holds it.
// Without the file, the SQLite file is the database.
struct ServerSetting {
    static constexpr const char* fileName = "DBNILAI.server";

    QString file;                            // where it was read from
    QList<QPair<QString, QString>> keywords; // libpq keywords, as written
    QString reportUser;                      // empty: the same user
    // "owner_user = tovarin_owner": the role that owns the database, as which
    // a copy is put back from the program (its password, too, in the PC's
    // password file); empty: the same user.
    QString ownerUser;

    // The setting in `folder`, if there is one. Throws DbError (kind Open)
    // naming the file when it cannot be read, holds a password, or names
    // an unknown key.
    static std::optional<ServerSetting> find(const QString& folder);
    static ServerSetting parse(const QString& text, const QString& file);

    // "service tovarin" or "tovarin on 192.168.1.10", for messages.
    QString describe() const;
    // How long a connection waits for a server that does not answer, when
    // neither the setting ("connect_timeout = 30") nor the environment
    // (PGCONNECT_TIMEOUT) says: an unreachable server is told within seconds
    // instead of leaving the program hanging at its start.
    static constexpr int defaultConnectTimeoutSeconds = 10;
    // The libpq keywords a connection of the setting is made with: the
    // setting's own, with connect_timeout added as above. A non-empty `user`
    // takes the place of the setting's user.
    QList<QPair<QString, QString>> connectKeywords(const QString& user = {}) const;
    // The same as a libpq connection string, for the server's own tools
    // (pg_dump, pg_restore); values are quoted, no password is in it.
    QString conninfo(const QString& user = {}) const;
};

} // namespace tovarin::data
