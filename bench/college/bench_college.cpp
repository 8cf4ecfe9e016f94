// bench_college: what one class or one student costs as the college grows.
// A college of one intake (6,000 students in three departments, 40 stored
// grades each: 240,000 grades, each with its history row) is measured: saving
// a class of 50 (new and again), opening the class's grade grid, one
// student's transcript to the first preview page, and the database check.
// With BENCH_TEN_YEARS=1 nine more intakes are added (ten years: 60,000
// students, 2.4 million grades) and the same class and student are measured
// again; each figure at ten years is printed with its ratio to the first
// (aim: at most 2 for all but the check, which reads the whole database).
// At ten years, a whole department's transcripts to the first preview page
// and to PDF, as they are read and as a whole layout.
// By default only the first size runs, so ./scripts/bench stays short.
// BENCH_REUSE_COLLEGE=1 keeps the college in a folder of the temporary
// directory ("tovarin-bench-college", "tovarin-bench-college_pg" on a server); with
// BENCH_TEN_YEARS=1 a later run finds the ten years there and measures only
// the department's transcripts.
//
// With TOVARIN_BENCH_PG (support/BenchDatabase.h) the same on a server, each
// name ending in "_pg". Prints "bench: NAME VALUE UNIT".
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/HealthCheck.h"
#include "data/History.h"
#include "data/Recordset.h"
#include "grades/ClassSave.h"
#include "grades/GradeRule.h"
#include "grades/Hitunghasil.h"
#include "grades/OlahNilai2.h"
#include "printing/Engine.h"
#include "printing/Render.h"
#include "printing/Verification.h"
#include "printing/preview/PreviewWindow.h"
#include "support/BenchCollege.h"
#include "support/BenchDatabase.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace tovarin;
using data::Connection;
using data::Recordset;

namespace {

using bench::college::classSize;

// The class and the student measured at every size: of the first intake.
const QString measuredClass = QStringLiteral("MI16-1");
const QString measuredCourse = bench::college::newCourse; // no grades stored yet
const QString measuredStudent = QStringLiteral("16010007");

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double medianOf(int runs, const std::function<double()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(work());
    return median(times);
}

void print(const std::string& name, double value, const char* unit) {
    std::printf("bench: %s%s %.2f %s\n", name.c_str(), bench::suffix(), value, unit);
    std::fflush(stdout);
}

struct Figures {
    std::map<std::string, double> ms;
    std::map<std::string, double> mb;
};

Figures measure(const QString& folder, const QString& reports) {
    Figures f;
    const QString connection = data::connectionStringFor(folder);
    Connection c;
    c.Open(connection);
    // The class as the grade screen holds it.
    const std::vector<grades::GradeRow> rows = bench::classWithMarks(c, measuredClass);
    if (int(rows.size()) != classSize) {
        std::fprintf(stderr, "bench_college: class %s has %d students\n", qPrintable(measuredClass),
                     int(rows.size()));
        std::exit(1);
    }
    Recordset stored;
    const auto save = [&](grades::SaveKind expected) {
        QElapsedTimer timer;
        timer.start();
        if (grades::saveClass(c, stored, measuredClass, measuredCourse, rows) != expected)
            std::exit(1);
        return msSince(timer);
    };
    std::vector<double> inserts, updates;
    for (int run = 0; run < 7; ++run) {
        c.Execute(QStringLiteral("delete from Nilai where KodeMK = ? and Kelas = ?"),
                  {measuredCourse, measuredClass});
        inserts.push_back(save(grades::SaveKind::Inserted));
        updates.push_back(save(grades::SaveKind::Updated));
    }
    f.ms["college_save_class_50_ms"] = median(inserts);
    f.ms["college_save_class_50_update_ms"] = median(updates);

    // The grade screen's grid of the class's stored grades.
    f.ms["college_grade_grid_open_ms"] = medianOf(7, [&] {
        ui::Adodc source;
        source.setConnectionString(connection);
        ui::DataGrid grid;
        grid.setDataSource(&source);
        grid.setColumns(OlahNilai2::gridColumns());
        grid.resize(900, 600);
        QElapsedTimer timer;
        timer.start();
        source.setRecordSource(
            QStringLiteral("select Nim, NamaMhs, kelas, kodemk, Absen, Tugas, UTS, UAS, Total, "
                           "Grade, Ket from Nilai where Kodemk = ? and Kelas = ?"),
            {measuredCourse, measuredClass});
        source.Refresh();
        grid.show();
        grid.grab();
        const double ms = msSince(timer);
        if (source.RecordCount() != classSize)
            std::exit(1);
        return ms;
    });

    // One student's transcript, to the first page of the preview.
    f.ms["college_transcript_one_student_ms"] = medianOf(5, [&] {
        printing::ReportRequest request;
        request.reportFile = reports + QStringLiteral("\\Nilai Transkrip.rpt");
        request.formula = QStringLiteral("{Mahasiswa.NIM}='%1'").arg(measuredStudent);
        request.databasePath = QDir(folder).filePath(QStringLiteral("DBNILAI.mdb"));
        QElapsedTimer timer;
        timer.start();
        const auto doc = printing::buildReport(request);
        const QImage page = printing::pageImage(*doc, 0, 96);
        const double ms = msSince(timer);
        if (doc->rows.count() == 0 || page.isNull())
            std::exit(1);
        return ms;
    });

    // tovarin-admin check.
    {
        QElapsedTimer timer;
        timer.start();
        const data::HealthReport report = data::checkFolderHealth(folder, grades::weightedTotal);
        f.ms["college_check_ms"] = msSince(timer);
        if (!report.ok()) {
            std::fprintf(stderr, "bench_college: check found %s\n",
                         qPrintable(report.findings.value(0) + report.integrity.value(0)));
            std::exit(1);
        }
    }
    // The memory the check takes: the tool's own peak, in a process of its
    // own (this one holds the college and the documents already).
    {
        QProcess tool;
        tool.start(QStringLiteral(TOVARIN_ADMIN_TOOL),
                   {QStringLiteral("check"), QStringLiteral("--dir"), folder});
        if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
            std::exit(1);
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        f.mb["college_check_tool_peak_mb"] = double(children.ru_maxrss) / 1024;
    }
    return f;
}

// The peak of this process's resident memory since the last reset, MiB
// (VmHWM; 0 where the system does not tell it).
double peakMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Starts the peak over from the memory in use now.
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The transcripts of a whole department ("Nilai Transkrip.rpt", 20,000
// students at ten years): the preview's first page as the report is read,
// and as a whole layout does it; the PDF written as the pages are laid out,
// and from the whole layout. BENCH_TRANSCRIPTS=stream or whole makes only
// that PDF (so that /usr/bin/time -f %M tells its process's peak), preview
// only the PDF the preview saves when it is asked at its first page, first
// only the first pages; codes the printed copy, each transcript's code
// recorded (read twice: its codes, then its pages), codes-whole that copy
// laid out whole first.
void departmentTranscripts(const QString& folder) {
    printing::ReportRequest request;
    request.reportFile = folder + QStringLiteral("\\Nilai Transkrip.rpt");
    request.formula = QStringLiteral("{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'");
    request.databasePath = QDir(folder).filePath(QStringLiteral("DBNILAI.mdb"));
    const QString which = qEnvironmentVariable("BENCH_TRANSCRIPTS");
    const QString pdf = QDir(folder).filePath(QStringLiteral("transkrip.pdf"));
    QElapsedTimer timer;
    if (which.isEmpty() || which == QLatin1String("first")) {
        timer.start();
        printing::ReportStream stream(request);
        while (stream.document().pages.empty() && stream.step()) {
        }
        const QImage first = printing::pageImage(stream.document(), 0, 96);
        print("college_department_first_page_ms", msSince(timer), "ms");
        timer.restart();
        const auto whole = printing::buildReport(request);
        const QImage wholeFirst = printing::pageImage(*whole, 0, 96);
        print("college_department_first_page_whole_ms", msSince(timer), "ms");
        if (first.isNull() || wholeFirst.isNull())
            std::exit(1);
    }
    if (which.isEmpty() || which == QLatin1String("stream")) {
        resetPeak();
        const double before = peakMiB();
        timer.restart();
        printing::ReportStream stream(request);
        const int pages = printing::writePdf(stream, pdf);
        print("college_department_pdf_s", msSince(timer) / 1000, "s");
        print("college_department_pdf_pages", pages, "pages");
        print("college_department_pdf_peak_mib", peakMiB() - before, "MiB");
    }
    if (which == QLatin1String("preview")) {
        // As the report control opens it: on its first page; with
        // BENCH_PREVIEW_READ=1 once it has read its records ahead, as it
        // does in its first seconds.
        auto stream = std::make_unique<printing::ReportStream>(request);
        while (stream->document().pages.empty() && stream->step()) {
        }
        if (qEnvironmentVariableIntValue("BENCH_PREVIEW_READ") > 0)
            while (stream->readAhead()) {
            }
        resetPeak();
        const double before = peakMiB();
        timer.restart();
        printing::PreviewWindow preview(std::move(stream));
        if (!preview.savePdf(pdf))
            std::exit(1);
        print("college_department_preview_pdf_s", msSince(timer) / 1000, "s");
        print("college_department_preview_pdf_peak_mib", peakMiB() - before, "MiB");
    }
    if (which == QLatin1String("codes") || which == QLatin1String("codes-whole")) {
        resetPeak();
        const double before = peakMiB();
        timer.restart();
        const bool whole = which == QLatin1String("codes-whole");
        if (whole)
            printing::writePrintedPdf(*printing::buildReport(request), pdf);
        else
            printing::writePrintedPdf(
                [&] { return std::make_unique<printing::ReportStream>(request); }, pdf);
        const std::string name =
            whole ? "college_department_codes_whole" : "college_department_codes";
        print(name + "_pdf_s", msSince(timer) / 1000, "s");
        print(name + "_pdf_peak_mib", peakMiB() - before, "MiB");
    }
    if (which.isEmpty() || which == QLatin1String("whole")) {
        resetPeak();
        const double before = peakMiB();
        timer.restart();
        const auto doc = printing::buildReport(request);
        printing::writePdf(*doc, pdf);
        print("college_department_pdf_whole_s", msSince(timer) / 1000, "s");
        print("college_department_pdf_whole_peak_mib", peakMiB() - before, "MiB");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool tenYears = qEnvironmentVariableIntValue("BENCH_TEN_YEARS") > 0;
    const bool reuse = qEnvironmentVariableIntValue("BENCH_REUSE_COLLEGE") > 0;
    QTemporaryDir dir;
    const QString folder =
        reuse ? QDir::temp().filePath(QStringLiteral("tovarin-bench-college") + bench::suffix())
              : dir.path();
    const QString filled = QDir(folder).filePath(QStringLiteral("ten-years"));
    data::history::setOperator(QStringLiteral("ADMIN"));
    data::history::setOperation(QStringLiteral("Pengolahan Nilai"));
    if (reuse && tenYears && QFile::exists(filled)) {
        data::setApplicationFolder(folder);
        departmentTranscripts(folder);
        return 0;
    }
    if (reuse) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    bench::makeDatabase(folder);
    data::setApplicationFolder(folder);
    const QDir source(QStringLiteral(TOVARIN_SOURCE_DIR "/reports"));
    for (const QString& name : source.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.txt")}))
        QFile::copy(source.filePath(name), QDir(folder).filePath(name));

    Connection c;
    c.Open(data::connectionStringFor(folder));
    bench::setHistoryAside(c);
    QElapsedTimer timer;
    timer.start();
    bench::college::addCourses(c);
    bench::college::addIntake(c, 0);
    bench::college::analyse(c);
    print("college_fill_6000_s", msSince(timer) / 1000, "s");
    const Figures one = measure(folder, folder);
    for (const auto& [name, ms] : one.ms)
        print(name, ms, "ms");
    for (const auto& [name, mb] : one.mb)
        print(name, mb, "MB");
    if (!tenYears) {
        std::printf("bench: college_ten_years skipped (BENCH_TEN_YEARS=1 adds 54,000 students "
                    "and measures again)\n");
        return 0;
    }
    timer.restart();
    for (int intake = 1; intake < 10; ++intake)
        bench::college::addIntake(c, intake);
    bench::college::analyse(c);
    print("college_fill_60000_s", msSince(timer) / 1000, "s");
    if (reuse) {
        QFile mark(filled);
        mark.open(QIODevice::WriteOnly);
    }
    {
        Recordset rs;
        rs.Open(QStringLiteral("select count(*) from Nilai"), c);
        std::printf("bench: college_ten_years_grades%s %lld grades\n", bench::suffix(),
                    rs.Value(0).toLongLong());
    }
    if (!qEnvironmentVariableIsEmpty("BENCH_TRANSCRIPTS")) {
        departmentTranscripts(folder);
        return 0;
    }
    const Figures ten = measure(folder, folder);
    for (const auto& [name, ms] : ten.ms) {
        print(name + "_ten_years", ms, "ms");
        std::printf("bench: %s_ten_years_vs_one%s %.2f x\n", name.c_str(), bench::suffix(),
                    ms / one.ms.at(name));
    }
    // The largest child so far: the ten years' check (the tool's memory
    // never shrinks with the college).
    for (const auto& [name, mb] : ten.mb)
        print(name + "_ten_years", mb, "MB");
    departmentTranscripts(folder);
    return 0;
}
