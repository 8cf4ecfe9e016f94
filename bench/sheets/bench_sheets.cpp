// bench_sheets: spreadsheets in and out. Imports 2,000 new students from a
// CSV file with tovarin-admin (four departments of 500, numbered and placed
// as the student screen does), as the office runs it; and, when the report
// benchmark's college is there (build/bench/report-college, made by
// bench_report), writes the transcripts of its 2,000 students as .xlsx.
// With TOVARIN_BENCH_PG (support/BenchDatabase.h) both on a server: the
// import into a fresh database there, the export from bench_report's server
// college; each name then ends in "_pg". Prints "bench: NAME VALUE UNIT".
//
// With the argument "read" (or TOVARIN_BENCH_SHEETS=read beside the rest),
// reading sheets: large ones (100,000 and 1,000,000 new students, a workbook
// as a spreadsheet program writes it and the same as CSV) and ones made to
// exhaust the reader (a cell in column XFD of every row, hundreds of
// megabytes of empty shared strings, one huge shared string used by every
// row, a zip bomb), each through `tovarin-admin import-students FILE
// --check` in a process of its own: its time, its peak memory above that of
// a one-line file, and that memory for each byte of the file, which the
// reader holds under 20.

#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "printing/Engine.h"
#include "printing/Export.h"
#include "sheets/Workbooks.h"
#include "support/BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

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

namespace wb = tovarin::test::workbooks;

// A run of tovarin-admin: its exit status, time and peak resident memory.
struct Run {
    int status = -1;
    double seconds = 0;
    double peakMb = 0;
};

extern "C" char** environ;

// Runs the command of `argv` and waits for it. A child's peak memory
// counts that of the process it was started from, so the benchmark starts a
// fresh copy of itself ("--peak") to start each command from.
Run spawnAndWait(char** argv) {
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv, environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakMb = double(usage.ru_maxrss) / 1024.0;
    }
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    posix_spawn_file_actions_destroy(&quiet);
    return run;
}

Run adminRun(const QStringList& args) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            QStringList{"--peak", QStringLiteral(TOVARIN_APP_DIR "/tovarin-admin")} + args);
    p.waitForFinished(-1);
    const QList<QByteArray> words = p.readAllStandardOutput().split(' ');
    Run run;
    if (words.size() == 3) {
        run.status = words[0].toInt();
        run.seconds = words[1].toDouble();
        run.peakMb = words[2].toDouble();
    }
    return run;
}

// The students' names of a sheet of `rows` new ones.
QByteArray studentName(int i) {
    return "MAHASISWA BARU " + QByteArray::number(i);
}

// A workbook of `rows` new students as LibreOffice writes it from a CSV
// file: every text a shared string, each row with LibreOffice's attributes
// and each cell with its reference and style.
std::vector<wb::Member> studentWorkbook(int rows) {
    QByteArray strings = wb::item("Jurusan") + wb::item("Nama") + wb::item("MI") + wb::item("KA") +
                         wb::item("TK") + wb::item("HT");
    QByteArray sheet;
    const auto row = [&](int r, int a, int b) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n +
                 "\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
                 "outlineLevel=\"0\" collapsed=\"false\"><c r=\"A" +
                 n + "\" s=\"0\" t=\"s\"><v>" + QByteArray::number(a) + "</v></c><c r=\"B" + n +
                 "\" s=\"0\" t=\"s\"><v>" + QByteArray::number(b) + "</v></c></row>";
    };
    row(1, 0, 1);
    for (int i = 0; i < rows; ++i) {
        strings += "<si><t xml:space=\"preserve\">" + studentName(i) + "</t></si>";
        row(i + 2, 2 + i % 4, 6 + i);
    }
    return wb::workbook(sheet, strings);
}

// A workbook of the NIM and four marks of `rows` students, the NIM a shared
// string and the marks numbers.
std::vector<wb::Member> marksWorkbook(int rows) {
    QByteArray strings;
    QByteArray sheet;
    for (int i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        strings += wb::item(QByteArray::number(2500000 + i));
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(i) +
                 "</v></c>";
        for (char column : {'B', 'C', 'D', 'E'})
            sheet += QByteArray("<c r=\"") + column + n + "\"><v>" + QByteArray::number(i % 101) +
                     "</v></c>";
        sheet += "</row>";
    }
    return wb::workbook(sheet, strings);
}

QByteArray studentCsv(int rows) {
    QByteArray csv = "Jurusan;Nama\r\n";
    const char* departments[] = {"MI", "KA", "TK", "HT"};
    for (int i = 0; i < rows; ++i)
        csv += QByteArray(departments[i % 4]) + ";" + studentName(i) + "\r\n";
    return csv;
}

// The sheets made to exhaust the reader.
std::vector<wb::Member> xfdWorkbook() {
    QByteArray sheet;
    for (int r = 1; r <= 10000; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>0</v></c><c r=\"B" + n +
                 "\" t=\"s\"><v>1</v></c><c r=\"XFD" + n + "\"><v>1</v></c></row>";
    }
    return wb::workbook(sheet, wb::item("MI") + wb::item("ANDI"));
}

std::vector<wb::Member> emptyStringsWorkbook(qsizetype megabytes) {
    return wb::workbook(wb::sharedRow(1, {0, 1}),
                        wb::item("MI") + wb::item("ANDI") +
                            QByteArray("<si/>").repeated(megabytes * 1024 * 1024 / 5));
}

// One string of `megabytes` (letters that pack no better than text does) in
// the name of every row.
std::vector<wb::Member> hugeStringWorkbook(int megabytes, int rows) {
    std::mt19937 random(7);
    QByteArray huge(megabytes * 1024 * 1024, 'A');
    for (char& c : huge)
        c = char('A' + random() % 26);
    QByteArray sheet;
    for (int r = 1; r <= rows; ++r)
        sheet += wb::sharedRow(r, {0, 1});
    return wb::workbook(sheet, wb::item("MI") + wb::item(huge));
}

std::vector<wb::Member> zipBomb() {
    std::vector<wb::Member> members =
        wb::workbook(wb::sharedRow(1, {0, 1}), wb::item("MI") + wb::item("ANDI"));
    members.push_back({"xl/media/image1.png", QByteArray(512 * 1024 * 1024, '\0')});
    return members;
}

void readSheets() {
    QTemporaryDir dir;
    if (admin({"init", "--dir", dir.path()}) != 0)
        return;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const Run base = adminRun(
        {"import-students", write("satu.csv", "MI;ANDI\r\n"), "--check", "--dir", dir.path()});
    bench("sheet_one_line_peak_mb", base.peakMb, "MB");
    // The students' import, or the marks' of course 1101 for class MI1A.
    QStringList marks;
    const auto measure = [&](const QByteArray& n, const QString& path) {
        const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
        const Run run = adminRun(QStringList{marks.isEmpty() ? "import-students" : "import-marks",
                                             path, "--check", "--dir", dir.path()} +
                                 marks);
        bench((n + "_file_mb").constData(), fileMb, "MB");
        bench((n + "_check_s").constData(), run.seconds, "s");
        bench((n + "_memory_mb").constData(), run.peakMb - base.peakMb, "MB");
        bench((n + "_memory_per_file_byte").constData(), (run.peakMb - base.peakMb) / fileMb, "x");
        QFile::remove(path);
    };
    const auto workbook = [&](const QByteArray& name, const std::vector<wb::Member>& members) {
        const QString path = dir.filePath(QString::fromLatin1(name) + ".xlsx");
        if (!wb::writeZip(path, members))
            std::fprintf(stderr, "bench_sheets: %s not written\n", name.constData());
        measure(name, path);
    };
    for (int rows : {100000, 1000000}) {
        const QByteArray n = QByteArray::number(rows / 1000) + "k_rows";
        workbook(n + "_xlsx", studentWorkbook(rows));
        measure(n + "_csv", write(QString::fromLatin1(n + ".csv"), studentCsv(rows)));
    }
    workbook("xfd_10000_rows_xlsx", xfdWorkbook());
    workbook("empty_strings_365mb_xlsx", emptyStringsWorkbook(365));
    workbook("huge_string_16mb_400_rows_xlsx", hugeStringWorkbook(16, 400));
    workbook("huge_string_3mb_20000_rows_xlsx", hugeStringWorkbook(3, 20000));
    workbook("zip_bomb_512mb_xlsx", zipBomb());

    // The marks of a class of one student, in a sheet of a million lines:
    // each other line is a bad line, its reasons its own.
    {
        tovarin::data::Connection c;
        c.Open(tovarin::data::connectionStringFor(dir.path()));
        c.Execute("insert into MataKuliah (KodeMK, NamaMK, SKS, SMT) values ('1101', 'ALGORITMA', "
                  "3, '1')");
        c.Execute("insert into Mahasiswa values ('2500001', 'ANDI', 'MANAJEMEN INFORMATIKA', "
                  "'MI1A', 1, 0, 0, 0, 0, 0)");
    }
    marks = QStringList{"--kodemk", "1101", "--kelas", "MI1A"};
    workbook("1000k_marks_xlsx", marksWorkbook(1000000));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && QByteArray(argv[1]) == "--peak") {
        const Run run = spawnAndWait(argv + 2);
        std::printf("%d %.3f %.1f", run.status, run.seconds, run.peakMb);
        return 0;
    }
    QGuiApplication app(argc, argv);
    const bool read = (argc > 1 && QByteArray(argv[1]) == "read") ||
                      qEnvironmentVariable("TOVARIN_BENCH_SHEETS") == QLatin1String("read");
    if (argc > 1 && QByteArray(argv[1]) == "read") {
        readSheets();
        return 0;
    }
    importStudents();
    exportTranscripts();
    if (read)
        readSheets();
    return 0;
}
