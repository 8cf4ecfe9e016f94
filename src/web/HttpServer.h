#pragma once

#include <QString>

#include <memory>

namespace tovarin::web {

class WebApp;

// The HTTP side of tovarin-web, on cpp-httplib (Debian's libcpp-httplib-dev,
// header-only). It was chosen over Qt HTTP Server 6.4 for what this server
// must do: requests run on a pool of threads, so a slow phone or a long save
// does not hold up the others, while the routes give each database connection
// to one request at a time (the data layer's Connection is used by one
// thread at a time); it bounds what a visitor may send (body size, header
// and address length) and how long he may take (read and write timeouts),
// which Qt HTTP Server 6.4, a technology preview on the Qt event loop, does
// not offer; and it needs no event loop of its own to run or to test.
//
// Every answer carries the security headers (a Content-Security-Policy that
// allows no script, no framing, forms only to this site) and no page is
// cached. The session cookie is HttpOnly, SameSite=Strict, and Secure when
// the visitor came by TLS: the setting says every visitor does, or the proxy
// in front, reaching this server from this machine, says so
// (X-Forwarded-Proto: https). The visitor's address is the proxy's X-Real-IP
// likewise. The log names the address, method, path and status of each
// request: never a query, a form, a cookie or a password.
class HttpServer {
public:
    explicit HttpServer(WebApp& app);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds to `host` and `port` (0: any free port); returns the port, or -1.
    int bind(const QString& host, int port);
    // Serves until stop(); false when it could not.
    bool run();
    void stop();

    // Limits of every request. The body takes a class's workbook sent from
    // the class page (a few dozen kilobytes; a sheet of the office's with its
    // styles and a logo well under a megabyte).
    static constexpr size_t maxBodyBytes = 2 * 1024 * 1024;
    static constexpr int readTimeoutSeconds = 10;
    static constexpr int writeTimeoutSeconds = 10;
    static constexpr int threads = 8;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace tovarin::web
