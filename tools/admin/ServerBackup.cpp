/*
 * Copies a server database into a dump file and puts one back, by running PostgreSQL's pg_dump and
 * pg_restore. Both commands use runTool for the programs and dump for the copy, so the copy kept
 * before a restore is made and read back like an ordinary backup. serverRestore changes the
 * database only in its last tool run; the steps before it test the source, look for other clients
 * and keep the present state, and a failure in one of them ends the command.
 */
#include "ServerBackup.h"

#include "ToolOutput.h"

#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/ServerSetting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace tovarin::data;

namespace admin {

namespace {

// Runs a tool of the server; its error output is the message when it fails.
bool runTool(const QString& program, const QStringList& args, QString* error) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted()) {
        *error = QStringLiteral("%1 cannot be started (is postgresql-client installed?)")
                     .arg(program);
        return false;
    }
    // A tool that reads its standard input meets the end of it at once instead of waiting for text
    // nobody sends.
    p.closeWriteChannel();
    // No time limit: the default of 30 seconds would give up on a long dump.
    p.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a crashed tool counts as failed
    // whatever its code.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return false;
}

// A dump of the server's database in `target`, read back before it takes its name.
bool dump(const ServerSetting& s, const QString& target, QString* error) {
    // "x.dump" is written as "x.dump.part", so a dump that breaks off does not touch the former
    // copy.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    // The second tool runs only if the first succeeded, so error holds the message of the one that
    // failed.
    if (!runTool(QStringLiteral("pg_dump"),
                 {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part,
                  QStringLiteral("--dbname=") + s.conninfo()},
                 error) ||
        !runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), part}, error)) {
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not replace an existing file, so the former copy has to go first, and
    // goes only once the new one could be read back.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        *error = QStringLiteral("%1 cannot be written").arg(target);
        QFile::remove(part);
        return false;
    }
    return true;
}

// Whether `file` is a dump in pg_dump's custom format (as the backups are written).
bool isDump(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(5) == QByteArray("PGDMP");
}

std::optional<ServerSetting> settingOf(const QString& folder) {
    return ServerSetting::find(folder);
}

} // namespace

int serverBackup(const QString& folder, const QString& file) {
    try {
        const auto s = settingOf(folder);
        const QString target = QFileInfo(file).absoluteFilePath();
        // A server's copy has a dump's name and never takes the place of a
        // report file or the letterhead; an existing file is replaced only
        // when it is a former dump.
        if (const QString refused = refusedOutput(target, QStringLiteral(".dump"), folder, {});
            !refused.isEmpty())
            return fail(refused);
        if (QFileInfo(target).isFile() && !isDump(target))
            return fail(QStringLiteral(
                            "Berkas keluaran sudah ada dan bukan cadangan database, tidak "
                            "ditimpa: %1")
                            .arg(target));
        QString error;
        if (!dump(*s, target, &error))
            return fail(QStringLiteral("backup of %1 failed: %2").arg(s->describe(), error));
        out() << "copied " << s->describe() << " to " << target << " (read back: ok)" << Qt::endl;
        return 0;
    } catch (const DbError& e) {
        return fail(e);
    }
}

int serverRestore(const QString& folder, const QString& file) {
    try {
        const auto s = settingOf(folder);
        // An absolute path starts with a slash, so the tools cannot take a file name such as "-x"
        // for an option.
        const QString source = QFileInfo(file).absoluteFilePath();
        QString error;
        if (!runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), source}, &error))
            return fail(QStringLiteral("%1 refused: it is no backup of a server (%2); the "
                                       "database is left as it is")
                            .arg(source, error));
        Connection c;
        c.Open(connectionStringFor(folder));
        Recordset others;
        others.Open(QStringLiteral(
                        "select count(*) from pg_stat_activity where datname = "
                        "current_database() and pid <> pg_backend_pid()"),
                    c);
        // The query leaves out its own session, so 0 means nobody else is connected to this
        // database.
        if (others.Value(0).toLongLong() > 0)
            return fail(QStringLiteral("%1 other connection(s) use %2; restore when everyone has "
                                       "closed the program. The database is left as it is")
                            .arg(others.Value(0).toLongLong())
                            .arg(s->describe()));
        // Closed so that this tool is no client itself while pg_restore drops and recreates the
        // tables.
        c.Close();
        const QString keptFolder = backup::backupFolder(folder);
        if (!QDir().mkpath(keptFolder))
            return fail(QStringLiteral("cannot make the folder %1").arg(keptFolder));
        const QString before = QDir(keptFolder).filePath(
            QStringLiteral("DBNILAI-before-restore-%1.dump")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
        if (!dump(*s, before, &error))
            return fail(QStringLiteral("the database as it is cannot be kept (%1); it is left as "
                                       "it is")
                            .arg(error));
        out() << "the database as it was is kept in " << before << Qt::endl;
        // --clean drops the present objects first, with --if-exists so that a missing one is no
        // error. The single transaction is what makes the failure message below true: an error
        // undoes the drops as well. --no-owner leaves the restored objects to the connecting role.
        if (!runTool(QStringLiteral("pg_restore"),
                     {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                      QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                      QStringLiteral("--dbname=") + s->conninfo(), source},
                     &error))
            return fail(QStringLiteral("restore failed: %1; the database is left as it is")
                            .arg(error));
        out() << "restored " << source << " into " << s->describe() << Qt::endl;
        return 0;
    } catch (const DbError& e) {
        return fail(e);
    }
}

} // namespace admin
