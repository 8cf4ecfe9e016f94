/*
 * Carries out administrative tasks on the grade database of one application folder: creating,
 * upgrading and moving it to a server, managing operators, backing up, restoring, checking, and
 * listing grade changes. Many commands pass a lambda to withDatabase or withOwner, which opens a
 * Connection for that one run, takes the lambda's result as the exit code and turns a DbError into
 * a message; the others catch their errors themselves because they need different texts or
 * statuses. Refusals come first: names, paths and existing contents are tested before a command
 * writes. Letterhead text takes a side path, through helpers shared by the commands that set up a
 * server.
 */
#include "Commands.h"

#include "DemoCollege.h"
#include "PasswordPrompt.h"
#include "ToolOutput.h"

#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/ConnectionString.h"
#include "data/HealthCheck.h"
#include "data/History.h"
#include "data/Migrate.h"
#include "data/OfficeRecords.h"
#include "data/Operator.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "data/SchemaSteps.h"
#include "data/ServerSetting.h"
#include "grades/GradeRule.h"
#include "printing/ReportFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

using namespace tovarin::data;

namespace admin {

namespace {
// Only joins the names and does not test that the file exists, which init relies on: it needs the
// path of a file still to be made.
QString databaseIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("DBNILAI.mdb"));
}

// The login box takes at most 10 characters, so longer passwords could never be typed.
constexpr int maxPasswordLength = 10;

// Gives false only after the reason has been told, so callers return 1 without a message of their
// own. The length is tested as typed, with nothing trimmed: 10 characters pass, 0 or 11 are
// refused. The contents of `password` count only when the result is true.
bool askNewPassword(QString& password) {
    if (!readPassword(QStringLiteral("Password: "), password)) {
        fail(QStringLiteral("password tidak diberikan"));
        return false;
    }
    if (password.isEmpty() || password.size() > maxPasswordLength) {
        fail(QStringLiteral("password harus 1 sampai %1 karakter").arg(maxPasswordLength));
        return false;
    }
    return true;
}

// Runs `work` on a connection to the folder's database; an engine error
// becomes a message and exit code 1.
template <typename Work> int withDatabase(const QString& folder, Work work) {
    // `work` runs inside the try, so a DbError thrown while opening and one thrown halfway through
    // the work end in the same handler. The lambda's own locals, such as a Recordset, are
    // destroyed before the connection they were opened on. Other exception types pass through to
    // the caller.
    try {
        Connection c;
        c.Open(connectionStringFor(folder));
        return work(c);
    } catch (const DbError& e) {
        return fail(e);
    }
}

// The same as the database's owner, for the changes of the operators: on a
// server only that role may make them; refused before anything is asked.
template <typename Work> int withOwner(const QString& folder, Work work) {
    try {
        Connection c;
        c.OpenAsOwner(connectionStringFor(folder));
        if (!mayChangeOperators(c))
            return fail(operatorsNeedOwner());
        return work(c);
    } catch (const DbError& e) {
        // The status is taken from the engine error before the hint about the owner's role is
        // added, so the second message cannot change the exit code. The hint follows only a
        // refusal for lack of rights, not a lock or a failed connection.
        const int status = fail(e);
        if (e.cause() == DbError::Cause::Denied)
            fail(operatorsNeedOwner());
        return status;
    }
}
} // namespace

int init(const QString& folder) {
    const QString path = databaseIn(folder);
    // The search ignores case, so a file spelled dbnilai.mdb also stops the command on a system
    // where file names are case-sensitive. Without this, a second database could appear beside the
    // first under a name differing only in case.
    if (QFileInfo::exists(findFileIgnoringCase(folder, QStringLiteral("DBNILAI.mdb"))))
        return fail(QStringLiteral("%1 sudah ada; dibiarkan seperti adanya").arg(path));
    if (!QDir(folder).exists())
        return fail(QStringLiteral("folder %1 tidak ada").arg(folder));
    try {
        createDatabase(path);
    } catch (const DbError& e) {
        return fail(e);
    }
    out() << path << " dibuat: " << tableNames().size() << " tabel dan riwayat perubahan nilai"
          << Qt::endl;
    return 0;
}

namespace {
// The text of a letterhead file, checked as the reports read it; empty with
// the reason told when it cannot be used.
std::optional<QString> letterheadText(const QString& file) {
    // The parsed result of readLetterhead is dropped: the call serves only to throw on text the
    // reports could not use. What comes back is the whole text as read, so the stored letterhead
    // is the file's own wording and not a rebuilt form.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("%1 tidak dapat dibaca: %2").arg(file, in.errorString()));
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(in.readAll());
    try {
        tovarin::printing::readLetterhead(text, QFileInfo(file).fileName());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    return text;
}

// The one place that builds this path, so reading, writing and copying to the server all use the
// same file name.
QString folderLetterhead(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(tovarin::printing::letterheadFileName));
}

// Puts the letterhead file of `folder` on the server `owner` is open on,
// unless the server has one already: a line saying so, or nothing.
QString letterheadToServer(Connection& owner, const QString& file) {
    // The file is tested first, so the server is not asked when there is nothing to put there. A
    // letterhead already stored wins over the file, which keeps a repeated command from
    // overwriting it. Each way out without storing gives an empty string, which the callers take
    // as nothing to print.
    if (!QFileInfo(file).isFile() || office::storedLetterhead(owner))
        return QString();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    office::storeLetterhead(owner, QString::fromUtf8(in.readAll()));
    return QStringLiteral("kop %1 disimpan di server: setiap PC mencetaknya").arg(file);
}
} // namespace

int initServer(const QString& folder) {
    // The lambda is called on the spot and turns a DbError into an empty optional, so the single
    // test below covers both a folder without a setting and a lookup that threw. Only the presence
    // of the setting matters here; the connection itself is opened from the folder's connection
    // string.
    const auto setting = [&]() -> std::optional<ServerSetting> {
        try {
            return ServerSetting::find(folder);
        } catch (const DbError& e) {
            fail(e);
            return std::nullopt;
        }
    }();
    if (!setting)
        return fail(QStringLiteral("%1 tidak memiliki %2 yang menyebut servernya")
                        .arg(folder, QLatin1String(ServerSetting::fileName)));
    return withDatabase(folder, [&](Connection& c) {
        // Any table at all refuses the command, not just one of this program's, so the schema is
        // only ever made in a database without tables.
        if (!c.TableNames().isEmpty())
            return fail(QStringLiteral("database %1 sudah memiliki tabel; dibiarkan seperti "
                                       "adanya (database versi sebelumnya: tovarin-admin upgrade)")
                            .arg(c.Location()));
        createServerSchema(c);
        out() << "dibuat di " << c.Location() << ": " << tableNames().size()
              << " tabel, riwayat perubahan nilai, dan peran tovarin_program dan tovarin_report"
              << Qt::endl;
        // Comes after the schema is made, and an empty result leaves the exit code at 0: a
        // letterhead is optional for a new server database.
        if (const QString kop = letterheadToServer(c, folderLetterhead(folder)); !kop.isEmpty())
            out() << kop << Qt::endl;
        return 0;
    });
}

int upgrade(const QString& folder) {
    try {
        Connection c;
        c.OpenAsOwner(connectionStringFor(folder));
        // One run can both add and refuse steps. With two added and one refused, two lines go to
        // standard output, one to standard error, and the command ends as a failure whose text
        // says the additions were kept. With none added, the shorter failure text is used.
        const SchemaUpgrade done = upgradeSchema(c);
        for (const QString& line : done.added)
            out() << "ditambahkan: " << line << Qt::endl;
        for (const QString& line : done.refused)
            err() << line << Qt::endl;
        SchemaChange change = sessionChange(*c.handle());
        // Read after the upgrade, so it shows the version actually reached, also when steps were
        // refused.
        out() << QStringLiteral("versi skema database: %1 (terbaru: %2)")
                     .arg(schemaVersion(change))
                     .arg(newestSchemaVersion())
              << Qt::endl;
        if (!done.refused.isEmpty())
            return fail(done.added.isEmpty()
                            ? QStringLiteral("%1 belum mutakhir").arg(c.Location())
                            : QStringLiteral("%1 belum mutakhir; yang sudah ditambahkan tetap "
                                             "tersimpan")
                                  .arg(c.Location()));
        out() << c.Location() << " sudah mutakhir" << Qt::endl;
        return 0;
    } catch (const DbError& e) {
        // Opens the connection itself instead of using withOwner, because a lack of rights needs a
        // different hint here. The hint depends on the English wording in the engine's message;
        // when neither phrase occurs, only the hint is left out and the status stays that of the
        // error.
        const int status = fail(e);
        if (e.engineMessage().contains(QLatin1String("permission denied")) ||
            e.engineMessage().contains(QLatin1String("must be owner")))
            err() << "  tidak ada yang diubah; upgrade berjalan sebagai pemilik database: "
                     "sebutkan peran itu sebagai owner_user di "
                  << ServerSetting::fileName << " (passwordnya di berkas password PC ini)"
                  << Qt::endl;
        return status;
    }
}

int migrate(const QString& folder, const QString& file) {
    // Made absolute at once, so the messages name the full path and the letterhead beside the file
    // can be found from it below.
    const QString source = QFileInfo(file).absoluteFilePath();
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("%1 tidak ada").arg(source));
    return withDatabase(folder, [&](Connection& c) {
        // connectionStringFor may just as well lead to the folder's own file; the copy needs a
        // server as its target, so this is tested before migrateToServer is called.
        if (!c.OnServer())
            return fail(QStringLiteral("%1 tidak memiliki %2 yang menyebut server tujuannya")
                            .arg(folder, QLatin1String(ServerSetting::fileName)));
        const Migration done = migrateToServer(source, c);
        out() << source << " disalin ke " << c.Location()
              << " dalam satu transaksi; jumlah barisnya sama:" << Qt::endl;
        for (const QString& line : done.counts)
            out() << "  " << line << Qt::endl;
        // The rows are already stored at this point, so failed statistics are only reported and
        // the exit code stays 0. simplified() folds the line breaks of the engine's message into
        // single spaces, keeping it inside the sentence.
        if (!done.analyseFailed.isEmpty())
            out() << "statistik tabel di server belum diperbarui (analyze tidak selesai: "
                  << done.analyseFailed.simplified()
                  << "); tidak berbahaya: semuanya sudah tersimpan, dan server memperbaruinya "
                     "sendiri nanti"
                  << Qt::endl;
        // The office's letterhead goes with its database: the one beside the
        // file, else the application folder's.
        const QString beside = folderLetterhead(QFileInfo(source).absolutePath());
        // For a source /old/DBNILAI.mdb the letterhead in /old is tried first, and the application
        // folder's only when that one is no file. A letterhead the server already has stays in
        // either case.
        if (const QString kop = letterheadToServer(
                c, QFileInfo(beside).isFile() ? beside : folderLetterhead(folder));
            !kop.isEmpty())
            out() << kop << Qt::endl;
        return 0;
    });
}

int operatorAdd(const QString& folder, const QString& name, const QString& typedStatus) {
    // The length is measured after upper-casing because that is the form stored, and upper-casing
    // can lengthen a name: one "ß" becomes "SS", so 16 of them make 32 characters and are refused.
    const QString upperName = name.toUpper();
    if (upperName.isEmpty() || upperName.size() > 30)
        return fail(QStringLiteral("nama operator harus 1 sampai 30 karakter"));
    // Stored upper-cased, as every box of the program stores typed text; the
    // login opens every menu for exactly "ADMINISTRATOR".
    const QString status = typedStatus.trimmed().toUpper();
    if (status.isEmpty())
        return fail(QStringLiteral("--status harus diisi"));
    return withOwner(folder, [&](Connection& c) {
        // Asked before the password, so nobody types one for a name that is already taken.
        if (operatorExists(c, upperName))
            return fail(QStringLiteral("operator %1 sudah ada").arg(upperName));
        QString password;
        if (!askNewPassword(password))
            return 1;
        addOperator(c, upperName, password, status);
        // Any non-empty status is accepted and stored; the comparison only chooses the wording.
        // Because the status was trimmed and upper-cased above, " administrator " counts as
        // ADMINISTRATOR here.
        out() << "operator " << upperName << " ditambahkan dengan status " << status << ": "
              << (status == QLatin1String("ADMINISTRATOR")
                      ? "administrator, membuka semua menu termasuk \"Master\" dan \"Updating\""
                      : "operator terbatas, menu \"Master\" dan \"Updating\" tetap tertutup")
              << Qt::endl;
        return 0;
    });
}

int operatorPasswd(const QString& folder, const QString& name) {
    // As in operatorAdd, the name is looked up before the prompt, and a failed prompt has already
    // told its reason. Both happen inside withOwner, so a role without the right to change
    // operators never reaches the prompt.
    return withOwner(folder, [&](Connection& c) {
        if (!operatorExists(c, name))
            return fail(QStringLiteral("operator %1 tidak ditemukan").arg(name));
        QString password;
        if (!askNewPassword(password))
            return 1;
        setOperatorPassword(c, name, password);
        out() << "password " << name.toUpper() << " diganti" << Qt::endl;
        return 0;
    });
}

int operatorRemove(const QString& folder, const QString& name) {
    return withOwner(folder, [&](Connection& c) {
        // Nobody is logged in to the tool: the same rule as the window's, the
        // last administrator kept.
        if (const QString refused = removeOperator(c, name, QString()); !refused.isEmpty())
            return fail(refused);
        out() << "Operator " << name.toUpper() << " sudah dihapus." << Qt::endl;
        return 0;
    });
}

int operatorList(const QString& folder) {
    // Reading needs no owner's role, so this uses withDatabase. Each line is the name, a tab and
    // the status; an empty table prints nothing and still ends with 0.
    return withDatabase(folder, [&](Connection& c) {
        Recordset rs;
        rs.Open(QStringLiteral("select NamaOpr, Status from Operator order by NamaOpr"), c);
        for (; !rs.Eof(); rs.MoveNext())
            out() << rs.Text(QStringLiteral("NamaOpr")) << "\t" << rs.Text(QStringLiteral("Status"))
                  << Qt::endl;
        return 0;
    });
}

int demo(const QString& folder) {
    return withDatabase(folder, [&](Connection& c) {
        Recordset rs;
        // A count query gives exactly one row even for an empty table, so the field is read
        // without testing Eof first. Only the students are counted: one row in Mahasiswa is enough
        // to refuse.
        rs.Open(QStringLiteral("select count(*) as N from Mahasiswa"), c);
        if (rs.Field(QStringLiteral("N")).toInt() > 0)
            return fail(QStringLiteral(
                "database sudah berisi mahasiswa; demo memerlukan database yang kosong"));
        const DemoSummary summary = fillDemoCollege(c);
        out() << "kampus contoh: " << summary.students << " mahasiswa, " << summary.courses
              << " mata kuliah, " << summary.lecturers << " dosen, " << summary.grades
              << " nilai tersimpan (" << summary.failed << " di bawah 60), " << summary.remedial
              << " pendaftaran remedial" << Qt::endl;
        return 0;
    });
}

// The function shares its name with the data namespace used in it. That works because before "::"
// the language looks up only namespaces and types, so backup:: passes over the function; history
// below relies on the same rule.
int backup(const QString& folder, const QString& file) {
    const QString source = backup::databaseIn(folder);
    // With folder /srv/app, "copies/a.mdb" becomes /srv/app/copies/a.mdb, while an absolute path
    // stays as given. The comparison with the database works on these full paths, so the short
    // name DBNILAI.mdb is caught as well.
    const QString target = QDir(folder).absoluteFilePath(file);
    if (target == QFileInfo(source).absoluteFilePath())
        return fail(QStringLiteral("salinan tidak boleh database itu sendiri"));
    // A copy has a copy's name (a database's, a dump's on a server) and never
    // takes the place of a report file or the letterhead, as the report
    // tool's outputs; an existing file is replaced only when it is a former
    // copy.
    if (const QString refused = refusedOutput(target, backup::copyEnding(folder), folder, source);
        !refused.isEmpty())
        return fail(refused);
    if (QFileInfo(target).isFile() && !backup::isCopyFile(folder, target))
        return fail(
            QStringLiteral("Berkas keluaran sudah ada dan bukan database, tidak ditimpa: %1")
                .arg(target));
    try {
        // The folder is made only after the refusals above, so a refused name leaves no new folder
        // behind. mkpath also succeeds when the folder exists. Its failure is thrown as a
        // BackupError to share the message layout and exit status of a failed copy.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            throw backup::BackupError(backup::BackupError::Step::Target, target,
                                      QStringLiteral("folder tidak dapat dibuat"));
        backup::makeCopy(folder, target);
    } catch (const backup::BackupError& e) {
        fail(indented(e.message()));
        // A database locked by another program gets its own status, so a calling script can tell
        // "try again later" from a real failure.
        return e.cause() == DbError::Cause::Busy ? busyStatus : 1;
    }
    out() << "database " << folder << " disalin ke " << target
          << " (dibaca kembali dan diperiksa: baik)" << Qt::endl;
    return 0;
}

// Chooses no path itself: scheduledCopy gets the folder and the day and returns the path it made,
// held outside the try so that the success line can name it.
int scheduledBackup(const QString& folder) {
    QString made;
    try {
        made = backup::scheduledCopy(folder, backup::today());
    } catch (const backup::BackupError& e) {
        fail(QString::fromLocal8Bit(e.what()));
        return e.cause() == DbError::Cause::Busy ? busyStatus : 1;
    }
    out() << "salinan database " << folder << " dibuat: " << made << " (dibaca ulang: baik)"
          << Qt::endl;
    return 0;
}

int letterhead(const QString& folder, const QString& file) {
    // An empty `file` means print, anything else means store. Printing prefers the server's text
    // and falls back to the folder's file. No line end is added to either, so redirected output
    // holds just the letterhead.
    if (file.isEmpty()) {
        return withDatabase(folder, [&](Connection& c) {
            if (const auto kept = office::storedLetterhead(c)) {
                out() << *kept;
                return 0;
            }
            QFile in(folderLetterhead(folder));
            if (!in.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("tidak ada kop: %1 tidak ditemukan")
                                .arg(folderLetterhead(folder)));
            out() << QString::fromUtf8(in.readAll());
            return 0;
        });
    }
    // Checked before any connection is opened, so an unusable file changes neither the server nor
    // the folder. A relative name is taken in the application folder.
    const auto text = letterheadText(QDir(folder).absoluteFilePath(file));
    if (!text)
        return 1;
    try {
        Connection c;
        c.OpenAsOwner(connectionStringFor(folder));
        if (!c.OnServer()) {
            // QSaveFile writes to a temporary file and replaces the real one only in commit(). If
            // opening, writing or committing fails, the chain stops there and the former
            // letterhead remains.
            QSaveFile kop(folderLetterhead(folder));
            if (!kop.open(QIODevice::WriteOnly) || kop.write(text->toUtf8()) < 0 || !kop.commit())
                return fail(QStringLiteral("%1 tidak dapat ditulis: %2")
                                .arg(folderLetterhead(folder), kop.errorString()));
            out() << "kop disimpan di " << folderLetterhead(folder) << Qt::endl;
            return 0;
        }
        office::storeLetterhead(c, *text);
        out() << "kop disimpan di server " << c.Location() << ": setiap PC mencetaknya" << Qt::endl;
        return 0;
    } catch (const DbError& e) {
        return fail(e);
    }
}

int restore(const QString& folder, const QString& file) {
    const QString target = backup::databaseIn(folder);
    // A relative name is taken from the current folder here, unlike in backup, which takes it from
    // the application folder.
    const QString source = QFileInfo(file).absoluteFilePath();
    if (source == QFileInfo(target).absoluteFilePath())
        return fail(QStringLiteral("%1 adalah database itu sendiri").arg(source));
    // The copy is examined before the current database is touched; an empty answer means nothing
    // was found wrong with it.
    if (const QString wrong = backup::whatIsWrongWithCopy(folder, source); !wrong.isEmpty())
        return fail(QStringLiteral("%1 ditolak: %2; database tidak diubah").arg(source, wrong));
    const QString before = backup::keptCopyPath(folder);
    try {
        // The callback receives the reason when the present database is found damaged. It is
        // called from within restoreCopy, so its line appears before the closing messages;
        // `before` is fixed beforehand so that they all name the same kept file.
        backup::restoreCopy(folder, source, before, [&](const QString& why) {
            out() << "database rusak (" << why << "); disimpan seperti adanya di " << before
                  << Qt::endl;
        });
    } catch (const backup::BackupError& e) {
        fail(indented(e.message()) + QStringLiteral("\n  Database tidak diubah."));
        return e.cause() == DbError::Cause::Busy ? busyStatus : 1;
    } catch (const DbError& e) {
        return fail(e);
    }
    out() << "database yang lama disimpan di " << before << Qt::endl;
    // Opening the database proves it sound (and gives a file that was
    // replaced whole its history table).
    const int status = withDatabase(folder, [](Connection&) { return 0; });
    out() << source << " dipulihkan ke database " << folder << Qt::endl;
    return status;
}

int check(const QString& folder) {
    HealthReport report;
    try {
        // Takes the folder and not a connection, so it is called directly with its own handler
        // instead of through withDatabase. The grade rule is passed in as a function.
        report = checkFolderHealth(folder, tovarin::grades::weightedTotal);
    } catch (const DbError& e) {
        // A lock held by another program is told as such (busyStatus), never
        // as damage: nothing was checked.
        return fail(e);
    }
    if (!report.integrityChecked)
        out() << "pemeriksaan keutuhan: " << report.integrityNote << Qt::endl;
    else
        out() << "pemeriksaan keutuhan: " << (report.integrity.isEmpty() ? "baik" : "GAGAL")
              << (report.integrityNote.isEmpty() ? QString() : " (" + report.integrityNote + ")")
              << Qt::endl;
    for (const QString& line : report.integrity)
        out() << "  " << line << Qt::endl;
    for (const QString& line : report.findings)
        out() << line << Qt::endl;
    // Integrity errors outrank findings, and the two are counted apart: with 2 integrity lines and
    // 3 findings the text says damaged and "3 temuan lain". With findings alone it gives just
    // their number. Either way the exit code is 1, so a script can act on the result without
    // reading the text.
    if (report.ok())
        out() << "database dalam keadaan baik: tidak ada temuan" << Qt::endl;
    else if (!report.integrity.isEmpty())
        out() << (report.integrityNote.isEmpty() ? "berkas database" : "database") << " rusak; "
              << report.findings.size() << " temuan lain" << Qt::endl;
    else
        out() << report.findings.size() << " temuan" << Qt::endl;
    return report.ok() ? 0 : 1;
}

namespace {
// Marks, Total, Grade and Ket of one side of a history row, or "-".
QString side(const Recordset& rs, const QString& suffix) {
    QStringList values;
    bool any = false;
    for (const char* m : {"Absen", "Tugas", "UTS", "UAS", "Total", "Grade", "Ket"}) {
        const QVariant v = rs.Field(QLatin1String(m) + suffix);
        any = any || !v.isNull();
        values << (v.isNull() ? QStringLiteral("-") : v.toString());
    }
    return any ? values.join(QLatin1Char(' ')) : QStringLiteral("-");
}
} // namespace

int history(const QString& folder, const QString& nim, const QString& kodemk) {
    return withDatabase(folder, [&](Connection& c) {
        Recordset rs;
        history::open(rs, c, nim.trimmed(), kodemk.trimmed());
        // The heading is row 0, so a size of 1 means no changes and size minus 1 is their number.
        // Rows are collected before printing because the column widths depend on all of them. Each
        // row must have as many cells as the heading, since `widths` is sized from it; a missing
        // Login column therefore gives an empty cell instead of none.
        std::vector<QStringList> table{
            {"Waktu", "Operator", "Login", "Operasi", "Aksi", "NIM", "KodeMK", "Kelas",
             "Sebelum (Absen Tugas UTS UAS Total Grade Ket)", "Sesudah"}};
        for (; !rs.Eof(); rs.MoveNext())
            table.push_back({rs.Text("Waktu"), rs.Text("NamaOpr"),
                             rs.HasField("Login") ? rs.Text("Login") : QString(),
                             rs.Text("Operasi"), rs.Text("Aksi"), rs.Text("NIM"), rs.Text("KodeMK"),
                             rs.Text("Kelas"), side(rs, "Lama"), side(rs, "Baru")});
        if (table.size() == 1) {
            out() << "belum ada perubahan nilai yang tercatat" << Qt::endl;
            return 0;
        }
        std::vector<qsizetype> widths(table[0].size(), 0);
        for (const QStringList& row : table)
            for (qsizetype i = 0; i < row.size(); ++i)
                widths[size_t(i)] = std::max(widths[size_t(i)], row[i].size());
        for (const QStringList& row : table) {
            QString line;
            for (qsizetype i = 0; i < row.size(); ++i)
                line += i + 1 < row.size() ? row[i].leftJustified(widths[size_t(i)] + 2) : row[i];
            out() << line << Qt::endl;
        }
        out() << table.size() - 1 << " perubahan, yang terbaru di atas" << Qt::endl;
        return 0;
    });
}

} // namespace admin
