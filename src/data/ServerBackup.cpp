#include "ServerBackup.h"

#include "AppFolder.h"
#include "Backup.h"
#include "Connection.h"
#include "DbError.h"
#include "PgEngine.h"
#include "Recordset.h"
#include "ServerSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tovarin::data::backup {

namespace {

// Runs a tool of the server; its error output is the reason when it fails,
// its output goes into `output` when given. The tool ends with this
// process: a restore killed in the middle leaves no pg_restore going on (its
// transaction is then rolled back whole).
bool runTool(const QString& program, const QStringList& args, QString* error,
             QByteArray* output = nullptr) {
    QProcess p;
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // this process ended before the line above
            ::_exit(127);
    });
    p.start(program, args);
    if (!p.waitForStarted()) {
        *error = QStringLiteral("%1 tidak dapat dijalankan (postgresql-client belum dipasang?)")
                     .arg(program);
        return false;
    }
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (output)
        *output = p.readAllStandardOutput();
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return false;
}

} // namespace

namespace {
void dumpAs(const ServerSetting& s, const QString& user, const QString& target) {
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QString error;
    // The dump holds the password hashes: made for its owner alone before
    // pg_dump writes into it (it keeps the mode of the file it truncates).
    if (QFile made(part); !made.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw BackupError(BackupError::Step::Target, target, made.errorString());
    if (!runTool(QStringLiteral("pg_dump"),
                 {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part,
                  QStringLiteral("--dbname=") + s.conninfo(user)},
                 &error)) {
        QFile::remove(part);
        throw BackupError(BackupError::Step::Copy, target, error);
    }
    if (!runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), part}, &error)) {
        QFile::remove(part);
        throw BackupError(BackupError::Step::Check, target, error);
    }
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw BackupError(BackupError::Step::Rename, target,
                          QStringLiteral("berkas tidak dapat ditulis"));
    }
}

} // namespace

void dumpServer(const ServerSetting& s, const QString& target) {
    dumpAs(s, QString(), target);
}

bool isDumpFile(const QString& file) {
    QFile f(file);
    // An archive in the custom format, which dumpAs asks for, starts with these five letters. A
    // missing, unreadable or shorter file gives false.
    return f.open(QIODevice::ReadOnly) && f.read(5) == QByteArray("PGDMP");
}

QString whatIsWrongWithDump(const QString& file) {
    QString error;
    if (runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, &error))
        return QString();
    return QStringLiteral("bukan salinan database server (%1)").arg(error);
}

void restoreServer(const QString& folder, const QString& file, const QString& kept) {
    const auto s = ServerSetting::find(folder);
    if (!s)
        throw BackupError(BackupError::Step::Target, folder,
                          QStringLiteral("folder ini tidak menunjuk server database"));
    if (const QString wrong = whatIsWrongWithDump(file); !wrong.isEmpty())
        throw BackupError(BackupError::Step::Source, file, wrong);
    {
        // This program's own idle sessions are no other client.
        engine::closeIdleSessions();
        Connection c;
        c.Open(connectionStringFor(folder));
        Recordset others;
        others.Open(QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                   "current_database() and pid <> pg_backend_pid()"),
                    c);
        if (const qlonglong n = others.Value(0).toLongLong(); n > 0)
            throw BackupError(BackupError::Step::InUse, s->describe(),
                              QStringLiteral("%1 koneksi lain").arg(n));
    }
    const QString keptFolder = QFileInfo(kept).absolutePath();
    if (!QDir().mkpath(keptFolder))
        throw BackupError(BackupError::Step::Target, keptFolder,
                          QStringLiteral("folder tidak dapat dibuat"));
    // The database's owner drops and makes its tables again; the database
    // as it is kept by the same role.
    dumpAs(*s, s->ownerUser, kept);
    // The server's extensions (amcheck, which its superuser made for the
    // check) are not the program's: the owner may neither drop nor make
    // them, so the copy's are left out and the database keeps its own.
    QString error;
    QByteArray contents;
    if (!runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, &error, &contents))
        throw BackupError(BackupError::Step::Source, file, error);
    QTemporaryFile list;
    if (!list.open())
        throw BackupError(BackupError::Step::Target, list.fileName(),
                          QStringLiteral("berkas sementara tidak dapat dibuat"));
    for (const QByteArray& entry : contents.split('\n'))
        if (!entry.contains(" EXTENSION "))
            list.write(entry + '\n');
    list.close();
    if (!runTool(QStringLiteral("pg_restore"),
                 {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                  QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                  QStringLiteral("--use-list=") + list.fileName(),
                  QStringLiteral("--dbname=") + s->conninfo(s->ownerUser), file},
                 &error))
        throw BackupError(BackupError::Step::Restore, s->describe(), error);
}

} // namespace tovarin::data::backup
