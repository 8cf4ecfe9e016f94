/*
 * Carries requests between cpp-httplib and WebApp. Every GET and POST runs Impl::answer on a
 * worker thread: it builds a Request from the parameters, form parts, cookie and proxy headers,
 * calls WebApp::handle, and writes the Reply back with its cookie and security headers. Answers
 * the library makes itself get their page and log line in the error handler. The caller binds
 * first, then runs, and stops to end the run.
 */
#include "HttpServer.h"

#include "WebApp.h"

#include <QTextStream>

#include <httplib.h>

#include <mutex>

namespace tovarin::web {

namespace {

QString text(const std::string& s) {
    // The length is passed along, so the text does not end at a zero byte within it; bytes that
    // are not valid UTF-8 become replacement characters.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool fromThisMachine(const httplib::Request& req) {
    // The last form is how an IPv4 loopback caller appears on an IPv6 socket that also takes IPv4.
    return req.remote_addr == "127.0.0.1" || req.remote_addr == "::1" ||
           req.remote_addr == "::ffff:127.0.0.1";
}

QString cookieValue(const httplib::Request& req, const QString& name) {
    // The first cookie of that name wins. "a=1; b=x=y" splits at the semicolon, and only the first
    // equals sign divides name from value, so b gives "x=y". A part without a name is passed over.
    for (size_t i = 0, n = req.get_header_value_count("Cookie"); i < n; ++i)
        for (const QString& part :
             text(req.get_header_value("Cookie", i)).split(QLatin1Char(';'))) {
            const qsizetype eq = part.indexOf(QLatin1Char('='));
            if (eq > 0 && part.left(eq).trimmed() == name)
                return part.mid(eq + 1).trimmed();
        }
    return {};
}

// Requests end on several worker threads at once; the lock keeps each request's log line whole.
std::mutex logMutex;

void logRequest(const QString& address, const httplib::Request& req, int status) {
    std::lock_guard lock(logMutex);
    QTextStream(stderr) << "tovarin-web: " << address << ' ' << text(req.method) << ' '
                        << text(req.path) << ' ' << status << "\n";
}

} // namespace

// Kept out of the header so that its users need not include httplib. The WebApp is held by
// reference and must outlive the server.
struct HttpServer::Impl {
    WebApp& app;
    httplib::Server server;
    explicit Impl(WebApp& a) : app(a) {}

    void answer(const httplib::Request& req, httplib::Response& res) {
        // X-Real-IP and X-Forwarded-Proto count only when the connection comes from this machine,
        // where the proxy runs. A visitor connecting directly can send any header he likes, so his
        // address is then the socket's own.
        const bool proxied = fromThisMachine(req);
        Request r;
        r.method = text(req.method);
        r.path = text(req.path);
        // The parameters may repeat a key, but the hash keeps one value: the last inserted
        // replaces those before it, and a form part below replaces a parameter of the same name.
        for (const auto& [key, value] : req.params)
            r.fields.insert(text(key), text(value));
        // A multipart form's parts: its files, and its other fields as a
        // plain form's.
        for (const auto& [key, part] : req.files) {
            if (part.filename.empty())
                r.fields.insert(text(key), text(part.content));
            else
                r.files.insert(text(key),
                               {text(part.filename),
                                QByteArray(part.content.data(), qsizetype(part.content.size()))});
        }
        r.sessionToken = cookieValue(req, QLatin1String(sessionCookie));
        const std::string realIp = req.get_header_value("X-Real-IP");
        r.address = text(proxied && !realIp.empty() ? realIp : req.remote_addr);
        r.tls = proxied && req.get_header_value("X-Forwarded-Proto") == "https";
        Reply reply;
        try {
            reply = app.handle(r);
        } catch (const std::exception& e) {
            // The exception's text goes to the log alone; the visitor gets a fixed page, which
            // then passes through the same headers and logging as any other reply.
            QTextStream(stderr) << "tovarin-web: " << r.method << ' ' << r.path << ": " << e.what()
                                << "\n";
            reply.status = 500;
            reply.body = QStringLiteral("<!DOCTYPE html><html lang=\"id\"><title>Galat</title>"
                                        "<p>Terjadi galat di server. Tidak ada yang disimpan.</p>"
                                        "</html>");
        }
        res.status = reply.status;
        if (!reply.location.isEmpty())
            res.set_header("Location", reply.location.toStdString());
        const bool secure = r.tls || app.secureCookies();
        const std::string attributes =
            std::string("; Path=/; HttpOnly; SameSite=Strict") + (secure ? "; Secure" : "");
        // Dropping goes before setting when a reply asks for both. Max-Age=0 makes the browser
        // delete the cookie, and the path must be the one it was set with. A new cookie has no
        // Max-Age, so it lasts for the browser's session.
        if (reply.dropCookie)
            res.set_header("Set-Cookie",
                           std::string(sessionCookie) + "=" + attributes + "; Max-Age=0");
        else if (!reply.cookieToken.isEmpty())
            res.set_header("Set-Cookie", std::string(sessionCookie) + "=" +
                                             reply.cookieToken.toStdString() + attributes);
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; style-src 'self'; img-src 'self'; form-action "
                       "'self'; frame-ancestors 'none'; base-uri 'none'");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("X-Frame-Options", "DENY");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("Cache-Control", "no-store");
        if (!reply.attachment.isEmpty()) {
            // A document to save (a PDF), under a name of letters, digits
            // and dashes only.
            res.set_header("Content-Disposition",
                           "attachment; filename=\"" + reply.attachment.toStdString() + "\"");
            // Built with its size, as a PDF may contain zero bytes that would cut a plain C string
            // short.
            res.set_content(std::string(reply.bytes.constData(), size_t(reply.bytes.size())),
                            reply.contentType.toStdString().c_str());
        } else {
            res.set_content(reply.body.toStdString(), reply.contentType.toStdString().c_str());
        }
        logRequest(r.address, req, res.status);
    }
};

HttpServer::HttpServer(WebApp& app) : m(std::make_unique<Impl>(app)) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        m->answer(req, res);
    };
    // One handler takes every path; which paths exist is for WebApp::handle to decide.
    m->server.Get(".*", handler);
    m->server.Post(".*", handler);
    m->server.set_payload_max_length(maxBodyBytes);
    m->server.set_read_timeout(readTimeoutSeconds, 0);
    m->server.set_write_timeout(writeTimeoutSeconds, 0);
    m->server.set_keep_alive_max_count(100);
    // A kept connection occupies one of the pool's threads even while idle, so it is let go after
    // 5 seconds without a request, or after 100 requests.
    m->server.set_keep_alive_timeout(5);
    // The library takes ownership of the pool and deletes it when listening ends.
    m->server.new_task_queue = [] { return new httplib::ThreadPool(threads); };
    // What the library answers itself (a body too large, a method it does
    // not route) is logged as well. The library calls this for every answer
    // from 400 on, the routes' own pages too: those have their headers (a
    // second policy would refuse their style sheet) and are logged already.
    m->server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty())
            return;
        if (res.status == 413)
            res.set_content(QStringLiteral("<!DOCTYPE html><html lang=\"id\"><title>Kiriman "
                                           "terlalu besar</title><p>Kiriman ini lebih besar dari "
                                           "%1 MB, jadi ditolak. Tidak ada yang disimpan. Berkas "
                                           "nilai satu kelas jauh lebih kecil: simpan hanya "
                                           "lembar nilainya (tanpa gambar) lalu unggah lagi.</p>"
                                           "</html>")
                                .arg(maxBodyBytes / (1024 * 1024))
                                .toStdString(),
                            "text/html; charset=utf-8");
        else
            res.set_content("<!DOCTYPE html><html lang=\"id\"><title>Permintaan ditolak</title>"
                            "<p>Permintaan ditolak.</p></html>",
                            "text/html; charset=utf-8");
        res.set_header("Content-Security-Policy", "default-src 'none'");
        logRequest(text(req.remote_addr), req, res.status);
    });
}

HttpServer::~HttpServer() {
    // The handler captures this object, so a thread still inside run() must have returned before
    // the object goes.
    stop();
}

int HttpServer::bind(const QString& host, int port) {
    // With port 0 the system chooses, and the caller learns the number only from the result; a
    // fixed port comes back unchanged, for example 8080 for 8080.
    if (port == 0)
        return m->server.bind_to_any_port(host.toStdString());
    return m->server.bind_to_port(host.toStdString(), port) ? port : -1;
}

bool HttpServer::run() {
    // Needs a successful bind() before it, and blocks the calling thread, so stop() has to come
    // from another one.
    return m->server.listen_after_bind();
}

void HttpServer::stop() {
    m->server.stop();
}

} // namespace tovarin::web
