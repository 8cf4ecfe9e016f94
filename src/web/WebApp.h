#pragma once

#include "ConnectionPool.h"
#include "Sessions.h"
#include "data/Connection.h"
#include "data/History.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>

namespace tovarin::web {

struct Settings {
    QString folder;             // the application folder (--dir)
    bool secureCookies = false; // the proxy speaks TLS to every visitor
    int idleMinutes = 30;       // a session ends after this long unused
    int maxHours = 10;          // and this long after the login
    // Database connections at most, each used by one request at a time:
    // fewer than the server's threads, so that what needs none (the style
    // sheet, a refusal) still goes while they are all at work.
    int connections = 4;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
};

// A file sent with a form (multipart/form-data): the name the browser gave
// it and its bytes.
struct UploadedFile {
    QString fileName;
    QByteArray bytes;
};

// A request as the routes read it: the fields of the query and the posted
// form, the files sent with it (by field), the session's cookie, the
// visitor's address, and whether the visitor reached the proxy by TLS.
struct Request {
    QString method, path;
    QHash<QString, QString> fields;
    QHash<QString, UploadedFile> files;
    QString sessionToken;
    QString address;
    bool tls = false;
};

struct Reply {
    int status = 200;
    QString contentType = QStringLiteral("text/html; charset=utf-8");
    QString body;
    QString location;    // a redirection (303)
    QString cookieToken; // a session cookie to set
    bool dropCookie = false;
    QString attachment; // a document to save: its file name (A-Z, a-z, 0-9, '-', '.')
    QByteArray bytes;   // and its content
};

inline constexpr const char* sessionCookie = "tovarin_sesi";

// The routes of tovarin-web. Each handler reads like the grade window's
// procedure: it checks who asks (the session, the form's token, whether the
// class is his), applies the grade rule and the class save of the grades
// library, and answers with a page. Each request works on a database
// connection of its own while it runs (ConnectionPool).
class WebApp {
public:
    explicit WebApp(Settings settings);

    Reply handle(const Request& request);
    bool secureCookies() const { return m_settings.secureCookies; }

    // Runs `work` on a connection of its own, with the history recording
    // `lecturer` and the source "web" for what this thread changes.
    template <typename Work> auto withDatabase(const QString& lecturer, Work&& work) {
        ConnectionPool::Lease lease = m_pool.lease();
        const data::history::ThreadOperator as(lecturer, QStringLiteral("web"));
        return work(lease.connection());
    }

private:
    Reply route(const Request& r, Session& s);
    Reply Masuk_Get(const Request& r, Session& s);
    Reply Masuk_Post(const Request& r, Session& s);
    Reply Keluar_Post(const Request& r, Session& s);
    Reply Sandi_Get(const Request& r, Session& s);
    Reply Sandi_Post(const Request& r, Session& s);
    Reply KelasSaya_Get(const Request& r, Session& s);
    Reply Nilai_Get(const Request& r, Session& s);
    Reply Nilai_Post(const Request& r, Session& s);
    Reply Verifikasi_Get(const Request& r); // Verification.cpp

    // A student's pages (StudentPages.cpp) and the documents to download
    // (Downloads.cpp); each refuses a session of the other kind.
    Reply NilaiSaya_Get(const Request& r, Session& s);
    Reply Transkrip_Get(const Request& r, Session& s);
    Reply Remedial_Get(const Request& r, Session& s);
    Reply Unduh_Get(const Request& r, Session& s);
    Reply Unggah_Post(const Request& r, Session& s); // MarkUpload.cpp

    static QString lecturerName(const Session& s);

    Settings m_settings;
    Sessions m_sessions;
    AddressThrottle m_addresses;
    AddressThrottle m_unknownCodes{20, 15}; // codes no printing has, per address
    ConnectionPool m_pool;
};

} // namespace tovarin::web
