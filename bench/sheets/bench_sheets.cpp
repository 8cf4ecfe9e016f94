// bench_sheets: spreadsheets in and out. Imports 2,000 new students from a
// CSV file with tovarin-admin (four departments of 500, numbered and placed
// as the student screen does), as the office runs it; and, when the report
// benchmark's college is there (build/bench/report-college, made by
// bench_report), writes the transcripts of its 2,000 students as .xlsx.
// With TOVARIN_BENCH_PG (support/BenchDatabase.h) both on a server: the
// import into a fresh database there, the export from bench_report's server
// college; each name then ends in "_pg". Prints "bench: NAME VALUE UNIT".

#include "data/Backup.h"
#include "printing/Engine.h"
#include "printing/Export.h"
#include "support/BenchDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void bench(const char* name, double value, const char* unit) {
    std::printf("bench: %s%s %.1f %s\n", name, tovarin::bench::suffix(), value, unit);
    std::fflush(stdout);
}

int admin(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TOVARIN_APP_DIR "/tovarin-admin"), args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
    return p.exitCode();
}

void importStudents() {
    QTemporaryDir dir;
    if (tovarin::bench::onServer())
        tovarin::bench::makeDatabase(dir.path());
    else if (admin({"init", "--dir", dir.path()}) != 0)
        return;
    QByteArray csv = "Jurusan;Nama\r\n";
    const char* departments[] = {"MI", "KA", "TK", "HT"};
    for (int i = 0; i < 2000; ++i)
        csv += QByteArray(departments[i % 4]) + ";MAHASISWA BARU " + QByteArray::number(i) + "\r\n";
    const QString path = dir.filePath("angkatan.csv");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(csv);
    f.close();
    QElapsedTimer t;
    t.start();
    if (admin({"import-students", path, "--dir", dir.path()}) == 0)
        bench("import_students_2000_ms", double(t.nsecsElapsed()) / 1e6, "ms");
}

void exportTranscripts() {
    const QString college = QStringLiteral(TOVARIN_APP_DIR "/../bench/report-college") +
                            QLatin1String(tovarin::bench::suffix());
    if (!tovarin::data::backup::hasDatabase(college)) {
        std::printf("bench_sheets: run bench_report first for export_transcripts_xlsx_ms\n");
        return;
    }
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    tovarin::printing::ReportRequest request;
    request.reportFile = QStringLiteral(TOVARIN_APP_DIR "\\Nilai Transkrip.rpt");
    request.formula = QStringLiteral("{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'");
    request.databasePath = college + "/DBNILAI.mdb";
    const auto doc = tovarin::printing::buildReport(request);
    tovarin::printing::writeXlsx(*doc, dir.filePath("transkrip.xlsx"));
    bench("export_transcripts_xlsx_ms", double(t.nsecsElapsed()) / 1e6, "ms");
    bench("export_transcripts_xlsx_size",
          double(QFile(dir.filePath("transkrip.xlsx")).size()) / 1048576.0, "MiB");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    importStudents();
    exportTranscripts();
    return 0;
}
