#include "LecturerAccount.h"

namespace tovarin::data::lecturer {

std::vector<Account> accounts(Connection& c) {
    return webaccount::accounts(c, kind);
}

QString randomPassword() {
    return webaccount::randomPassword();
}

void setFirstPassword(Connection& c, const QString& kodeDsn, const QString& password) {
    webaccount::setFirstPassword(c, kind, kodeDsn, password);
}

} // namespace tovarin::data::lecturer
