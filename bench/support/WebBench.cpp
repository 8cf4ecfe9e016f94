/*
 * Starts the real web program for a benchmark and plays the browser against it. WebProgram gives
 * the program a temporary folder with its own server setting and a free port, and waits until it
 * speaks; logIn then fetches the login page, sends its form back and returns the session cookie
 * for later requests. Errors and Times are shared by the visiting threads, each guarded by its own
 * mutex. Peak memory has to be read before stop, while the process still exists.
 */
#include "WebBench.h"

#include "data/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tovarin::bench::web {

namespace {

// The ampersand comes last: done first, it would turn an escaped &amp;lt; into &lt; and then into
// a bare less-than sign.
QString unescaped(QString s) {
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// Binds to port 0, left so by the zeroed address, which makes the system pick a free port;
// getsockname tells which. The socket is closed so that the web program can bind the port itself.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

} // namespace

// Unset, unreadable, zero and negative values all give `fallback`, so a caller may divide by the
// result.
int setting(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

std::string text(const QString& s) {
    return s.toStdString();
}

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Cuts the page from the form's action to its closing tag, so that other forms' fields stay out.
// Only fields whose value directly follows the name are found.
httplib::Params formOf(const std::string& body, const char* action) {
    const QString page = QString::fromStdString(body);
    const qsizetype start = page.indexOf(QStringLiteral("action=\"%1\"").arg(action));
    const QString form = page.mid(start, page.indexOf(QStringLiteral("</form>"), start) - start);
    static const QRegularExpression input(QStringLiteral("name=\"([^\"]+)\" value=\"([^\"]*)\""));
    httplib::Params fields;
    for (auto it = input.globalMatch(form); it.hasNext();) {
        const auto m = it.next();
        fields.emplace(text(unescaped(m.captured(1))), text(unescaped(m.captured(2))));
    }
    return fields;
}

// Keeps the name=value pair and drops the attributes after the first semicolon. A failed request
// or an answer without a cookie gives an empty string.
std::string cookieOf(const httplib::Result& r) {
    const std::string set = r ? r->get_header_value("Set-Cookie") : std::string();
    return set.substr(0, set.find(';'));
}

// Every error is counted, but only the first ten are printed, with the status and the start of the
// body, or the transport error when no answer came.
void Errors::add(const QString& what, const httplib::Result& r) {
    if (++count > 10)
        return;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s: %s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(what),
                 r ? (std::to_string(r->status) + " " + r->body.substr(0, 300)).c_str()
                   : httplib::to_string(r.error()).c_str());
}

void Times::add(double v) {
    std::lock_guard lock(mutex);
    ms.push_back(v);
}

// Sorts in place under the lock. Of four times, a share of 0.5 takes index 2; a share of 1 would
// give index 4 and is held to the last, 3.
double Times::at(double share) {
    std::lock_guard lock(mutex);
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(share * double(ms.size())))];
}

std::string logIn(int port, const QString& kode, const QString& password, bool student,
                  Errors& errors) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    const auto page = client.Get("/masuk");
    if (!page || page->status != 200) {
        errors.add(QStringLiteral("login page"), page);
        return {};
    }
    httplib::Params form = formOf(page->body, "/masuk");
    form.emplace("peran", student ? "mahasiswa" : "dosen");
    form.emplace("kode", text(kode));
    form.emplace("sandi", text(password));
    // The form goes back with the login page's own cookie. Only a 303 counts as logged in; the
    // client does not follow redirects by default, so that status is seen here.
    const auto in = client.Post("/masuk", {{"Cookie", cookieOf(page)}}, form);
    if (!in || in->status != 303) {
        errors.add(QStringLiteral("login of ") + kode, in);
        return {};
    }
    return cookieOf(in);
}

WebProgram::WebProgram(const QString& program, const QString& benchFolder, data::Connection& owner,
                       int connections, const QString& reports) {
    // Roles belong to the whole server, not to one database, so an earlier run may have left this
    // one behind.
    owner.handle()->runScript(
        QStringLiteral("do $$begin if not exists (select from pg_roles where rolname = "
                       "'tovarin_webbench') then create role tovarin_webbench login in role "
                       "tovarin_program, tovarin_web; end if; end$$"));
    QFile in(QDir(benchFolder).filePath(QStringLiteral("DBNILAI.server")));
    in.open(QIODevice::ReadOnly);
    QString setting = QString::fromUtf8(in.readAll());
    setting.replace(QStringLiteral("user = postgres"), QStringLiteral("user = tovarin_webbench"));
    QFile out(QDir(m_folder.path()).filePath(QStringLiteral("DBNILAI.server")));
    out.open(QIODevice::WriteOnly);
    out.write(setting.toUtf8());
    // Closed here so that the setting is on disk before the program starts and reads its folder.
    out.close();
    if (!reports.isEmpty()) {
        const QDir source(reports);
        for (const QString& name :
             source.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.txt")}))
            QFile::copy(source.filePath(name), QDir(m_folder.path()).filePath(name));
    }

    m_port = freePort();
    // The log lies outside m_folder, which is deleted with this object.
    m_process.setStandardErrorFile(QDir(benchFolder).filePath(QStringLiteral("web.log")));
    m_process.start(program,
                    {QStringLiteral("--dir"), m_folder.path(), QStringLiteral("--listen"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(m_port),
                     QStringLiteral("--connections"), QString::number(connections)});
    // Standard error goes to the log, so the first output on standard output is the sign that the
    // program is up. After 30 seconds without any, the benchmark aborts.
    if (!m_process.waitForReadyRead(30000))
        qFatal("%s: tovarin-web did not start", qPrintable(QCoreApplication::applicationName()));
}

// Stops the program before the members go, so its folder is not removed under it.
WebProgram::~WebProgram() {
    stop();
}

qint64 WebProgram::peakMemoryKb() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM: 51200 kB" gives 51200: the label's six characters are cut off, then
    // the unit.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// May be called twice, as when the destructor follows an explicit stop. The program is asked to
// end and gets ten seconds to do so.
void WebProgram::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    m_process.waitForFinished(10000);
}

} // namespace tovarin::bench::web
