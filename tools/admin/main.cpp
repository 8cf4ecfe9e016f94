// tovarin-admin: creates the database file and keeps its operators.

#include "Commands.h"
#include "ImportStudents.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

const char* usage = "usage:\n"
                    "  tovarin-admin init [--dir DIR]\n"
                    "  tovarin-admin demo [--dir DIR]\n"
                    "  tovarin-admin operator add NAME --status STATUS [--dir DIR]\n"
                    "  tovarin-admin operator passwd NAME [--dir DIR]\n"
                    "  tovarin-admin operator list [--dir DIR]\n"
                    "  tovarin-admin import-students FILE.csv [--check] [--dir DIR]\n"
                    "DIR is the application folder; by default the tool's own folder.\n"
                    "Passwords are read from the terminal without echo, or from standard input.\n";

int badUsage(const QString& why) {
    QTextStream(stderr) << "tovarin-admin: " << why << "\n" << usage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList words;
    QString folder = QCoreApplication::applicationDirPath();
    QString status;
    bool check = false;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--dir") || a == QLatin1String("--status")) {
            if (i + 1 >= args.size())
                return badUsage(a + QStringLiteral(" needs a value"));
            (a == QLatin1String("--dir") ? folder : status) = args[++i];
        } else if (a == QLatin1String("--check")) {
            check = true;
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
    if (words == QStringList{QStringLiteral("init")})
        return admin::init(folder);
    if (words == QStringList{QStringLiteral("demo")})
        return admin::demo(folder);
    if (words.size() == 3 && words[0] == QLatin1String("operator") &&
        words[1] == QLatin1String("add"))
        return admin::operatorAdd(folder, words[2], status);
    if (words.size() == 3 && words[0] == QLatin1String("operator") &&
        words[1] == QLatin1String("passwd"))
        return admin::operatorPasswd(folder, words[2]);
    if (words == QStringList{QStringLiteral("operator"), QStringLiteral("list")})
        return admin::operatorList(folder);
    if (words.size() == 2 && words[0] == QLatin1String("import-students"))
        return admin::importStudents(folder, words[1], check);
    return badUsage(words.isEmpty() ? QStringLiteral("no command")
                                    : QStringLiteral("unknown command ") + words.join(' '));
}
