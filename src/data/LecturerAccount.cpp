/*
 * Keeps the lecturers' accounts in AkunDosen: lists them, hands out a first password, judges a
 * login and changes a password. setFirstPassword and logIn work through inTransaction, so their
 * lambdas may run more than once and change nothing outside the database. A wrong password in
 * logIn raises the stored count until it becomes a lock; a good login or a new first password
 * clears both. changePassword leaves count and lock alone, and isPassword only reads.
 */
#include "LecturerAccount.h"

#include "Connection.h"
#include "JoinedTransaction.h"
#include "Password.h"
#include "Recordset.h"
#include "StoredTime.h"

#include <QTimeZone>

#include <stdexcept>

namespace tovarin::data::lecturer {

namespace {

// A hash of a password nobody has, so that an unknown code costs as long as
// a known one.
const QString& decoyHash() {
    // Made on the first call and kept: hashing is slow by design, and a new hash for each unknown
    // code would come on top of the verifying.
    static const QString hash = hashPassword(randomPassword());
    return hash;
}

} // namespace

std::vector<Account> accounts(Connection& c) {
    Recordset rs;
    rs.Open(QStringLiteral("select Dosen.KodeDsn, Dosen.NamaDsn, AkunDosen.KodeDsn as Akun, "
                           "AkunDosen.HarusGanti, AkunDosen.TerkunciSampai from Dosen left join "
                           "AkunDosen on AkunDosen.KodeDsn = Dosen.KodeDsn order by Dosen.KodeDsn"),
            c);
    std::vector<Account> list;
    for (; !rs.Eof(); rs.MoveNext()) {
        Account a;
        a.kodeDsn = rs.Text(QStringLiteral("KodeDsn"));
        a.namaDsn = rs.Text(QStringLiteral("NamaDsn"));
        // The left join leaves the account columns null for a lecturer without an account, so an
        // empty Akun means none, and mustChange is then false without a look at HarusGanti.
        a.exists = !rs.Text(QStringLiteral("Akun")).isEmpty();
        a.mustChange = a.exists && rs.Field(QStringLiteral("HarusGanti")).toInt() != 0;
        a.lockedUntil = fromStoredTime(rs.Text(QStringLiteral("TerkunciSampai")));
        list.push_back(a);
    }
    return list;
}

QString randomPassword() {
    return readableRandom(10);
}

void setFirstPassword(Connection& c, const QString& kodeDsn, const QString& password) {
    // Hashed before the transaction, so that a rerun does not repeat the slow step.
    const QString hash = hashPassword(password);
    inTransaction(c, [&] {
        Recordset rs;
        rs.Open(QStringLiteral("select KodeDsn from Dosen where KodeDsn = ?"), c, {kodeDsn});
        if (rs.Eof())
            throw std::invalid_argument("no such lecturer");
        const QString code = rs.Text(QStringLiteral("KodeDsn"));
        // Deleting first lets one insert serve a new account and an existing one alike; the old
        // count and lock go with the old row.
        c.Execute(QStringLiteral("delete from AkunDosen where KodeDsn = ?"), {code});
        c.Execute(QStringLiteral("insert into AkunDosen (KodeDsn, Sandi, HarusGanti, GagalMasuk, "
                                 "TerkunciSampai, Diubah) values (?, ?, 1, 0, NULL, ?)"),
                  {code, hash, storedTime(QDateTime::currentDateTimeUtc())});
    });
}

Login logIn(Connection& c, const QString& kodeDsn, const QString& password, const QDateTime& now) {
    return inTransaction(c, [&] {
        // Locked before the row is read: two wrong passwords at once could otherwise both read a
        // count of 2 and both store 3, losing one.
        c.LockForWriting(QStringLiteral("AkunDosen"));
        Recordset rs;
        rs.Open(QStringLiteral("select AkunDosen.KodeDsn, Dosen.NamaDsn, AkunDosen.Sandi, "
                               "AkunDosen.HarusGanti, AkunDosen.GagalMasuk, "
                               "AkunDosen.TerkunciSampai from AkunDosen join Dosen on "
                               "Dosen.KodeDsn = AkunDosen.KodeDsn where AkunDosen.KodeDsn = ?"),
                c, {kodeDsn.trimmed()});
        Login result;
        if (rs.Eof()) {
            verifyPassword(decoyHash(), password);
            return result;
        }
        result.kodeDsn = rs.Text(QStringLiteral("KodeDsn"));
        result.namaDsn = rs.Text(QStringLiteral("NamaDsn"));
        const QDateTime locked = fromStoredTime(rs.Text(QStringLiteral("TerkunciSampai")));
        // Decided before the password is looked at: during a lock the right password is refused
        // too, and a wrong one is not counted. At exactly the stored time the lock is over.
        if (locked.isValid() && locked > now) {
            result.outcome = Outcome::Locked;
            result.lockedUntil = locked;
            return result;
        }
        if (verifyPassword(rs.Text(QStringLiteral("Sandi")), password)) {
            c.Execute(QStringLiteral("update AkunDosen set GagalMasuk = 0, TerkunciSampai = NULL "
                                     "where KodeDsn = ?"),
                      {result.kodeDsn});
            result.outcome = Outcome::Accepted;
            result.mustChange = rs.Field(QStringLiteral("HarusGanti")).toInt() != 0;
            return result;
        }
        // A wrong password ends in a normal return, as an exception would roll the new count back.
        const int failed = rs.Field(QStringLiteral("GagalMasuk")).toInt() + 1;
        if (failed >= attemptsBeforeLock) {
            result.outcome = Outcome::Locked;
            result.lockedUntil = now.addSecs(lockMinutes * 60);
            // The count goes back to 0 as the lock is set, so once it has run out the lecturer has
            // all attemptsBeforeLock tries again.
            c.Execute(QStringLiteral("update AkunDosen set GagalMasuk = 0, TerkunciSampai = ? "
                                     "where KodeDsn = ?"),
                      {storedTime(result.lockedUntil), result.kodeDsn});
        } else {
            c.Execute(QStringLiteral("update AkunDosen set GagalMasuk = ? where KodeDsn = ?"),
                      {failed, result.kodeDsn});
        }
        return result;
    });
}

void changePassword(Connection& c, const QString& kodeDsn, const QString& password) {
    // A code without an account matches no row, and the call ends without an error.
    c.Execute(QStringLiteral("update AkunDosen set Sandi = ?, HarusGanti = 0, Diubah = ? where "
                             "KodeDsn = ?"),
              {hashPassword(password), storedTime(QDateTime::currentDateTimeUtc()), kodeDsn});
}

bool isPassword(Connection& c, const QString& kodeDsn, const QString& password) {
    Recordset rs;
    rs.Open(QStringLiteral("select Sandi from AkunDosen where KodeDsn = ?"), c, {kodeDsn});
    return !rs.Eof() && verifyPassword(rs.Text(QStringLiteral("Sandi")), password);
}

} // namespace tovarin::data::lecturer
