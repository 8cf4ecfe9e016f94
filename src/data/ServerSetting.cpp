/*
 * Turns the text file that names a database server into libpq connection settings. find() hands
 * the file's text to parse(), which stops with a DbError at the first line it refuses.
 * connectKeywords() derives the list for one connection from a copy of `keywords`, and conninfo()
 * renders that list as a string; describe() reads the raw `keywords`, so a replaced user or added
 * timeout does not affect it.
 */
#include "ServerSetting.h"

#include "ConnectionString.h"
#include "DbError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tovarin::data {

namespace {
// The keys an office needs; anything else is more likely a typing error
// than a wish.
const char* const allowed[] = {"service", "host",    "hostaddr",        "port",     "dbname",
                               "user",    "sslmode", "connect_timeout", "passfile", "sslrootcert"};
} // namespace

std::optional<ServerSetting> ServerSetting::find(const QString& folder) {
    const QString path = findFileIgnoringCase(folder, QString::fromLatin1(fileName));
    // A missing file, or a folder of that name, means no setting; a file that exists but cannot be
    // opened throws instead of passing for an absent one.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(DbError::Kind::Open, path, f.errorString());
    return parse(QString::fromUtf8(f.readAll()), path);
}

ServerSetting ServerSetting::parse(const QString& text, const QString& file) {
    ServerSetting s;
    s.file = file;
    int number = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++number;
        // The cut falls at the first "#" anywhere, so "dbname = a#b" gives "a".
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Without "=", eq is -1 and key and value both become the whole line, which the check
        // below refuses. "host =" passes with an empty value.
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        const QString where = QStringLiteral("%1, baris %2").arg(file).arg(number);
        if (eq < 0 || key.isEmpty())
            throw DbError(DbError::Kind::Open, where,
                          QStringLiteral("baris pengaturan harus berbentuk nama = nilai"));
        if (key == QLatin1String("password"))
            throw DbError(DbError::Kind::Open, where,
                          QStringLiteral("kata sandi tidak boleh disimpan di berkas ini; "
                                         "simpan di berkas kata sandi libpq (pgpass) PC ini"));
        // Kept out of `keywords`, since libpq rejects a connection option it does not know.
        if (key == QLatin1String("report_user")) {
            s.reportUser = value;
            continue;
        }
        if (key == QLatin1String("owner_user")) {
            s.ownerUser = value;
            continue;
        }
        bool known = false;
        for (const char* a : allowed)
            known = known || key == QLatin1String(a);
        if (!known)
            throw DbError(DbError::Kind::Open, where,
                          QStringLiteral("nama pengaturan tidak dikenal: ") + key);
        s.keywords.append({key, value});
    }
    return s;
}

QList<QPair<QString, QString>> ServerSetting::connectKeywords(const QString& user) const {
    auto all = keywords;
    if (!user.isEmpty()) {
        // Every "user" entry goes, as the file may repeat a key.
        all.removeIf([](const auto& kv) { return kv.first == QLatin1String("user"); });
        all.append({QStringLiteral("user"), user});
    }
    const bool timed = std::any_of(all.cbegin(), all.cend(), [](const auto& kv) {
        return kv.first == QLatin1String("connect_timeout");
    });
    if (!timed && qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT"))
        all.append(
            {QStringLiteral("connect_timeout"), QString::number(defaultConnectTimeoutSeconds)});
    return all;
}

QString ServerSetting::conninfo(const QString& user) const {
    QStringList parts;
    for (const auto& [k, v] : connectKeywords(user)) {
        QString value = v;
        // Backslashes first: the other order would double the one that escapes a quote. a\b'c
        // becomes a\\b\'c.
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
        parts << k + QStringLiteral("='") + value + QLatin1Char('\'');
    }
    return parts.join(QLatin1Char(' '));
}

QString ServerSetting::describe() const {
    QString service, host, dbname;
    for (const auto& [k, v] : keywords) {
        if (k == QLatin1String("service"))
            service = v;
        else if (k == QLatin1String("host") || k == QLatin1String("hostaddr"))
            host = v;
        else if (k == QLatin1String("dbname"))
            dbname = v;
    }
    // A service wins over host and dbname; between host and hostaddr the later line counts.
    if (!service.isEmpty())
        return QStringLiteral("service ") + service;
    return (dbname.isEmpty() ? QStringLiteral("database") : dbname) +
           (host.isEmpty() ? QString() : QStringLiteral(" on ") + host);
}

} // namespace tovarin::data
