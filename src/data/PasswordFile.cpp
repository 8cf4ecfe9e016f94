/*
 * Tries a server connection and keeps its password in the file that libpq reads, one line of
 * host:port:dbname:user:password for each target. probe connects and tells whether a password is
 * lacking or wrong; when it connects, it also fills the Target that store needs for its line.
 * writeTrial makes a file whose one line fits any connection, for a password not yet proved. Both
 * writers go through writeOwnerOnly, which replaces the file whole.
 */
#include "PasswordFile.h"

#include "DbError.h"
#include "PgKeywords.h"
#include "ServerSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <libpq-fe.h>

#include <cstdio>
#include <memory>

namespace tovarin::data::passwordfile {

namespace {
// On Unix libpq ignores a password file that group or others may read.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The first four fields of a line, unescaped; fewer when it has fewer.
QStringList leadingFields(const QString& line) {
    // A field is added only at its closing colon, and reading stops after four, so the password is
    // never split. The line a\:b:5432:d:u:p gives a:b, 5432, d and u.
    QStringList fields;
    QString field;
    for (qsizetype i = 0; i < line.size() && fields.size() < 4; ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            field += line[++i];
        } else if (c == QLatin1Char(':')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

QString fromClient(const char* text) {
    // libpq may return null for a value it lacks; as a host, the empty text then becomes
    // localhost.
    return text ? QString::fromUtf8(text) : QString();
}

// The host as a line must name it: the client library matches a connection
// through its default socket folder against "localhost".
QString lineHost(const QString& host) {
    if (host.isEmpty() || host == QLatin1String("/var/run/postgresql") ||
        host == QLatin1String("/run/postgresql"))
        return QStringLiteral("localhost");
    return host;
}

// Writes `bytes` as `path`, readable by its owner only, or leaves the file
// as it was.
void writeOwnerOnly(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DbError(DbError::Kind::Open, path, QStringLiteral("folder cannot be made"));
    // In the same folder, so that the rename stays within one file system. A leftover from an
    // earlier run is removed first, because NewOnly refuses an existing file.
    const QString temporary = path + QStringLiteral(".tovarin-new");
    QFile::remove(temporary);
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        throw DbError(DbError::Kind::Open, path, out.errorString());
    // A short write counts as failure, and flush brings out a full disk before the old file is
    // replaced.
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written || !out.setPermissions(ownerOnly) ||
        std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        const QString why = out.errorString();
        QFile::remove(temporary);
        throw DbError(DbError::Kind::Open, path, why);
    }
}
} // namespace

QString defaultPath() {
    // libpq looks at this variable first too; set but empty counts as not set.
    if (const QString set = qEnvironmentVariable("PGPASSFILE"); !set.isEmpty())
        return set;
#ifdef Q_OS_WIN
    return QDir(qEnvironmentVariable("APPDATA")).filePath(QStringLiteral("postgresql/pgpass.conf"));
#else
    return QDir::home().filePath(QStringLiteral(".pgpass"));
#endif
}

QString escaped(const QString& field) {
    QString out;
    for (const QChar c : field) {
        // The reverse of what leadingFields undoes: a:b\c becomes a\:b\\c.
        if (c == QLatin1Char('\\') || c == QLatin1Char(':'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

Probe probe(const ServerSetting& setting) {
    // A failed connection is still an object that PQfinish must free, and it holds the error
    // message read below.
    const std::unique_ptr<PGconn, decltype(&PQfinish)> conn(
        PgKeywords(setting.connectKeywords()).connect(), &PQfinish);
    Probe result;
    if (!conn) {
        result.failure = QStringLiteral("out of memory");
        return result;
    }
    result.failure = QString::fromUtf8(PQerrorMessage(conn.get())).trimmed();
    if (PQstatus(conn.get()) == CONNECTION_OK) {
        result.outcome = Probe::Outcome::Connected;
        // Taken from the open connection rather than the setting, so that defaults filled in by
        // libpq are in the line too.
        result.target = {lineHost(fromClient(PQhost(conn.get()))), fromClient(PQport(conn.get())),
                         fromClient(PQdb(conn.get())), fromClient(PQuser(conn.get()))};
    } else if (PQconnectionNeedsPassword(conn.get())) {
        result.outcome = Probe::Outcome::NeedsPassword;
    } else if (PQconnectionUsedPassword(conn.get()) &&
               QString::fromUtf8(PQerrorMessage(conn.get()))
                   .contains(QLatin1String("password authentication failed"))) {
        // A password may be accepted and the connection still fail, for instance on a missing
        // database, so the message has to name the password as well.
        result.outcome = Probe::Outcome::WrongPassword;
    }
    return result;
}

DbError failure(const ServerSetting& setting, const Probe& probe) {
    return DbError(DbError::Kind::Open, setting.describe(), probe.failure,
                   DbError::Cause::ConnectionLost);
}

void writeTrial(const QString& file, const QString& password) {
    // Replaces everything in the file, so it must not be given the user's own password file; store
    // is the one that keeps other lines.
    writeOwnerOnly(file,
                   (QStringLiteral("*:*:*:*:") + escaped(password) + QLatin1Char('\n')).toUtf8());
}

void store(const QString& file, const Target& target, const QString& password) {
    const QStringList wanted{target.host, target.port, target.dbname, target.user};
    QStringList lines;
    if (QFile in(file); in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            throw DbError(DbError::Kind::Open, file, in.errorString());
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        // Text ending in a newline splits into a last empty piece, which would become a blank line
        // at each store.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    lines.removeIf([&](const QString& line) {
        // libpq takes the first line that fits, so an old line for this target would win over the
        // new one at the end. Comments and lines for other targets stay as they are.
        return !line.startsWith(QLatin1Char('#')) && leadingFields(line) == wanted;
    });
    QStringList fields;
    for (const QString& field : wanted)
        fields << escaped(field);
    lines << fields.join(QLatin1Char(':')) + QLatin1Char(':') + escaped(password);
    writeOwnerOnly(file, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace tovarin::data::passwordfile
