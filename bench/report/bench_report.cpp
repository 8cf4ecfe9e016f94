// bench_report: the report engine on a college of 6,000 students with 40
// stored grades each. Renders the transcripts of one department (2,000
// students, 80,000 grade rows) to PDF as the pages are laid out and from a
// whole layout, and times the first page of the preview (the report read and
// laid out up to page one, and drawn), beside a whole layout's. Prints
// "bench: NAME VALUE UNIT".

#include "RawTranscripts.h"
#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/PreparedStatement.h"
#include "printing/Engine.h"
#include "printing/Render.h"
#include "printing/ReportError.h"
#include "support/BenchDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

// For three departments this makes 6,000 students and 240,000 grade rows.
constexpr int studentsPerDepartment = 2000;
constexpr int coursesPerStudent = 40;

// The college, through the data layer, on the file or the server.
void fill(const QString& folder) {
    using tovarin::data::PreparedStatement;
    tovarin::bench::makeDatabase(folder);
    tovarin::data::Connection c;
    c.Open(tovarin::data::connectionStringFor(folder));
    tovarin::data::Transaction t(c);
    PreparedStatement mk(c, QStringLiteral("insert into MataKuliah values (?, ?, ?, ?)"));
    PreparedStatement mhs(
        c, QStringLiteral("insert into Mahasiswa values (?, ?, ?, ?, 1, 0, 0, 0, 0, 0)"));
    PreparedStatement nilai(
        c, QStringLiteral("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, "
                          "Total, Grade, Ket) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const char* departments[] = {"MANAJEMEN INFORMATIKA", "KOMPUTER AKUNTANSI", "TEKNIK KOMPUTER"};
    const char* codes[] = {"MI", "KA", "TK"};
    const char* grades[] = {"A", "B", "C", "D", "E"};
    const char* remarks[] = {"MEMUASKAN", "BAIK", "CUKUP", "KURANG", "GAGAL"};
    unsigned seed = 12345;
    auto random = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int d = 0; d < 3; ++d) {
        for (int k = 0; k < coursesPerStudent; ++k) {
            const int semester = 1 + k / 7;
            const QString code = QString::number(d + 1) + QString::number(semester % 10) +
                                 QString::number(k).rightJustified(2, u'0');
            mk.Execute({code, QStringLiteral("MATA KULIAH NOMOR %1").arg(k + 1), 2 + k % 3,
                        QString::number(semester)});
        }
        for (int s = 0; s < studentsPerDepartment; ++s) {
            const QString nim = QStringLiteral("250") + QString::number(d + 1) +
                                QString::number(s).rightJustified(4, u'0');
            const QString name =
                QStringLiteral("MAHASISWA %1 %2").arg(QLatin1String(codes[d])).arg(s);
            const QString kelas =
                QLatin1String(codes[d]) + QStringLiteral("1") + QChar(u'A' + s % 3);
            mhs.Execute({nim, name, QLatin1String(departments[d]), kelas});
            for (int k = 0; k < coursesPerStudent; ++k) {
                const int semester = 1 + k / 7;
                const QString code = QString::number(d + 1) + QString::number(semester % 10) +
                                     QString::number(k).rightJustified(2, u'0');
                const int g = random(5);
                tovarin::data::Params values{kelas, code, nim, name};
                for (int m = 0; m < 4; ++m)
                    values << 40 + random(60);
                values << 90.0 - g * 12 + random(100) / 10.0 << QLatin1String(grades[g])
                       << QLatin1String(remarks[g]);
                nilai.Execute(values);
            }
        }
    }
    t.commit();
    // The statistics the server's autovacuum gathers within a minute or so of
    // such a change (BENCH_NO_ANALYZE=1 measures before it).
    if (tovarin::bench::onServer() && qEnvironmentVariableIntValue("BENCH_NO_ANALYZE") == 0)
        c.handle()->runScript(QStringLiteral("analyze"));
}

void line(const char* name, double value, const char* unit) {
    const char* suffix = tovarin::bench::suffix();
    // Counts and other whole values print without decimals, so exactly 2 seconds appears as 2 and
    // 2.5 as 2.500. The flush puts each figure out at once, so those already taken survive a later
    // failure.
    if (value == double(qint64(value)))
        std::printf("bench: %s%s %lld %s\n", name, suffix, static_cast<long long>(value), unit);
    else
        std::printf("bench: %s%s %.3f %s\n", name, suffix, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The file's college is also the one bench_sheets reads.
    const QString folder = QStringLiteral(TOVARIN_BENCH_DIR "/report-college") +
                           QLatin1String(tovarin::bench::suffix());
    const QString database = folder + QStringLiteral("/DBNILAI.mdb");
    QElapsedTimer timer;
    // BENCH_REUSE_COLLEGE=1 takes the college an earlier run left (for a
    // profile of the engine alone).
    if (qEnvironmentVariableIntValue("BENCH_REUSE_COLLEGE") == 0 ||
        !tovarin::data::backup::hasDatabase(folder)) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        timer.start();
        fill(folder);
        line("report_fill_database", timer.elapsed() / 1000.0, "s");
    }
    const QDir reports(QStringLiteral(TOVARIN_SOURCE_DIR "/reports"));
    for (const QString& name :
         reports.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.txt")}))
        if (!QFile::exists(folder + QLatin1Char('/') + name))
            QFile::copy(reports.filePath(name), folder + QLatin1Char('/') + name);

    tovarin::printing::ReportRequest request;
    request.reportFile = folder + QStringLiteral("\\Nilai Transkrip.rpt");
    request.formula = QStringLiteral("{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'");
    request.databasePath = database;
    const QString pdf = QStringLiteral(TOVARIN_BENCH_DIR "/transkrip.pdf");
    try {
        // BENCH_PDF_ONLY=stream or whole: only that PDF, for the peak memory
        // of the process (/usr/bin/time -f %M).
        const QString only = qEnvironmentVariable("BENCH_PDF_ONLY");
        if (only == QLatin1String("stream")) {
            tovarin::printing::ReportStream stream(request);
            tovarin::printing::writePdf(stream, pdf);
            return 0;
        }
        if (only == QLatin1String("whole")) {
            tovarin::printing::writePdf(*tovarin::printing::buildReport(request), pdf);
            return 0;
        }

        // The preview's first page: everything the window needs before it
        // shows (the report read and laid out up to its first page)...
        timer.restart();
        {
            tovarin::printing::ReportStream preview(request);
            while (preview.document().pages.empty() && preview.step()) {
            }
            const QImage first = tovarin::printing::pageImage(preview.document(), 0, 96);
            line("report_preview_first_page", timer.elapsed() / 1000.0, "s");
        }
        // ... and with every page laid out first, as the preview once did.
        timer.restart();
        {
            const auto whole = tovarin::printing::buildReport(request);
            const QImage first = tovarin::printing::pageImage(*whole, 0, 96);
            line("report_preview_first_page_whole", timer.elapsed() / 1000.0, "s");
        }
        if (qEnvironmentVariableIntValue("BENCH_PREVIEW_ONLY") > 0)
            return 0;

        timer.restart();
        const auto doc = tovarin::printing::buildReport(request);
        const double built = timer.elapsed() / 1000.0;
        line("report_transcript_query_layout", built, "s");
        tovarin::printing::writePdf(*doc, pdf);
        line("report_transcript_pdf_whole", timer.elapsed() / 1000.0, "s");

        // The PDF drawn as the pages are laid out.
        timer.restart();
        tovarin::printing::ReportStream stream(request);
        const int pages = tovarin::printing::writePdf(stream, pdf);
        const double engine = timer.elapsed() / 1000.0;
        line("report_transcript_pdf", engine, "s");
        line("report_transcript_rows", doc->rows.count(), "rows");
        line("report_transcript_pages", pages, "pages");
        line("report_transcript_pdf_rate", pages / engine, "pages/s");
        line("report_transcript_pdf_size", QFileInfo(pdf).size() / 1048576.0, "MiB");

        // The same pages drawn without the engine: its limit (read from the file).
        if (tovarin::bench::onServer())
            return 0;
        timer.restart();
        const int rawPages =
            writeRawTranscripts(database, QStringLiteral("KOMPUTER AKUNTANSI"),
                                QStringLiteral(TOVARIN_BENCH_DIR "/transkrip-raw.pdf"));
        const double raw = timer.elapsed() / 1000.0;
        line("report_transcript_pdf_raw", raw, "s");
        line("report_transcript_raw_pages", rawPages, "pages");
        line("report_engine_vs_raw", raw > 0 ? engine / raw : 0, "x");
    } catch (const tovarin::printing::ReportError& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
