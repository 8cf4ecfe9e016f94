#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace tovarin::data {

class Connection;

// The web logins of tovarin-web, written once for each kind of account: a
// table of accounts keyed by a person of the office's own table (a lecturer
// of Dosen, a student of Mahasiswa), the password as its salted argon2id
// hash (Password.h), whether it must be changed at the next login, the wrong
// passwords typed since the last good one, and until when the account is
// locked.
namespace webaccount {

// Wrong passwords in a row that lock an account, and for how long.
inline constexpr int attemptsBeforeLock = 5;
inline constexpr int lockMinutes = 15;

// Where one kind of account lives: the accounts' table and its key, and the
// people's table with the same key and the people's names. Names of the
// schema only, never a visitor's text.
struct Kind {
    const char* accounts; // AkunDosen
    const char* people;   // Dosen
    const char* key;      // KodeDsn
    const char* name;     // NamaDsn
};

struct Account {
    QString key;
    QString name;
    bool exists = false;     // a password has been set
    bool mustChange = false; // the first password, not yet changed
    QDateTime lockedUntil;   // UTC; invalid when not locked
};

// How the office's windows name an account's state at `now`: "belum ada",
// "terkunci sampai 14:05", "sandi pertama belum diganti" or "aktif".
QString stateText(const Account& account, const QDateTime& now);

// Every person of the kind's table, with his account (or none), by key.
std::vector<Account> accounts(Connection& connection, const Kind& kind);

// A random first password of ten letters and digits (no look-alikes: 0/O,
// 1/I), for the office to hand over.
QString randomPassword();

// Sets the person's password to `password`, to be changed at his first
// login, and unlocks the account. Joins the caller's transaction. Throws
// std::invalid_argument for a key that is nobody of the kind, DbError.
void setFirstPassword(Connection& connection, const Kind& kind, const QString& key,
                      const QString& password);

enum class Outcome { Accepted, Refused, Locked };
struct Login {
    Outcome outcome = Outcome::Refused;
    QString key;  // as stored
    QString name; // as stored
    bool mustChange = false;
    QDateTime lockedUntil; // Locked: until when (UTC)
};

// Checks a login at `now` (UTC). A wrong password counts against the
// account; the attemptsBeforeLock-th locks it for lockMinutes, and while it
// is locked even the right password is refused (Locked). A good login clears
// the count. An unknown key is Refused as a wrong password is, and takes as
// long. Throws DbError.
Login logIn(Connection& connection, const Kind& kind, const QString& key, const QString& password,
            const QDateTime& now);

// Replaces the password with `password`, no longer to be changed. Throws
// DbError.
void changePassword(Connection& connection, const Kind& kind, const QString& key,
                    const QString& password);
// Whether `password` is the person's present one.
bool isPassword(Connection& connection, const Kind& kind, const QString& key,
                const QString& password);

} // namespace webaccount

} // namespace tovarin::data
