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

using webaccount::Account;

// Every lecturer of Dosen, with his account (or none), by code.
std::vector<Account> accounts(Connection& connection);

// A random first password of ten letters and digits (no look-alikes: 0/O,
// 1/I), for the office to hand to the lecturer.
QString randomPassword();

// Sets the lecturer's password to `password`, to be changed at his first
// login, and unlocks the account. Throws std::invalid_argument for a code
// that is no lecturer, DbError.
void setFirstPassword(Connection& connection, const QString& kodeDsn, const QString& password);

// The logins, password changes and checks are those of every kind of
// account (WebAccount.h), with `kind`.

} // namespace lecturer

} // namespace tovarin::data
