/*
 * Gives the commands one shared stream for each of standard output and standard error, and turns a
 * failure into a message with its exit status.
 */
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

// "a\rb" becomes "a", a line break and "  b"; a message without a carriage return comes back
// unchanged.
QString indented(const QString& message) {
    return QString(message).replace(QLatin1Char('\r'), QStringLiteral("\n  "));
}

int fail(const QString& text) {
    err() << "tovarin-admin: " << text << Qt::endl;
    return 1;
}

int fail(const tovarin::data::DbError& e) {
    const QString text = indented(e.message());
    // Only a Busy cause gets status 3. The inner fail writes the text, and its 1 is dropped.
    if (e.cause() != tovarin::data::DbError::Cause::Busy)
        return fail(text);
    fail(QStringLiteral("database sedang sibuk (program lain memegang kuncinya); tidak ada yang "
                        "dikerjakan, coba lagi nanti\n  ") +
         text);
    return busyStatus;
}

} // namespace admin

namespace admin {

QString computerLogin() {
    return tovarin::data::history::computerLogin();
}

} // namespace admin
