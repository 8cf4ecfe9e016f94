#include "ToolOutput.h"

#include "data/DbError.h"
#include "data/History.h"

namespace admin {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

int fail(const QString& text) {
    err() << "tovarin-admin: " << text << Qt::endl;
    return 1;
}

int fail(const tovarin::data::DbError& e) {
    QString text = e.message();
    text.replace(QLatin1Char('\r'), QStringLiteral("\n  "));
    if (e.cause() != tovarin::data::DbError::Cause::Busy)
        return fail(text);
    fail(QStringLiteral("the database is busy (another program holds a lock on it); nothing was "
                        "done, try again later\n  ") +
         text);
    return busyStatus;
}

} // namespace admin

namespace admin {

QString computerLogin() {
    return tovarin::data::history::computerLogin();
}

} // namespace admin
