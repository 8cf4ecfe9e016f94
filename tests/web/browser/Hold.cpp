// browser_hold FOLDER WHAT: a clerk's PC with WHAT ("Kelas MI1A") open, as
// the grade window holds a class: takes the hold in the folder's database
// as SITI on TU-PC3, says "held" on its output, renews the hold as the
// window does and lets go of it when its input ends. Exit status 1 when
// another program holds WHAT (its message on the error output).

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/Holds.h"

#include <QCoreApplication>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

using namespace tovarin;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: browser_hold FOLDER WHAT\n";
        return 2;
    }
    const QString what = args[2];
    try {
        data::history::setOperator(QStringLiteral("SITI"));
        data::holds::setComputerName(QStringLiteral("TU-PC3"));
        data::Connection c;
        c.Open(data::connectionStringFor(args[1]));
        if (const auto other = data::holds::take(c, what)) {
            QTextStream(stderr) << other->message() << "\n";
            return 1;
        }
        std::cout << "held" << std::endl;
        std::atomic<bool> ended{false};
        std::thread reading([&ended] {
            for (std::string line; std::getline(std::cin, line);) {
            }
            ended = true;
        });
        for (int tick = 1; !ended; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (tick % (data::holds::beatSeconds() * 10) == 0)
                data::holds::beat(c);
        }
        reading.join();
        data::holds::release(c, what);
    } catch (const data::DbError& e) {
        QTextStream(stderr) << e.message().replace(QLatin1Char('\r'), QLatin1Char(' ')) << "\n";
        return 1;
    }
    return 0;
}
