// tovarin-admin: creates the database file, keeps its operators, makes and
// restores copies, checks it, and shows the history of grade changes.

#include "Commands.h"
#include "HoldsCommand.h"
#include "ImportMarks.h"
#include "ImportStudents.h"

#include "data/AppFolder.h"
#include "data/History.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <map>

namespace {

const char* usage =
    "usage:\n"
    "  tovarin-admin init [--dir DIR]\n"
    "  tovarin-admin init --server [--dir DIR]   (the server DIR/DBNILAI.server names)\n"
    "  tovarin-admin upgrade [--dir DIR]   (a database made by an earlier version)\n"
    "  tovarin-admin demo [--dir DIR]\n"
    "  tovarin-admin operator add NAME --status STATUS [--dir DIR]\n"
    "  tovarin-admin operator passwd NAME [--dir DIR]\n"
    "  tovarin-admin operator remove NAME [--dir DIR]\n"
    "  tovarin-admin operator list [--dir DIR]\n"
    "  tovarin-admin import-students FILE.csv|FILE.xlsx [--check] [--dir DIR]\n"
    "  tovarin-admin import-marks FILE.csv|FILE.xlsx --kodemk KODE --kelas KELAS [--operator "
    "NAME]\n"
    "                             [--check] [--dir DIR]\n"
    "  tovarin-admin backup FILE.mdb [--dir DIR]\n"
    "  tovarin-admin backup --auto [--dir DIR]   (DIR/backup/DBNILAI-TANGGAL.mdb atau .dump)\n"
    "  tovarin-admin restore FILE [--dir DIR]\n"
    "  tovarin-admin kop [--set kop.txt] [--dir DIR]   (kop laporan; di server sama untuk semua "
    "PC)\n"
    "  tovarin-admin check [--dir DIR]\n"
    "  tovarin-admin migrate FILE.mdb [--dir DIR]   (into the server DIR/DBNILAI.server names)\n"
    "  tovarin-admin history [--nim NIM] [--kodemk KODE] [--dir DIR]\n"
    "  tovarin-admin holds [--clear NUMBER|lock] [--dir DIR]\n"
    "  tovarin-admin --version\n"
    "DIR is the application folder: by default the tool's own folder, or,\n"
    "installed, the data folder ($TOVARIN_DATA_DIR, DataFolder= in\n"
    "/etc/tovarin/tovarin.conf, or ~/.local/share/tovarin).\n"
    "The grades import-marks changes are recorded under the operator NAME, or\n"
    "without it under the computer user's login name marked \"(login komputer)\".\n"
    "backup writes a .mdb name, never over a report file, the letterhead or a\n"
    "file that is not a database. The imports, backup and restore wait up to a\n"
    "minute for another program's lock, check three seconds.\n"
    "Exit status: 0 done (check: all is well), 1 failed (check: something found),\n"
    "2 wrong usage, 3 the database is busy: another program holds a lock on it,\n"
    "nothing was done or checked; try again later. A lock is never damage.\n"
    "On a server check runs the server's own storage check (amcheck) where the\n"
    "role may, and says in one line how to enable it where it may not.\n"
    "upgrade adds what an earlier version's database lacks (the table of holds,\n"
    "the unique index of student numbers), in one transaction, on a server as\n"
    "the role owner_user names; a student number held twice is named and keeps\n"
    "the index from being made until it is mended.\n"
    "On a shared folder (a network share, or DBNILAI.shared beside the\n"
    "database) one program at a time has the file: demo, the imports, restore,\n"
    "operator add/passwd and holds --clear take its lock DBNILAI.lock, and are\n"
    "refused (status 3) while a live program holds it; holds lists it, and\n"
    "holds --clear lock removes a stale one (its program's heartbeat stopped).\n"
    "Passwords are read from the terminal without echo, or from standard input.\n";

int badUsage(const QString& why) {
    QTextStream(stderr) << "tovarin-admin: " << why << "\n" << usage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList words;
    QString folder = tovarin::data::applicationFolder();
    QString status, nim, kodemk, kelas, operatorName, clear, letterheadFile;
    const std::map<QString, QString*> options{
        {QStringLiteral("--dir"), &folder},  {QStringLiteral("--status"), &status},
        {QStringLiteral("--nim"), &nim},     {QStringLiteral("--kodemk"), &kodemk},
        {QStringLiteral("--kelas"), &kelas}, {QStringLiteral("--operator"), &operatorName},
        {QStringLiteral("--clear"), &clear}, {QStringLiteral("--set"), &letterheadFile}};
    bool check = false;
    bool server = false;
    bool automatic = false;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (const auto option = options.find(a); option != options.end()) {
            if (i + 1 >= args.size())
                return badUsage(a + QStringLiteral(" needs a value"));
            *option->second = args[++i];
        } else if (a == QLatin1String("--check")) {
            check = true;
        } else if (a == QLatin1String("--server")) {
            server = true;
        } else if (a == QLatin1String("--auto")) {
            automatic = true;
        } else if (a == QLatin1String("--version")) {
            QTextStream(stdout) << "tovarin-admin " << tovarin::data::programVersion() << "\n";
            return 0;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            QTextStream(stdout) << usage;
            return 0;
        } else if (a.startsWith(QLatin1String("--"))) {
            return badUsage(QStringLiteral("unknown option ") + a);
        } else {
            words << a;
        }
    }
    folder = QDir(folder).absolutePath();
    // Grades this tool writes are recorded under its command.
    tovarin::data::history::setOperation(QStringLiteral("tovarin-admin ") + words.value(0));
    // On a network share, the commands that write the file hold it as the
    // program does, and are refused while another program has it.
    const QString command = words.value(0);
    const bool writes =
        (command == QLatin1String("demo") || command == QLatin1String("import-students") ||
         command == QLatin1String("import-marks") || command == QLatin1String("restore") ||
         (command == QLatin1String("operator") && words.value(1) != QLatin1String("list")) ||
         (command == QLatin1String("holds") && !clear.isEmpty() &&
          clear.compare(QLatin1String("lock"), Qt::CaseInsensitive) != 0)) &&
        !server;
    tovarin::data::sharelock::ShareLock share;
    if (writes) {
        if (const int status = admin::holdShare(share, folder, command); status != 0)
            return status;
    }
    if (words == QStringList{QStringLiteral("init")})
        return server ? admin::initServer(folder) : admin::init(folder);
    if (words == QStringList{QStringLiteral("upgrade")})
        return admin::upgrade(folder);
    if (words == QStringList{QStringLiteral("demo")})
        return admin::demo(folder);
    if (words.size() == 3 && words[0] == QLatin1String("operator") &&
        words[1] == QLatin1String("add"))
        return admin::operatorAdd(folder, words[2], status);
    if (words.size() == 3 && words[0] == QLatin1String("operator") &&
        words[1] == QLatin1String("passwd"))
        return admin::operatorPasswd(folder, words[2]);
    if (words.size() == 3 && words[0] == QLatin1String("operator") &&
        words[1] == QLatin1String("remove"))
        return admin::operatorRemove(folder, words[2]);
    if (words == QStringList{QStringLiteral("operator"), QStringLiteral("list")})
        return admin::operatorList(folder);
    if (words.size() == 2 && words[0] == QLatin1String("import-students"))
        return admin::importStudents(folder, words[1], check);
    if (words.size() == 2 && words[0] == QLatin1String("import-marks"))
        return admin::importMarks(folder, words[1], kodemk, kelas, operatorName, check);
    if (words == QStringList{QStringLiteral("backup")} && automatic)
        return admin::scheduledBackup(folder);
    if (words.size() == 2 && words[0] == QLatin1String("backup") && !automatic)
        return admin::backup(folder, words[1]);
    if (words == QStringList{QStringLiteral("kop")})
        return admin::letterhead(folder, letterheadFile);
    if (words.size() == 2 && words[0] == QLatin1String("restore"))
        return admin::restore(folder, words[1]);
    if (words.size() == 2 && words[0] == QLatin1String("migrate"))
        return admin::migrate(folder, words[1]);
    if (words == QStringList{QStringLiteral("check")})
        return admin::check(folder);
    if (words == QStringList{QStringLiteral("history")})
        return admin::history(folder, nim, kodemk);
    if (words == QStringList{QStringLiteral("holds")})
        return admin::holds(folder, clear);
    return badUsage(words.isEmpty() ? QStringLiteral("no command")
                                    : QStringLiteral("unknown command ") + words.join(' '));
}
