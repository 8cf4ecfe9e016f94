#pragma once

#include "WebAccount.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace tovarin::data {

class Connection;

// The lecturers' web logins (table AkunDosen): one account a lecturer
// (KodeDsn of Dosen), the password as its salted argon2id hash (Password.h),
// whether it must be changed at the next login, the wrong passwords typed
// since the last good one, and until when the account is locked
// (WebAccount.h, the accounts of every kind).
namespace lecturer {

inline const webaccount::Kind kind{"AkunDosen", "Dosen", "KodeDsn", "NamaDsn"};

using webaccount::attemptsBeforeLock;
using webaccount::lockMinutes;

struct Account {
    QString kodeDsn;
    QString namaDsn;
    bool exists = false;     // a password has been set
    bool mustChange = false; // the first password, not yet changed
    QDateTime lockedUntil;   // UTC; invalid when not locked
};

// Every lecturer of Dosen, with his account (or none), by code.
std::vector<Account> accounts(Connection& connection);

// A random first password of ten letters and digits (no look-alikes: 0/O,
// 1/I), for the office to hand to the lecturer.
QString randomPassword();

// Sets the lecturer's password to `password`, to be changed at his first
// login, and unlocks the account. Throws std::invalid_argument for a code
// that is no lecturer, DbError.
void setFirstPassword(Connection& connection, const QString& kodeDsn, const QString& password);

using webaccount::Outcome;
struct Login {
    Outcome outcome = Outcome::Refused;
    QString kodeDsn; // as stored
    QString namaDsn; // as stored
    bool mustChange = false;
    QDateTime lockedUntil; // Locked: until when (UTC)
};

// Checks a login at `now` (UTC). A wrong password counts against the
// account; the attemptsBeforeLock-th locks it for lockMinutes, and while it
// is locked even the right password is refused (Locked). A good login clears
// the count. An unknown code is Refused as a wrong password is, and takes as
// long. Throws DbError.
Login logIn(Connection& connection, const QString& kodeDsn, const QString& password,
            const QDateTime& now);

// Replaces the password with `password`, no longer to be changed. Throws
// DbError.
void changePassword(Connection& connection, const QString& kodeDsn, const QString& password);
// Whether `password` is the lecturer's present one.
bool isPassword(Connection& connection, const QString& kodeDsn, const QString& password);

} // namespace lecturer

} // namespace tovarin::data
