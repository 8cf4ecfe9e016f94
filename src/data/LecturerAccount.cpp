#include "LecturerAccount.h"

#include "WebAccount.h"

namespace tovarin::data::lecturer {

std::vector<Account> accounts(Connection& c) {
    std::vector<Account> list;
    for (const webaccount::Account& a : webaccount::accounts(c, kind))
        list.push_back({a.key, a.name, a.exists, a.mustChange, a.lockedUntil});
    return list;
}

QString randomPassword() {
    return webaccount::randomPassword();
}

void setFirstPassword(Connection& c, const QString& kodeDsn, const QString& password) {
    webaccount::setFirstPassword(c, kind, kodeDsn, password);
}

Login logIn(Connection& c, const QString& kodeDsn, const QString& password, const QDateTime& now) {
    const webaccount::Login l = webaccount::logIn(c, kind, kodeDsn, password, now);
    return {l.outcome, l.key, l.name, l.mustChange, l.lockedUntil};
}

void changePassword(Connection& c, const QString& kodeDsn, const QString& password) {
    webaccount::changePassword(c, kind, kodeDsn, password);
}

bool isPassword(Connection& c, const QString& kodeDsn, const QString& password) {
    return webaccount::isPassword(c, kind, kodeDsn, password);
}

} // namespace tovarin::data::lecturer
