#include "ToolOutput.h"

#include "data/DbError.h"

#include <pwd.h>
#include <unistd.h>

namespace admin {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

QString indented(const QString& message) {
    return QString(message).replace(QLatin1Char('\r'), QStringLiteral("\n  "));
}

int fail(const QString& text) {
    err() << "tovarin-admin: " << text << Qt::endl;
    return 1;
}

int fail(const tovarin::data::DbError& e) {
    const QString text = indented(e.message());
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
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_name && *user->pw_name)
        return QString::fromLocal8Bit(user->pw_name);
    const QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? QStringLiteral("uid %1").arg(::geteuid()) : name;
}

} // namespace admin
