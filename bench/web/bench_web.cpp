// bench_web: tovarin-web under a college's lecturers at once, on the server
// (TOVARIN_BENCH_PG, support/BenchDatabase.h). The bench makes 200 lecturers
// (TOVARIN_BENCH_WEB_LECTURERS), each teaching two courses to a class of his
// own of 40 students, with their web accounts; starts the real tovarin-web on
// 127.0.0.1 and logs every lecturer in; then for TOVARIN_BENCH_WEB_SECONDS
// (300 by default) each lecturer opens one of his class pages, types new
// marks and saves it, pausing TOVARIN_BENCH_WEB_PAUSE_MS (15,000 by default,
// each pause drawn from half to one and a half times it) between saves,
// while other visitors view 1,000 pages a minute (Kelas Saya or a class
// page). A clerk meanwhile saves a class of 40 in the grade window's way (the
// grades library's class save on a connection of its own, the class held)
// every second; the same save is timed first with the web idle. Every
// request goes by a connection of its own, as nginx passes them on. The web
// runs with TOVARIN_BENCH_WEB_CONNECTIONS database connections (its default,
// 4, unless set).
//
// Prints "bench: NAME VALUE UNIT": errors (any answer but the expected one),
// p99 and median of a save and of a page, the clerk's save idle and under
// load (median, and the ratio), and the web program's peak memory (VmHWM),
// with the aims beside them.
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/History.h"
#include "data/Holds.h"
#include "data/LecturerAccount.h"
#include "data/Recordset.h"
#include "grades/ClassSave.h"
#include "grades/Hitunghasil.h"
#include "support/BenchDatabase.h"
#include "support/WebBench.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

using namespace tovarin;
using namespace tovarin::bench::web;

namespace {

constexpr int classSize = 40;
constexpr int pagesPerMinute = 1000;
constexpr int viewers = 16;
const QString deskClass = QStringLiteral("KDSK");
const QString deskCourse = QStringLiteral("M0");

QString lecturerCode(int i) {
    return QStringLiteral("D%1").arg(i + 1, 3, 10, QLatin1Char('0'));
}
QString classOf(int i) {
    return QStringLiteral("K%1").arg(i + 1, 3, 10, QLatin1Char('0'));
}
QString passwordOf(int i) {
    return QStringLiteral("sandi-bench-%1").arg(i);
}

// The lecturers, their classes and courses, and the clerk's class, with
// each class's worksheet rows as a new semester has them.
void fillCollege(data::Connection& c, int lecturers) {
    data::Transaction t(c);
    for (const QString& mk : {QStringLiteral("M0"), QStringLiteral("M1"), QStringLiteral("M2")})
        c.Execute(QStringLiteral("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values (?, ?, "
                                 "3, '1')"),
                  {mk, QStringLiteral("MATA KULIAH ") + mk});
    auto addClass = [&](const QString& kelas, int first) {
        for (int s = 0; s < classSize; ++s) {
            const QString nim = QString::number(first + s);
            const QString name = QStringLiteral("MAHASISWA ") + nim;
            c.Execute(QStringLiteral("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1, "
                                     "SMT2, SMT3, SMT4, SMT5, SMT6) values (?, ?, 'MI', ?, 1, 1, "
                                     "1, 1, 1, 1)"),
                      {nim, name, kelas});
            c.Execute(QStringLiteral("insert into TransNilai (NIM, NamaMhs, Kelas) values (?, ?, "
                                     "?)"),
                      {nim, name, kelas});
        }
    };
    for (int i = 0; i < lecturers; ++i) {
        c.Execute(QStringLiteral("insert into Dosen (KodeDsn, NamaDsn) values (?, ?)"),
                  {lecturerCode(i), QStringLiteral("DOSEN %1").arg(i + 1)});
        for (const QString& mk : {QStringLiteral("M1"), QStringLiteral("M2")})
            c.Execute(QStringLiteral("insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values (?, "
                                     "?, ?)"),
                      {lecturerCode(i), mk, classOf(i)});
        addClass(classOf(i), 2600000 + i * 100);
    }
    addClass(deskClass, 2900000);
    t.commit();
}

struct Lecturer {
    int index = 0;
    std::string cookie;
};

std::string classPath(int lecturer, int course) {
    return text(QStringLiteral("/nilai?mk=M%1&kelas=%2").arg(course).arg(classOf(lecturer)));
}

// The clerk's class save, as the grade window stores its grid.
class Clerk {
public:
    explicit Clerk(const QString& folder) {
        m_c.Open(data::connectionStringFor(folder));
        m_hold.Open(data::connectionStringFor(folder));
    }
    double save() {
        data::Recordset ws;
        std::vector<grades::GradeRow> rows, asRead;
        const bool stored = m_round > 0;
        ws.Open(QStringLiteral("select Nim, NamaMhs, Absen, Tugas, UTS, UAS, Total, Grade, Ket "
                               "from %1 order by Nim")
                    .arg(stored ? QStringLiteral("Nilai where KodeMK = ? and Kelas = ?")
                                : QStringLiteral("TransNilai where Kelas = ?")),
                m_c, stored ? data::Params{deskCourse, deskClass} : data::Params{deskClass});
        for (int i = 0; !ws.Eof(); ws.MoveNext(), ++i) {
            grades::GradeRow row;
            for (const char* f :
                 {"nim", "namamhs", "absen", "tugas", "uts", "uas", "total", "grade", "ket"})
                row.set(QLatin1String(f), ws.Field(QLatin1String(f)));
            asRead.push_back(row);
            row.absen = 50 + (i + m_round) % 50;
            row.tugas = 40 + (i * 3 + m_round) % 60;
            row.uts = 30 + (i * 7 + m_round) % 70;
            row.uas = 20 + (i * 11 + m_round) % 80;
            grades::Hitunghasil(row);
            rows.push_back(row);
        }
        const grades::SaveKind read =
            stored ? grades::SaveKind::Updated : grades::SaveKind::Inserted;
        const QStringList held = grades::holdsFor(deskClass, deskCourse, read);
        if (const auto other = data::holds::take(m_hold, held))
            qFatal("bench_web: the clerk's class is held by %s", qPrintable(other->message()));
        const Clock::time_point start = Clock::now();
        data::Recordset storedRows;
        grades::saveClass(m_c, storedRows, deskClass, deskCourse, rows, {}, read,
                          stored ? asRead : std::vector<grades::GradeRow>{}, held);
        const double ms = since(start);
        for (const QString& what : held)
            data::holds::release(m_hold, what);
        ++m_round;
        return ms;
    }

private:
    data::Connection m_c, m_hold;
    int m_round = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!bench::onServer()) {
        std::puts("bench_web: runs on a server only (TOVARIN_BENCH_PG)");
        return 0;
    }
    const int seconds = setting("TOVARIN_BENCH_WEB_SECONDS", 300);
    const int lecturers = setting("TOVARIN_BENCH_WEB_LECTURERS", 200);
    const int pauseMs = setting("TOVARIN_BENCH_WEB_PAUSE_MS", 15000);
    const int connections = setting("TOVARIN_BENCH_WEB_CONNECTIONS", 4);
    QTemporaryDir folder;
    bench::makeDatabase(folder.path());
    data::history::setOperator(QStringLiteral("KLERK"));
    data::history::setOperation(QStringLiteral("Pengolahan Nilai"));
    data::Connection owner;
    owner.OpenAsOwner(data::connectionStringFor(folder.path()));
    fillCollege(owner, lecturers);
    for (int i = 0; i < lecturers; ++i) {
        data::lecturer::setFirstPassword(owner, lecturerCode(i), passwordOf(i));
        data::webaccount::changePassword(owner, data::lecturer::kind, lecturerCode(i),
                                         passwordOf(i));
    }

    // The clerk's save with nobody else at work.
    Clerk clerk(folder.path());
    Times deskIdle, deskLoad;
    for (int i = 0; i < 30; ++i)
        deskIdle.add(clerk.save());

    WebProgram server(QStringLiteral(TOVARIN_WEB_PROGRAM), folder.path(), owner, connections);
    const int port = server.port();

    Errors errors;
    std::vector<Lecturer> people(static_cast<size_t>(lecturers));
    {
        std::vector<std::thread> logins;
        std::atomic<int> next{0};
        for (int t = 0; t < 8; ++t)
            logins.emplace_back([&] {
                for (int i; (i = next++) < lecturers;) {
                    people[size_t(i)].index = i;
                    people[size_t(i)].cookie =
                        logIn(port, lecturerCode(i), passwordOf(i), false, errors);
                }
            });
        for (std::thread& t : logins)
            t.join();
    }
    if (errors.count > 0)
        qFatal("bench_web: %d logins failed", errors.count.load());

    Times saves, pages;
    std::atomic<int> saveCount{0}, pageCount{0};
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (Lecturer& l : people)
        threads.emplace_back([&, &l = l] {
            std::mt19937 random(unsigned(l.index));
            std::uniform_int_distribution<int> firstPause(0, pauseMs),
                pause(pauseMs / 2, pauseMs * 3 / 2), mark(0, 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(firstPause(random)));
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(60, 0);
            const httplib::Headers cookie{{"Cookie", l.cookie}};
            for (int round = 0; Clock::now() < end; ++round) {
                const std::string path = classPath(l.index, 1 + round % 2);
                Clock::time_point t0 = Clock::now();
                const auto page = client.Get(path.c_str(), cookie);
                if (!page || page->status != 200) {
                    errors.add(QStringLiteral("class page"), page);
                    continue;
                }
                pages.add(since(t0));
                httplib::Params form = formOf(page->body, "/nilai");
                for (auto& [name, value] : form)
                    if (name.rfind("absen", 0) == 0 || name.rfind("tugas", 0) == 0 ||
                        name.rfind("uts", 0) == 0 || name.rfind("uas", 0) == 0)
                        value = std::to_string(mark(random));
                form.erase("aksi");
                form.emplace("aksi", "simpan");
                t0 = Clock::now();
                const auto saved = client.Post("/nilai", cookie, form);
                if (!saved || saved->status != 303)
                    errors.add(QStringLiteral("save of ") + lecturerCode(l.index), saved);
                else
                    saves.add(since(t0));
                ++saveCount;
                std::this_thread::sleep_until(
                    std::min(end, Clock::now() + std::chrono::milliseconds(pause(random))));
            }
        });
    // The viewers: one page each every `viewers` / 1,000 minutes, on a
    // fixed schedule.
    for (int v = 0; v < viewers; ++v)
        threads.emplace_back([&, v] {
            std::mt19937 random(unsigned(1000 + v));
            std::uniform_int_distribution<int> who(0, lecturers - 1);
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(60, 0);
            const auto every = std::chrono::microseconds(60'000'000LL * viewers / pagesPerMinute);
            for (Clock::time_point at = start + every * v / viewers; at < end; at += every) {
                std::this_thread::sleep_until(at);
                const int l = who(random);
                const std::string path = l % 2 ? std::string("/kelas") : classPath(l, 1 + l % 2);
                const Clock::time_point t0 = Clock::now();
                const auto page = client.Get(path.c_str(), {{"Cookie", people[size_t(l)].cookie}});
                if (!page || page->status != 200)
                    errors.add(QStringLiteral("page ") + QString::fromStdString(path), page);
                else
                    pages.add(since(t0));
                ++pageCount;
            }
        });
    // The clerk, every second.
    for (Clock::time_point at = start + std::chrono::seconds(2); at < end;
         at += std::chrono::seconds(1)) {
        std::this_thread::sleep_until(at);
        deskLoad.add(clerk.save());
    }
    for (std::thread& t : threads)
        t.join();
    const double minutes = since(start) / 60000.0;
    const qint64 memory = server.peakMemoryKb();
    server.stop();

    const char* s = bench::suffix();
    std::printf("bench: web_lecturers%s %d count\n", s, lecturers);
    std::printf("bench: web_connections%s %d count\n", s, connections);
    std::printf("bench: web_saves_per_minute%s %.0f count\n", s, saveCount / minutes);
    std::printf("bench: web_pages_per_minute%s %.0f count\n", s, pageCount / minutes);
    std::printf("bench: web_errors%s %d count\n", s, errors.count.load());
    std::printf("bench: web_save_median%s %.1f ms\n", s, saves.at(0.5));
    std::printf("bench: web_save_p90%s %.1f ms\n", s, saves.at(0.90));
    std::printf("bench: web_save_p99%s %.1f ms\n", s, saves.at(0.99));
    std::printf("bench: web_save_max%s %.1f ms\n", s, saves.at(1));
    std::printf("bench: web_save_p99_aim%s 300 ms\n", s);
    std::printf("bench: web_page_median%s %.1f ms\n", s, pages.at(0.5));
    std::printf("bench: web_page_p99%s %.1f ms\n", s, pages.at(0.99));
    std::printf("bench: web_page_max%s %.1f ms\n", s, pages.at(1));
    std::printf("bench: web_page_p99_aim%s 150 ms\n", s);
    std::printf("bench: web_desk_save_idle%s %.1f ms\n", s, deskIdle.at(0.5));
    std::printf("bench: web_desk_save_load%s %.1f ms\n", s, deskLoad.at(0.5));
    std::printf("bench: web_desk_save_load_p99%s %.1f ms\n", s, deskLoad.at(0.99));
    std::printf("bench: web_desk_save_ratio%s %.2f x\n", s,
                deskLoad.at(0.5) / std::max(deskIdle.at(0.5), 0.001));
    std::printf("bench: web_desk_save_ratio_aim%s 1.5 x\n", s);
    std::printf("bench: web_memory_hwm%s %lld KB\n", s, memory);
    return errors.count > 0 ? 1 : 0;
}
