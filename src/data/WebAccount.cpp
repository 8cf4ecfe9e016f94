/*
 * Keeps the web logins of one kind of person: lists who has an account, sets and changes
 * passwords, and judges logins. The statements are written once with markers that sql() fills from
 * a Kind, while values are bound as parameters. An account row begins in setFirstPassword, which
 * marks its password as one to be changed; logIn then counts failures and sets or clears the lock,
 * and changePassword removes the mark. A lock ends by comparison with the caller's time, so
 * nothing has to run to lift it.
 */
#include "WebAccount.h"

#include "Connection.h"
#include "JoinedTransaction.h"
#include "Password.h"
#include "Recordset.h"
#include "StoredTime.h"

#include <sodium.h>

#include <stdexcept>

namespace tovarin::data::webaccount {

namespace {

// A hash of a password nobody has, so that an unknown key costs as long as
// a known one.
const QString& decoyHash() {
    // Built at the first call and kept, so the costly hash is made once.
    static const QString hash = hashPassword(randomPassword());
    return hash;
}

// A statement with the kind's names in it: %A the accounts' table, %P the
// people's, %K the key, %N the name.
QString sql(const Kind& k, QString text) {
    // Table and column names cannot be bound, so they go in as text. The replacements run one
    // after another over the same text, so a name must not itself contain a marker. With AkunDosen
    // and KodeDsn, "delete from %A where %K = ?" becomes "delete from AkunDosen where KodeDsn =
    // ?".
    text.replace(QLatin1String("%A"), QLatin1String(k.accounts));
    text.replace(QLatin1String("%P"), QLatin1String(k.people));
    text.replace(QLatin1String("%K"), QLatin1String(k.key));
    text.replace(QLatin1String("%N"), QLatin1String(k.name));
    return text;
}

} // namespace

// The first state that fits wins, so a locked account whose first password is unchanged shows only
// the lock.
QString stateText(const Account& a, const QDateTime& now) {
    if (!a.exists)
        return QStringLiteral("belum ada");
    // The end itself is already free: a lock until 14:05:00 holds at 14:04:59 and not at 14:05:00.
    // logIn compares the same way.
    if (a.lockedUntil.isValid() && a.lockedUntil > now)
        return QStringLiteral("terkunci sampai %1")
            .arg(a.lockedUntil.toLocalTime().toString(QStringLiteral("HH:mm")));
    return a.mustChange ? QStringLiteral("sandi pertama belum diganti") : QStringLiteral("aktif");
}

std::vector<Account> accounts(Connection& c, const Kind& k) {
    Recordset rs;
    rs.Open(sql(k, QStringLiteral("select %P.%K, %P.%N, %A.%K as Akun, %A.HarusGanti, "
                                  "%A.TerkunciSampai from %P left join %A on %A.%K = %P.%K "
                                  "order by %P.%K")),
            c);
    std::vector<Account> list;
    for (; !rs.Eof(); rs.MoveNext()) {
        Account a;
        a.key = rs.Text(QLatin1String(k.key));
        a.name = rs.Text(QLatin1String(k.name));
        // Akun is the key from the accounts' side of the left join, empty for a person without an
        // account; the alias keeps it apart from the people's key of the same name.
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

void setFirstPassword(Connection& c, const Kind& k, const QString& key, const QString& password) {
    // Hashed before the transaction begins, so that the slow work does not hold it open.
    const QString hash = hashPassword(password);
    inTransaction(c, [&] {
        Recordset rs;
        rs.Open(sql(k, QStringLiteral("select %K from %P where %K = ?")), c, {key});
        if (rs.Eof())
            throw std::invalid_argument("no such person");
        // The account takes the key as the people's table spells it, not as the caller typed it.
        const QString stored = rs.Text(QLatin1String(k.key));
        // Delete and insert replace whatever row there was, which also resets the failure count
        // and the lock; in one transaction, the person is not left without an account if the
        // insert fails.
        c.Execute(sql(k, QStringLiteral("delete from %A where %K = ?")), {stored});
        c.Execute(sql(k, QStringLiteral("insert into %A (%K, Sandi, HarusGanti, GagalMasuk, "
                                        "TerkunciSampai, Diubah) values (?, ?, 1, 0, NULL, ?)")),
                  {stored, hash, storedTime(QDateTime::currentDateTimeUtc())});
    });
}

Login logIn(Connection& c, const Kind& k, const QString& key, const QString& password,
            const QDateTime& now) {
    const QString select = sql(k, QStringLiteral("select %A.%K, %P.%N, %A.Sandi, %A.HarusGanti, "
                                                 "%A.GagalMasuk, %A.TerkunciSampai from %A join "
                                                 "%P on %P.%K = %A.%K where %A.%K = ?"));
    // The password is checked (argon2id, tens of milliseconds) before the
    // accounts are locked, so that logins do not wait for one another; what
    // it decides is written under the lock, from the row as it is then, so
    // that no failed try is lost to another one at the same moment.
    QString checkedHash;
    // Stays false, with checkedHash unset, when the first read finds a running lock.
    bool matches = false;
    {
        Recordset rs;
        rs.Open(select, c, {key.trimmed()});
        if (rs.Eof()) {
            // The result is dropped; the call is made only for the time it takes.
            verifyPassword(decoyHash(), password);
            return {};
        }
        const QDateTime locked = fromStoredTime(rs.Text(QStringLiteral("TerkunciSampai")));
        if (!(locked.isValid() && locked > now)) {
            checkedHash = rs.Text(QStringLiteral("Sandi"));
            matches = verifyPassword(checkedHash, password);
        }
    }
    return inTransaction(c, [&] {
        // Must come before the second read, or two wrong tries could read the same count and store
        // the same next one.
        c.LockForWriting(QLatin1String(k.accounts));
        Recordset rs;
        rs.Open(select, c, {key.trimmed()});
        Login result;
        // The account can have been removed since the first read; the default result is Refused,
        // with no key or name.
        if (rs.Eof())
            return result;
        result.key = rs.Text(QLatin1String(k.key));
        result.name = rs.Text(QLatin1String(k.name));
        const QDateTime locked = fromStoredTime(rs.Text(QStringLiteral("TerkunciSampai")));
        // Asked again because another try may have set the lock since the first read.
        if (locked.isValid() && locked > now) {
            result.outcome = Outcome::Locked;
            result.lockedUntil = locked;
            return result;
        }
        // A password set meanwhile is checked again, now under the lock.
        if (rs.Text(QStringLiteral("Sandi")) != checkedHash)
            matches = verifyPassword(rs.Text(QStringLiteral("Sandi")), password);
        if (matches) {
            c.Execute(sql(k, QStringLiteral("update %A set GagalMasuk = 0, TerkunciSampai = NULL "
                                            "where %K = ?")),
                      {result.key});
            result.outcome = Outcome::Accepted;
            result.mustChange = rs.Field(QStringLiteral("HarusGanti")).toInt() != 0;
            return result;
        }
        // With four failures stored, this try makes five and locks the account for 15 * 60 = 900
        // seconds from now. The stored count goes back to 0, so after the lock there are again
        // five tries. Below the limit the outcome stays at its default, Refused.
        const int failed = rs.Field(QStringLiteral("GagalMasuk")).toInt() + 1;
        if (failed >= attemptsBeforeLock) {
            result.outcome = Outcome::Locked;
            result.lockedUntil = now.addSecs(lockMinutes * 60);
            c.Execute(sql(k, QStringLiteral("update %A set GagalMasuk = 0, TerkunciSampai = ? "
                                            "where %K = ?")),
                      {storedTime(result.lockedUntil), result.key});
        } else {
            c.Execute(sql(k, QStringLiteral("update %A set GagalMasuk = ? where %K = ?")),
                      {failed, result.key});
        }
        return result;
    });
}

// Leaves the failure count and the lock as they are, and changes no row when the key has no
// account.
void changePassword(Connection& c, const Kind& k, const QString& key, const QString& password) {
    c.Execute(sql(k, QStringLiteral("update %A set Sandi = ?, HarusGanti = 0, Diubah = ? where "
                                    "%K = ?")),
              {hashPassword(password), storedTime(QDateTime::currentDateTimeUtc()), key});
}

// Only compares: a wrong password is not counted here and a lock is not looked at. A key without
// an account gives false.
bool isPassword(Connection& c, const Kind& k, const QString& key, const QString& password) {
    Recordset rs;
    rs.Open(sql(k, QStringLiteral("select Sandi from %A where %K = ?")), c, {key});
    return !rs.Eof() && verifyPassword(rs.Text(QStringLiteral("Sandi")), password);
}

} // namespace tovarin::data::webaccount
