#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

// What the web benchmarks share: the real tovarin-web started on 127.0.0.1
// with a login role of its own, a visitor's form and login as a browser
// sends them, and the errors and times many threads collect.
namespace tovarin::data {
class Connection;
}

namespace tovarin::bench::web {

using Clock = std::chrono::steady_clock;

// The environment's positive number `name`, or `fallback`.
int setting(const char* name, int fallback);
std::string text(const QString& s);
double since(Clock::time_point start);

// The fields a browser sends of a page's form (its hidden and text fields).
httplib::Params formOf(const std::string& body, const char* action);
std::string cookieOf(const httplib::Result& r);

// What went wrong, counted and the first few told.
struct Errors {
    std::atomic<int> count{0};
    std::mutex mutex;
    void add(const QString& what, const httplib::Result& r);
};

// Milliseconds, collected by many threads.
struct Times {
    std::mutex mutex;
    std::vector<double> ms;
    void add(double v);
    // The time below which `share` of them lie (0.5: the median, 1: the
    // longest); 0 when there is none.
    double at(double share);
};

// Logs `kode` in with `password` (a student's form when `student`) as a
// browser does: the login page's token, then the form. The session's cookie,
// or "" with the error counted.
std::string logIn(int port, const QString& kode, const QString& password, bool student,
                  Errors& errors);

// The real tovarin-web of the bench's database (folder `benchFolder`, the
// server's), under a login role of its own in tovarin_program and
// tovarin_web as an office sets it up, with `connections` database
// connections, listening on 127.0.0.1. Its messages go to web.log in
// `benchFolder`. `reports` (may be empty) is a folder whose report files
// the web's folder gets.
class WebProgram {
public:
    WebProgram(const QString& program, const QString& benchFolder, data::Connection& owner,
               int connections, const QString& reports = {});
    ~WebProgram();
    int port() const { return m_port; }
    // The program's peak memory (VmHWM) in KB, -1 when unknown.
    qint64 peakMemoryKb() const;
    void stop();

private:
    QTemporaryDir m_folder;
    int m_port = 0;
    QProcess m_process;
};

} // namespace tovarin::bench::web
