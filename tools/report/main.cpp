// tovarin-report: renders a report file of the application folder to PDF,
// or writes its data as a spreadsheet.
//
//   tovarin-report REPORT.rpt [--formula FORMULA] [--dir DIR] [--date YYYY-MM-DD]
//                  [--pdf OUT.pdf] [--xlsx OUT.xlsx] [--csv OUT.csv]
//
// The report is read from DIR (by default the tool's own folder) and reads
// DIR's DBNILAI.mdb. Any error prints a message and exits non-zero; the PDF
// is written only when the whole report could be made.

#include "data/AppFolder.h"
#include "printing/Engine.h"
#include "printing/Export.h"
#include "printing/Render.h"
#include "printing/ReportError.h"
#include "printing/Verification.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

void print(FILE* to, const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(to, "%s\n", shown.toLocal8Bit().constData());
}

// Qt's notes about the session (no runtime folder on a server) are not the
// office's business; real warnings still go to standard error.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg ||
        message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    print(stderr, qFormatLogMessage(type, context, message));
}

int usage() {
    print(stderr,
          QStringLiteral(
              "Pemakaian: tovarin-report LAPORAN.rpt [--formula RUMUS] [--dir FOLDER] "
              "[--date YYYY-MM-DD] [--pdf BERKAS.pdf] [--xlsx BERKAS.xlsx] [--csv BERKAS.csv]\n"
              "  --formula  rumus seleksi, mis. \"{mahasiswa.kelas}='MI1A'\"\n"
              "  --dir      folder aplikasi (berkas laporan dan DBNILAI.mdb); "
              "bawaan: folder program ini\n"
              "  --date     tanggal cetak; bawaan: hari ini\n"
              "  --pdf      berkas PDF yang ditulis\n"
              "  --xlsx     data laporan sebagai lembar kerja Excel\n"
              "  --csv      data laporan sebagai CSV (UTF-8, pemisah ;)\n"
              "  --pages    hanya menuliskan jumlah halaman"));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietHandler);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QString report, formula, dir, pdf, xlsx, csv, date;
    bool pagesOnly = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        if (a == QLatin1String("--formula")) {
            if (!value(formula))
                return usage();
        } else if (a == QLatin1String("--dir")) {
            if (!value(dir))
                return usage();
        } else if (a == QLatin1String("--pdf")) {
            if (!value(pdf))
                return usage();
        } else if (a == QLatin1String("--xlsx")) {
            if (!value(xlsx))
                return usage();
        } else if (a == QLatin1String("--csv")) {
            if (!value(csv))
                return usage();
        } else if (a == QLatin1String("--date")) {
            if (!value(date))
                return usage();
        } else if (a == QLatin1String("--pages")) {
            pagesOnly = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage();
            return 0;
        } else if (a.startsWith(QLatin1String("--")) || !report.isEmpty()) {
            print(stderr, QStringLiteral("Argumen tidak dikenal: %1").arg(a));
            return usage();
        } else {
            report = a;
        }
    }
    if (report.isEmpty() || (pdf.isEmpty() && xlsx.isEmpty() && csv.isEmpty() && !pagesOnly))
        return usage();

    tovarin::printing::ReportRequest request;
    if (!date.isEmpty()) {
        request.date = QDate::fromString(date, Qt::ISODate);
        if (!request.date.isValid()) {
            print(stderr, QStringLiteral("Tanggal salah: %1 (tulis YYYY-MM-DD)").arg(date));
            return 2;
        }
    }
    if (!dir.isEmpty())
        tovarin::data::setApplicationFolder(dir);
    const QString folder = tovarin::data::applicationFolder();
    // A report named with a folder is taken as it is; a bare name, like the
    // program's "\KTM.rpt", comes from the application folder.
    request.reportFile =
        report.contains(QLatin1Char('/')) && !report.startsWith(QLatin1Char('\\'))
            ? report
            : folder +
                  (report.startsWith(QLatin1Char('\\')) ? report : QStringLiteral("\\") + report);
    request.formula = formula;
    if (!pagesOnly) {
        QString reportFolder = request.reportFile;
        reportFolder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const std::pair<QString, QString> outputs[] = {{pdf, QStringLiteral(".pdf")},
                                                       {xlsx, QStringLiteral(".xlsx")},
                                                       {csv, QStringLiteral(".csv")}};
        for (const auto& [given, ending] : outputs) {
            if (given.isEmpty())
                continue;
            const QString path = QDir::current().absoluteFilePath(given);
            // Never over what the report is made from: the database, a report
            // file or the letterhead, of the application folder and of the
            // report's own folder.
            QString refused = tovarin::data::refusedOutput(path, ending, folder,
                                                           tovarin::printing::reportDatabasePath());
            if (refused.isEmpty())
                refused = tovarin::data::refusedOutput(
                    path, ending, QFileInfo(reportFolder).absolutePath(), QString());
            if (!refused.isEmpty()) {
                print(stderr, refused);
                return 2;
            }
        }
    }
    try {
        const QDir here = QDir::current();
        // A PDF alone is written as its pages are laid out, each let go once
        // drawn: the memory stays flat however long the document is. One
        // with verification codes is read twice: its codes first, every one
        // recorded before the file is written.
        std::shared_ptr<const tovarin::printing::Document> doc;
        if (!pdf.isEmpty() && xlsx.isEmpty() && csv.isEmpty() && !pagesOnly) {
            auto stream = std::make_unique<tovarin::printing::ReportStream>(request);
            std::shared_ptr<const tovarin::printing::Document> read = stream->shared();
            const QString path = here.absoluteFilePath(pdf);
            const int pages =
                tovarin::printing::verifies(read->report)
                    ? tovarin::printing::writePrintedPdf(
                          [&] {
                              auto next =
                                  stream
                                      ? std::move(stream)
                                      : std::make_unique<tovarin::printing::ReportStream>(request);
                              read = next->shared();
                              return next;
                          },
                          path)
                    : tovarin::printing::writePdf(*stream, path);
            print(stdout, QStringLiteral("%1: %2 halaman, %3 data")
                              .arg(pdf)
                              .arg(pages)
                              .arg(read->rows.count()));
            return 0;
        }
        doc = tovarin::printing::buildReport(request);
        if (pagesOnly) {
            print(stdout, QString::number(doc->pages.size()));
            return 0;
        }
        if (!pdf.isEmpty()) {
            tovarin::printing::writePrintedPdf(*doc, here.absoluteFilePath(pdf));
            print(stdout, QStringLiteral("%1: %2 halaman, %3 data")
                              .arg(pdf)
                              .arg(doc->pages.size())
                              .arg(doc->rows.count()));
        }
        if (!xlsx.isEmpty()) {
            tovarin::printing::writeXlsx(*doc, here.absoluteFilePath(xlsx));
            print(stdout, QStringLiteral("%1: %2 data").arg(xlsx).arg(doc->rows.count()));
        }
        if (!csv.isEmpty()) {
            tovarin::printing::writeCsv(*doc, here.absoluteFilePath(csv));
            print(stdout, QStringLiteral("%1: %2 data").arg(csv).arg(doc->rows.count()));
        }
        return 0;
    } catch (const tovarin::printing::ReportError& e) {
        print(stderr, e.message());
        return 1;
    } catch (const std::exception& e) {
        print(stderr, QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
