// bench_students: tovarin-web under the students of a ten-year college, on
// the server (TOVARIN_BENCH_PG, support/BenchDatabase.h). The bench fills the
// college of support/BenchCollege.h (60,000 students, 2.4 million grades),
// gives 2,000 of them (TOVARIN_BENCH_STUDENTS, spread over every intake and
// department) a web account, its first password changed as a student does,
// starts the real tovarin-web on 127.0.0.1 with the office's report files,
// and for TOVARIN_BENCH_STUDENTS_SECONDS (300 by default) lets the students
// come one after the other on a fixed schedule: each logs in, views "Nilai
// Saya", one semester of it and "Transkrip", and downloads his transcript
// as PDF. Every request goes by a connection of its own, as nginx passes
// them on. The web runs with TOVARIN_BENCH_STUDENTS_CONNECTIONS database
// connections (its default, 4, unless set).
//
// Prints "bench: NAME VALUE UNIT": errors (any answer but the expected one:
// a page without the student's NIM, a download that is no PDF), how many
// visits began late (every worker busy), the median and p99 of a login, a
// page and a transcript PDF, and the web program's peak memory (VmHWM), with
// the aims beside them.
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/StudentAccount.h"
#include "support/BenchCollege.h"
#include "support/BenchDatabase.h"
#include "support/WebBench.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tovarin;
using namespace tovarin::bench::web;

namespace {

constexpr int intakes = 10;
constexpr int workers = 64;
constexpr int semesters = 6;
constexpr int perIntake = bench::college::departments * bench::college::studentsPerDepartment;

// The `k`th of `students` visitors, the same stride through every intake.
QString visitorNim(int k, int students) {
    const int g = int(qint64(k) * intakes * perIntake / students);
    return bench::college::nimOf(g / perIntake,
                                 g % perIntake / bench::college::studentsPerDepartment,
                                 g % bench::college::studentsPerDepartment);
}
QString passwordOf(int k) {
    return QStringLiteral("sandi-mhs-%1").arg(k);
}

void fillCollege(const QString& folder) {
    data::Connection c;
    c.Open(data::connectionStringFor(folder));
    bench::setHistoryAside(c);
    bench::college::addCourses(c);
    for (int intake = 0; intake < intakes; ++intake)
        bench::college::addIntake(c, intake);
    bench::college::analyse(c);
}

// The visitors' accounts, a few at a time (each password's hash takes a
// while), each first password changed as at a first login.
void makeAccounts(const QString& folder, int students) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            data::Connection owner;
            owner.OpenAsOwner(data::connectionStringFor(folder));
            for (int k; (k = next++) < students;) {
                const QString nim = visitorNim(k, students);
                data::webaccount::setFirstPassword(owner, data::student::kind, nim,
                                                   QStringLiteral("pertama-") + passwordOf(k));
                data::webaccount::changePassword(owner, data::student::kind, nim, passwordOf(k));
            }
        });
    for (std::thread& t : threads)
        t.join();
}

struct Figures {
    Errors errors;
    Times logins, pages, pdfs;
    std::atomic<int> late{0}, visits{0};
};

// One student's visit: his login, his pages, his transcript.
void visit(int port, int k, int students, Figures& f) {
    const QString nim = visitorNim(k, students);
    Clock::time_point t0 = Clock::now();
    const std::string cookie = logIn(port, nim, passwordOf(k), true, f.errors);
    if (cookie.empty())
        return;
    f.logins.add(since(t0));
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    const httplib::Headers headers{{"Cookie", cookie}};
    const std::string smt = std::to_string(1 + k % semesters);
    for (const std::string& path :
         {std::string("/nilai-saya"), "/nilai-saya?smt=" + smt, std::string("/transkrip")}) {
        t0 = Clock::now();
        const auto page = client.Get(path.c_str(), headers);
        if (!page || page->status != 200 || page->body.find(text(nim)) == std::string::npos)
            f.errors.add(QStringLiteral("%1 of %2").arg(QString::fromStdString(path), nim), page);
        else
            f.pages.add(since(t0));
    }
    t0 = Clock::now();
    const auto pdf = client.Get("/unduh/transkrip", headers);
    if (!pdf || pdf->status != 200 || pdf->body.rfind("%PDF", 0) != 0)
        f.errors.add(QStringLiteral("transcript of ") + nim, pdf);
    else
        f.pdfs.add(since(t0));
    ++f.visits;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!bench::onServer()) {
        std::puts("bench_students: runs on a server only (TOVARIN_BENCH_PG)");
        return 0;
    }
    const int seconds = setting("TOVARIN_BENCH_STUDENTS_SECONDS", 300);
    const int students = setting("TOVARIN_BENCH_STUDENTS", 2000);
    const int connections = setting("TOVARIN_BENCH_STUDENTS_CONNECTIONS", 4);
    const char* s = bench::suffix();
    QTemporaryDir folder;
    bench::makeDatabase(folder.path());
    Clock::time_point t0 = Clock::now();
    fillCollege(folder.path());
    std::printf("bench: students_college_fill%s %.1f s\n", s, since(t0) / 1000);
    t0 = Clock::now();
    makeAccounts(folder.path(), students);
    std::printf("bench: students_accounts%s %.1f s\n", s, since(t0) / 1000);
    std::fflush(stdout);

    data::Connection owner;
    owner.OpenAsOwner(data::connectionStringFor(folder.path()));
    WebProgram server(QStringLiteral(TOVARIN_WEB_PROGRAM), folder.path(), owner, connections,
                      QStringLiteral(TOVARIN_SOURCE_DIR "/reports"));

    // The students come on a fixed schedule, one every `seconds` /
    // `students`; a visit that finds every worker busy begins late.
    Figures f;
    const Clock::time_point start = Clock::now();
    const auto every = std::chrono::microseconds(1'000'000LL * seconds / students);
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (int k; (k = next++) < students;) {
                const Clock::time_point at = start + every * k;
                if (Clock::now() > at + std::chrono::seconds(1))
                    ++f.late;
                std::this_thread::sleep_until(at);
                visit(server.port(), k, students, f);
            }
        });
    for (std::thread& t : threads)
        t.join();
    const double minutes = since(start) / 60000.0;
    const qint64 memory = server.peakMemoryKb();
    server.stop();

    std::printf("bench: students_visitors%s %d count\n", s, students);
    std::printf("bench: students_connections%s %d count\n", s, connections);
    std::printf("bench: students_minutes%s %.2f min\n", s, minutes);
    std::printf("bench: students_visits%s %d count\n", s, f.visits.load());
    std::printf("bench: students_late%s %d count\n", s, f.late.load());
    std::printf("bench: students_errors%s %d count\n", s, f.errors.count.load());
    std::printf("bench: students_login_median%s %.1f ms\n", s, f.logins.at(0.5));
    std::printf("bench: students_login_p99%s %.1f ms\n", s, f.logins.at(0.99));
    std::printf("bench: students_page_median%s %.1f ms\n", s, f.pages.at(0.5));
    std::printf("bench: students_page_p99%s %.1f ms\n", s, f.pages.at(0.99));
    std::printf("bench: students_page_max%s %.1f ms\n", s, f.pages.at(1));
    std::printf("bench: students_page_p99_aim%s 200 ms\n", s);
    std::printf("bench: students_pdf_median%s %.1f ms\n", s, f.pdfs.at(0.5));
    std::printf("bench: students_pdf_p99%s %.1f ms\n", s, f.pdfs.at(0.99));
    std::printf("bench: students_pdf_max%s %.1f ms\n", s, f.pdfs.at(1));
    std::printf("bench: students_pdf_p99_aim%s 1000 ms\n", s);
    std::printf("bench: students_memory_hwm%s %lld KB\n", s, memory);
    return f.errors.count > 0 ? 1 : 0;
}
