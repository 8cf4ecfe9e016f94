// tovarin-web: the lecturers enter their own classes' marks in a browser,
// through the same grade rule, class save, holds and history as the desktop
// program. It listens on this machine only by default; the office's reverse
// proxy (packaging/nginx) speaks TLS to the visitors.

#include "HttpServer.h"
#include "WebApp.h"
#include "data/AppFolder.h"
#include "data/DbError.h"
#include "data/Holds.h"
#include "data/LecturerAccount.h"
#include "data/StudentAccount.h"

#include <QDir>
#include <QGuiApplication>
#include <QSysInfo>
#include <QTextStream>

#include <csignal>
#include <thread>

namespace {

// The text goes to stdout when asked for with -h or --help, and to stderr after a bad argument,
// through badUsage. The limits it names are enforced in the argument loop in main, so the two have
// to change together.
const char* usage = "usage: tovarin-web [--dir DIR] [--listen ADDRESS] [--port PORT] [--secure]\n"
                    "                   [--connections N]\n"
                    "  --dir     the application folder (its DBNILAI.mdb or DBNILAI.server)\n"
                    "  --listen  the address to listen on (default 127.0.0.1)\n"
                    "  --port    the port (default 8080)\n"
                    "  --secure  every visitor comes by TLS (the session cookie is Secure)\n"
                    "  --connections  database connections at most, one a request (1 to 8,\n"
                    "            default 4)\n"
                    "tovarin-web --first-password KODEDSN [--dir DIR]\n"
                    "  sets a random first password of the lecturer, as the database's owner,\n"
                    "  prints it once and exits (the office's window \"Akun Web Dosen\" does\n"
                    "  the same)\n"
                    "tovarin-web --first-password NIM --student [--dir DIR]\n"
                    "  the same for a student (the window \"Akun Web Mahasiswa\")\n";

// Prints the reason before the usage text and gives the exit code for a bad command line, 2, which
// the caller returns from main. Failures of the work itself, such as a database that can't be
// opened, exit with 1, so a script can tell them apart.
int badUsage(const QString& why) {
    QTextStream(stderr) << "tovarin-web: " << why << "\n" << usage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The documents to download are drawn with Qt Gui, which needs a
    // platform: the offscreen one, since the web shows no window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tovarin::web::Settings settings;
    settings.folder = tovarin::data::applicationFolder();
    QString listen = QStringLiteral("127.0.0.1");
    int port = 8080;
    QString firstPasswordOf;
    bool student = false;
    // QGuiApplication has already taken out the options Qt itself understands; mid(1) drops the
    // program's name.
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        // The list is const, so this reference still names the option after ++i has moved on to
        // its value.
        const QString& a = args[i];
        const bool valued = a == QLatin1String("--dir") || a == QLatin1String("--listen") ||
                            a == QLatin1String("--port") ||
                            a == QLatin1String("--first-password") ||
                            a == QLatin1String("--connections");
        // This one check makes every args[++i] below safe to index. With "--port" as the last
        // argument, i + 1 equals args.size() and the usage text is printed instead.
        if (valued && i + 1 >= args.size())
            return badUsage(a + QStringLiteral(" needs a value"));
        if (a == QLatin1String("--first-password")) {
            firstPasswordOf = args[++i];
        } else if (a == QLatin1String("--dir")) {
            settings.folder = args[++i];
        } else if (a == QLatin1String("--listen")) {
            listen = args[++i];
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            // toInt reports text that is no number through ok: "80x" gives ok = false and is
            // refused, as are 0 and 65536 by the range check.
            port = args[++i].toInt(&ok);
            if (!ok || port < 1 || port > 65535)
                return badUsage(QStringLiteral("--port needs a number from 1 to 65535"));
        } else if (a == QLatin1String("--student")) {
            // The flag only matters together with --first-password, where it chooses the kind of
            // account; the server ignores it.
            student = true;
        } else if (a == QLatin1String("--connections")) {
            bool ok = false;
            // The value goes straight into the settings, but a refused one ends the program before
            // WebApp reads them.
            settings.connections = args[++i].toInt(&ok);
            if (!ok || settings.connections < 1 || settings.connections > 8)
                return badUsage(QStringLiteral("--connections needs a number from 1 to 8"));
        } else if (a == QLatin1String("--secure")) {
            settings.secureCookies = true;
        } else if (a == QLatin1String("--version")) {
            QTextStream(stdout) << "tovarin-web " << tovarin::data::programVersion() << "\n";
            return 0;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            QTextStream(stdout) << usage;
            return 0;
        } else {
            return badUsage(QStringLiteral("unknown argument ") + a);
        }
    }
    // A relative --dir is resolved once against the current directory, so the start-up line below
    // shows the full path.
    settings.folder = QDir(settings.folder).absolutePath();
    if (!firstPasswordOf.isEmpty()) {
        try {
            tovarin::data::Connection owner;
            // This path opens its own connection as the owner and returns before WebApp exists, so
            // no pool or server is started for it.
            owner.OpenAsOwner(tovarin::data::connectionStringFor(settings.folder));
            namespace webaccount = tovarin::data::webaccount;
            const QString password = webaccount::randomPassword();
            webaccount::setFirstPassword(
                owner, student ? tovarin::data::student::kind : tovarin::data::lecturer::kind,
                firstPasswordOf.trimmed().toUpper(), password);
            // Reached only when setFirstPassword did not throw, so a failed run prints no
            // password. It stands alone on stdout, with errors on stderr, which lets a script
            // capture it.
            QTextStream(stdout) << password << "\n";
            return 0;
        } catch (const tovarin::data::DbError& e) {
            // replace() works in place, hence the copy. A carriage return would send the
            // terminal's cursor back to the start of the line and overwrite the message.
            QTextStream(stderr) << "tovarin-web: "
                                << QString(e.message()).replace(QLatin1Char('\r'), QLatin1Char(' '))
                                << "\n";
        } catch (const std::invalid_argument&) {
            QTextStream(stderr) << "tovarin-web: no " << (student ? "student " : "lecturer ")
                                << firstPasswordOf << "\n";
        }
        // Both handlers above end here.
        return 1;
    }
    // Installed, the documents to download and the verification page's
    // reprints are made by the report files of the web's folder, where the
    // office may edit them: the shipped ones missing there are copied in, as
    // the program does.
    if (const QString shipped = tovarin::data::shippedFilesFolder(); !shipped.isEmpty()) {
        try {
            tovarin::data::provideShippedFiles(shipped, settings.folder);
        } catch (const std::exception& e) {
            QTextStream(stderr) << "tovarin-web: " << e.what() << "\n";
            // The server does not start with report files that could not be put in place.
            return 1;
        }
    }
    // Holds taken by the web name it as their PC.
    tovarin::data::holds::setComputerName(QSysInfo::machineHostName() + QStringLiteral(" (web)"));

    tovarin::web::WebApp web(settings);
    try {
        // Asks for the tables through the pool before listening, so a database that can't be
        // reached stops the start instead of failing the first visitor. The lecturer is empty
        // because this only reads. The connection goes back when the lambda's result is returned.
        const bool accounts = web.withDatabase(QString(), [](tovarin::data::Connection& c) {
            const QStringList tables = c.TableNames();
            return tables.contains(QStringLiteral("AkunDosen"), Qt::CaseInsensitive) &&
                   tables.contains(QStringLiteral("AkunMahasiswa"), Qt::CaseInsensitive);
        });
        if (!accounts) {
            QTextStream(stderr) << "tovarin-web: the database has no tables AkunDosen and "
                                   "AkunMahasiswa yet; run tovarin-admin upgrade first\n";
            return 1;
        }
    } catch (const tovarin::data::DbError& e) {
        QTextStream(stderr) << "tovarin-web: "
                            << QString(e.message()).replace(QLatin1Char('\r'), QLatin1Char(' '))
                            << "\n";
        return 1;
    }

    tovarin::web::HttpServer server(web);
    // Binding is separate from run(), so a port already taken is reported here, with exit code 1,
    // before any serving thread exists.
    if (server.bind(listen, port) < 0) {
        QTextStream(stderr) << "tovarin-web: cannot listen on " << listen << ":" << port << "\n";
        return 1;
    }
    // The server's threads leave SIGTERM and SIGINT to this one, which stops
    // the server when one comes (systemctl stop, Ctrl-C).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // A thread inherits the signal mask of the one that creates it, so the block must come before
    // std::thread. sigwait needs it too: an unblocked SIGTERM would end the process at once,
    // without server.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // run() holds its thread until stop(), which leaves this one free to wait for a signal.
    std::thread serving([&server] { server.run(); });
    QTextStream(stdout) << "tovarin-web: http://" << listen << ":" << port << "/ (folder "
                        << settings.folder << ")\n"
                        << Qt::flush;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    // The thread uses server by reference, and destroying a std::thread that was not joined
    // terminates the program, so the join comes before main returns.
    serving.join();
    return 0;
}
