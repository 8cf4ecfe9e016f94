#include "ToolOutput.h"

#include "data/DbError.h"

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
    return fail(text);
}

} // namespace admin
