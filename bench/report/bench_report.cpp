// bench_report: the report engine on a college of 6,000 students with 40
// stored grades each. Renders the transcripts of one department (2,000
// students, 80,000 grade rows) to PDF, and times the first page of the
// preview (query, layout and drawing of page one). Prints "bench: NAME VALUE UNIT".

#include "RawTranscripts.h"
#include "data/Schema.h"
#include "printing/Engine.h"
#include "printing/Render.h"
#include "printing/ReportError.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int studentsPerDepartment = 2000;
constexpr int coursesPerStudent = 40;

void fill(const QString& path) {
    tovarin::data::createDatabase(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* mk = nullptr;
    sqlite3_stmt* mhs = nullptr;
    sqlite3_stmt* nilai = nullptr;
    sqlite3_prepare_v2(db, "insert into MataKuliah values (?, ?, ?, ?)", -1, &mk, nullptr);
    sqlite3_prepare_v2(db, "insert into Mahasiswa values (?, ?, ?, ?, 1, 0, 0, 0, 0, 0)", -1, &mhs,
                       nullptr);
    sqlite3_prepare_v2(db, "insert into Nilai values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &nilai,
                       nullptr);
    const char* departments[] = {"MANAJEMEN INFORMATIKA", "KOMPUTER AKUNTANSI", "TEKNIK KOMPUTER"};
    const char* codes[] = {"MI", "KA", "TK"};
    const char* grades[] = {"A", "B", "C", "D", "E"};
    const char* remarks[] = {"MEMUASKAN", "BAIK", "CUKUP", "KURANG", "GAGAL"};
    auto text = [](sqlite3_stmt* s, int i, const QByteArray& v) {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    unsigned seed = 12345;
    auto random = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int d = 0; d < 3; ++d) {
        for (int c = 0; c < coursesPerStudent; ++c) {
            const int semester = 1 + c / 7;
            const QByteArray code = QByteArray::number(d + 1) + QByteArray::number(semester % 10) +
                                    QByteArray::number(c).rightJustified(2, '0');
            text(mk, 1, code);
            text(mk, 2, "MATA KULIAH NOMOR " + QByteArray::number(c + 1));
            sqlite3_bind_int(mk, 3, 2 + c % 3);
            text(mk, 4, QByteArray::number(semester));
            sqlite3_step(mk);
            sqlite3_reset(mk);
        }
        for (int s = 0; s < studentsPerDepartment; ++s) {
            const QByteArray nim =
                "250" + QByteArray::number(d + 1) + QByteArray::number(s).rightJustified(4, '0');
            const QByteArray name =
                "MAHASISWA " + QByteArray(codes[d]) + " " + QByteArray::number(s);
            const QByteArray kelas = QByteArray(codes[d]) + "1" + char('A' + s % 3);
            text(mhs, 1, nim);
            text(mhs, 2, name);
            text(mhs, 3, departments[d]);
            text(mhs, 4, kelas);
            sqlite3_step(mhs);
            sqlite3_reset(mhs);
            for (int c = 0; c < coursesPerStudent; ++c) {
                const int semester = 1 + c / 7;
                const QByteArray code = QByteArray::number(d + 1) +
                                        QByteArray::number(semester % 10) +
                                        QByteArray::number(c).rightJustified(2, '0');
                const int g = random(5);
                text(nilai, 1, kelas);
                text(nilai, 2, code);
                text(nilai, 3, nim);
                text(nilai, 4, name);
                for (int k = 5; k <= 8; ++k)
                    sqlite3_bind_int(nilai, k, 40 + random(60));
                sqlite3_bind_double(nilai, 9, 90.0 - g * 12 + random(100) / 10.0);
                text(nilai, 10, grades[g]);
                text(nilai, 11, remarks[g]);
                sqlite3_step(nilai);
                sqlite3_reset(nilai);
            }
        }
    }
    sqlite3_finalize(mk);
    sqlite3_finalize(mhs);
    sqlite3_finalize(nilai);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void line(const char* name, double value, const char* unit) {
    if (value == double(qint64(value)))
        std::printf("bench: %s %lld %s\n", name, static_cast<long long>(value), unit);
    else
        std::printf("bench: %s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QStringLiteral(TOVARIN_BENCH_DIR "/report-college");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("/DBNILAI.mdb");
    QElapsedTimer timer;
    timer.start();
    fill(database);
    line("report_fill_database", timer.elapsed() / 1000.0, "s");
    const QDir reports(QStringLiteral(TOVARIN_SOURCE_DIR "/reports"));
    for (const QString& name :
         reports.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.txt")}))
        QFile::copy(reports.filePath(name), folder + QLatin1Char('/') + name);

    tovarin::printing::ReportRequest request;
    request.reportFile = folder + QStringLiteral("\\Nilai Transkrip.rpt");
    request.formula = QStringLiteral("{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'");
    request.databasePath = database;
    try {
        // The preview's first page: everything the window needs before it shows.
        timer.restart();
        const auto preview = tovarin::printing::buildReport(request);
        const QImage first = tovarin::printing::pageImage(*preview, 0, 96);
        line("report_preview_first_page", timer.elapsed() / 1000.0, "s");

        timer.restart();
        const auto doc = tovarin::printing::buildReport(request);
        const double built = timer.elapsed() / 1000.0;
        line("report_transcript_query_layout", built, "s");
        const QString pdf = QStringLiteral(TOVARIN_BENCH_DIR "/transkrip.pdf");
        QElapsedTimer render;
        render.start();
        tovarin::printing::writePdf(*doc, pdf);
        const double rendered = render.elapsed() / 1000.0;
        const double engine = timer.elapsed() / 1000.0;
        line("report_transcript_pdf", engine, "s");
        line("report_transcript_rows", doc->rows.count(), "rows");
        line("report_transcript_pages", double(doc->pages.size()), "pages");
        line("report_transcript_pdf_rate", double(doc->pages.size()) / rendered, "pages/s");
        line("report_transcript_pdf_size", QFileInfo(pdf).size() / 1048576.0, "MiB");

        // The same pages drawn without the engine: its limit.
        timer.restart();
        const int rawPages =
            writeRawTranscripts(database, QStringLiteral("KOMPUTER AKUNTANSI"),
                                QStringLiteral(TOVARIN_BENCH_DIR "/transkrip-raw.pdf"));
        const double raw = timer.elapsed() / 1000.0;
        line("report_transcript_pdf_raw", raw, "s");
        line("report_transcript_raw_pages", rawPages, "pages");
        line("report_engine_vs_raw", raw > 0 ? engine / raw : 0, "x");
        (void)first;
    } catch (const tovarin::printing::ReportError& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
