// Printed copies that anyone can verify: each student's transcript or
// semester card printed gets a code of its own and a record of what it
// showed; the screen's preview and a failed record print no code.

#include "Fixture.h"
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/Printings.h"
#include "printing/Engine.h"
#include "printing/Render.h"
#include "printing/ReportError.h"
#include "printing/Verification.h"
#include "printing/preview/PreviewWindow.h"
#include "support/Rows.h"
#include "support/Tools.h"
#include "toolkit/MessageBox.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tovarin;
using test::TestFolder;

namespace {

const QString transcripts = QStringLiteral("{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'");
const QString firstSemester = QStringLiteral("{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA' and "
                                             "{matakuliah.kodemk}[1]='1' and "
                                             "{matakuliah.smt}[1]='1'");

// The records of the printed copies, by NIM.
QMap<QString, data::printings::Printing> recorded(const TestFolder& f) {
    QMap<QString, data::printings::Printing> byNim;
    data::Connection c;
    c.Open(f.connectionString());
    for (const QString& code : test::column(f, QStringLiteral("select Kode from Cetakan")))
        if (const auto p = data::printings::find(c, code))
            byNim.insert(p->nim, *p);
    return byNim;
}

// The document printed as one copy to a PDF; the text of its pages.
QStringList printed(const printing::Document& doc, const QString& pdf) {
    printing::writePrintedPdf(doc, pdf);
    return test::pdfPages(pdf);
}

// A page's text as read, the font's "fi" ligature as two letters.
QString plain(QString page) {
    return page.replace(QChar(0xFB01), QStringLiteral("fi"));
}

printing::ReportRequest requestFor(const TestFolder& f, const QString& report,
                                   const QString& formula) {
    printing::ReportRequest request;
    request.reportFile = f.path() + "\\" + report;
    request.formula = formula;
    return request;
}

// NIM -> the code its page prints, for each page of a PDF that prints one.
QMap<QString, QString> printedCodes(const QString& pdf) {
    static const QRegularExpression nim(" (25\\d{5}) - ");
    static const QRegularExpression code("Kode verifikasi: ([A-Z0-9]{10})");
    QMap<QString, QString> codes;
    for (const QString& page : test::pdfPages(pdf)) {
        const auto c = code.match(plain(page));
        if (c.hasMatch())
            codes.insert(nim.match(page).captured(1), c.captured(1));
    }
    return codes;
}

QString decoded(const QImage& image, const QString& folder) {
    const QString png = folder + QStringLiteral("/qr.png");
    image.save(png);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

class TestVerification : public QObject {
    Q_OBJECT
private slots:
    void eachStudentsCopyIsRecorded_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("courses"); // NIM:courses of each document
        QTest::newRow("transcripts") << "Nilai Transkrip.rpt" << transcripts << "Transkrip Nilai"
                                     << "2501001:1101,1102,1201 2501002:1101,1102 2501003:1101";
        QTest::newRow("semester cards")
            << "Nilai Semester.rpt" << firstSemester << "Kartu Hasil Studi"
            << "2501001:1101,1102 2501002:1101,1102 2501003:1101";
    }
    void eachStudentsCopyIsRecorded() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(QString, kind);
        QFETCH(QString, courses);
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        test::writeFile(f, "kop.txt",
                        "nama \"AKADEMI NUSANTARA\"\nkota \"Medan\"\n"
                        "verifikasi \"https://nilai.nusantara.ac.id/\"\n");
        data::history::setOperator(QStringLiteral("SITI"));
        const auto doc = test::build(f, report, formula);
        const QStringList pages = printed(*doc, f.path() + "/copy.pdf");
        data::history::setOperator(QString());

        const auto byNim = recorded(f);
        QCOMPARE(byNim.size(), courses.split(' ').size());
        static const QRegularExpression readable("^[A-HJ-NP-Z2-9]{10}$");
        QStringList codes;
        for (const QString& expected : courses.split(' ')) {
            const QString nim = expected.section(':', 0, 0);
            QVERIFY2(byNim.contains(nim), qPrintable(nim));
            const data::printings::Printing& p = byNim[nim];
            QVERIFY2(readable.match(p.code).hasMatch(), qPrintable(p.code));
            codes << p.code;
            QCOMPARE(p.kind, kind);
            QCOMPARE(
                p.name,
                test::scalar(f, "select NamaMhs from Mahasiswa where NIM = ?", {nim}).toString());
            QCOMPARE(p.printedBy, QStringLiteral("SITI"));
            QVERIFY(qAbs(p.when.secsTo(QDateTime::currentDateTimeUtc())) < 600);
            QCOMPARE(p.report, report);
            QCOMPARE(p.hash, QString::fromLatin1(QCryptographicHash::hash(
                                                     p.values.toUtf8(), QCryptographicHash::Sha256)
                                                     .toHex()));
            // The student's own page shows the code and the office's address.
            const auto page = std::find_if(pages.begin(), pages.end(), [&](const QString& t) {
                return t.contains(" " + nim + " - ");
            });
            QVERIFY(page != pages.end());
            QVERIFY2(plain(*page).contains("Kode verifikasi: " + p.code), qPrintable(*page));
            QVERIFY2(plain(*page).contains("https://nilai.nusantara.ac.id/verifikasi/" + p.code),
                     qPrintable(*page));
            // The values are the table's rows as that page prints them.
            const QJsonObject values = QJsonDocument::fromJson(p.values.toUtf8()).object();
            QStringList kodes;
            for (const QJsonValue& row : values["baris"].toArray()) {
                kodes << row.toArray()[1].toString();
                for (const QJsonValue& cell : row.toArray())
                    QVERIFY2(page->contains(cell.toString()), qPrintable(cell.toString()));
            }
            QCOMPARE(kodes.join(','), expected.section(':', 1));
            QCOMPARE(values["kolom"].toArray().first().toString(), QStringLiteral("No"));
        }
        codes.removeDuplicates();
        QCOMPARE(codes.size(), byNim.size());
    }

    // A copy written as it is laid out, its codes read first: by the report
    // tool, by the preview before its layout is done (saved, or printed in
    // part). Each page prints the code recorded for its student, with the
    // values it shows; only the pages printed have codes.
    void aStreamedCopyPrintsTheCodesRecorded_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("nims"); // the students whose page is printed
        const QString all = "2501001 2501002 2501003";
        QTest::newRow("transcripts, tool") << "Nilai Transkrip.rpt" << transcripts << "tool" << all;
        QTest::newRow("semester cards, tool")
            << "Nilai Semester.rpt" << firstSemester << "tool" << all;
        QTest::newRow("transcripts, preview pdf")
            << "Nilai Transkrip.rpt" << transcripts << "preview pdf" << all;
        QTest::newRow("transcripts, preview printed")
            << "Nilai Transkrip.rpt" << transcripts << "preview print" << all;
        QTest::newRow("transcripts, preview printed, pages 2 to 3")
            << "Nilai Transkrip.rpt" << transcripts << "preview print 2-3"
            << "2501002 2501003";
    }
    void aStreamedCopyPrintsTheCodesRecorded() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(QString, how);
        QFETCH(QString, nims);
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        const QString pdf = f.path() + "/copy.pdf";
        if (how == "tool") {
            QCOMPARE(test::runTool("tovarin-report",
                                   {report, "--dir", f.path(), "--formula", formula, "--pdf", pdf}),
                     0);
        } else {
            ui::MessageBox::setRecording(true);
            auto stream = std::make_unique<printing::ReportStream>(requestFor(f, report, formula));
            while (stream->document().pages.empty() && stream->step()) {
            }
            printing::PreviewWindow preview(std::move(stream));
            QVERIFY(!preview.layoutDone());
            if (how == "preview pdf") {
                QVERIFY(preview.savePdf(pdf));
            } else {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                if (how.endsWith("2-3")) {
                    printer.setPrintRange(QPrinter::PageRange);
                    printer.setFromTo(2, 3);
                }
                QVERIFY(preview.printTo(printer));
            }
            QVERIFY(!preview.layoutDone());
            QVERIFY(!preview.document().issuer);
            QVERIFY2(ui::MessageBox::messages().isEmpty(),
                     qPrintable(ui::MessageBox::messages().value(0).text));
        }
        const auto records = recorded(f);
        QMap<QString, QString> codes;
        for (const auto& p : records) {
            codes.insert(p.nim, p.code);
            QCOMPARE(printing::currentValues(p, f.path(), f.databasePath()),
                     std::optional<QString>(p.values));
        }
        QCOMPARE(codes.keys().join(' '), nims);
        QCOMPARE(printedCodes(pdf), codes);
    }

    // A grade stored between the readings of a streamed copy: the copy is
    // refused, no file written, the student named; unchanged, it is written.
    void aChangeBetweenTheReadingsIsRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named"); // empty: written
        QTest::newRow("unchanged") << ""
                                   << "";
        QTest::newRow("a grade printed")
            << "update Nilai set Total = 86, Grade = 'A' where NIM = '2501002' and KodeMK = "
               "'1101'"
            << "2501002";
        QTest::newRow("the last student's grades removed")
            << "delete from Nilai where NIM = '2501003'"
            << "2501003";
        QTest::newRow("the first student's grades removed")
            << "delete from Nilai where NIM = '2501001'"
            << "2501002";
    }
    void aChangeBetweenTheReadingsIsRefused() {
        QFETCH(QString, change);
        QFETCH(QString, named);
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        const auto request = requestFor(f, "Nilai Transkrip.rpt", transcripts);
        bool first = true;
        const printing::Reading read = [&] {
            if (!first && !change.isEmpty())
                f.exec(change);
            first = false;
            return std::make_unique<printing::ReportStream>(request);
        };
        const QString pdf = f.path() + "/t.pdf";
        if (named.isEmpty()) {
            QVERIFY(printing::writePrintedPdf(read, pdf) >= 3);
            QMap<QString, QString> codes;
            for (const auto& p : recorded(f))
                codes.insert(p.nim, p.code);
            QCOMPARE(printedCodes(pdf), codes);
            QCOMPARE(codes.keys().join(' '), QString("2501001 2501002 2501003"));
            return;
        }
        try {
            printing::writePrintedPdf(read, pdf);
            QFAIL("written");
        } catch (const printing::ReportError& e) {
            QCOMPARE(e.message(), "Data berubah selama dokumen dicetak (NIM " + named +
                                      "): salinan ini tidak dicetak.\rCetak sekali lagi.");
        }
        QVERIFY(!QFile::exists(pdf));
    }

    // The preview's "Simpan sebagai PDF" prints a copy: its codes are
    // recorded, none where the file cannot be written; the screen shows a
    // code no copy has, a spreadsheet none.
    void thePreviewSavesAPrintedCopy() {
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        ui::MessageBox::setRecording(true);
        printing::PreviewWindow preview(test::build(f, "Nilai Transkrip.rpt", transcripts));
        QVERIFY(!preview.savePdf(f.path() + "/tidak/ada/t.pdf"));
        QCOMPARE(test::count(f, "Cetakan"), 0);
        QVERIFY(preview.savePdf(f.path() + "/t.pdf"));
        QCOMPARE(test::count(f, "Cetakan"), 3);
        const QString code =
            test::scalar(f, "select Kode from Cetakan where NIM = '2501001'").toString();
        QVERIFY(plain(test::pdfPageText(f.path() + "/t.pdf", 1)).contains(code));
        QVERIFY(!preview.document().issuer);
        printing::writePdf(preview.document(), f.path() + "/layar.pdf");
        const QString screen = plain(test::pdfPageText(f.path() + "/layar.pdf", 1));
        QVERIFY2(screen.contains("Kode verifikasi: 0000000000"), qPrintable(screen));
        // A letterhead without an address of its own: the plain default.
        QVERIFY(screen.contains("http://localhost:8080/verifikasi/0000000000"));
        // A spreadsheet of it carries no code, nor the address's line.
        QVERIFY(preview.saveSpreadsheet(f.path() + "/t.csv"));
        QFile csv(f.path() + "/t.csv");
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(csv.readAll());
        QVERIFY2(sheet.contains("Jumlah mata kuliah:") && !sheet.contains("erifikasi") &&
                     !sheet.contains("keaslian"),
                 qPrintable(sheet));
        QCOMPARE(test::count(f, "Cetakan"), 3);
    }

    // Each printing is a copy of its own, with codes of its own; drawing a
    // page again keeps its code.
    void eachPrintingHasItsOwnCodes() {
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        const auto doc = test::build(f, "Nilai Transkrip.rpt", transcripts);
        const QStringList first = printed(*doc, f.path() + "/1.pdf");
        {
            printing::PrintedCopy copy(*doc);
            copy.issueAll();
            printing::writePdf(*doc, f.path() + "/2.pdf");
            printing::writePdf(*doc, f.path() + "/3.pdf");
        }
        QCOMPARE(test::count(f, "Cetakan"), 6);
        QCOMPARE(test::count(f, "Cetakan where NIM = '2501001'"), 2);
        QVERIFY(test::pdfPages(f.path() + "/1.pdf") != test::pdfPages(f.path() + "/2.pdf"));
        QCOMPARE(test::pdfPages(f.path() + "/2.pdf"), test::pdfPages(f.path() + "/3.pdf"));
    }

    // A copy whose codes cannot be recorded would verify as unknown: it is
    // not printed, and nothing of its records is kept.
    void anUnrecordedCopyIsNotPrinted() {
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        f.failOn("Cetakan", "insert", "disk penuh", "new.NIM = '2501003'");
        const auto doc = test::build(f, "Nilai Transkrip.rpt", transcripts);
        QVERIFY_THROWS_EXCEPTION(printing::ReportError, printed(*doc, f.path() + "/x.pdf"));
        QVERIFY(!QFile::exists(f.path() + "/x.pdf"));
        QCOMPARE(test::count(f, "Cetakan"), 0);
        // The report tool: no file, the reason said.
        QString output;
        QCOMPARE(test::runTool("tovarin-report",
                               {"Nilai Transkrip.rpt", "--dir", f.path(), "--formula", transcripts,
                                "--pdf", f.path() + "/t.pdf"},
                               &output),
                 1);
        QVERIFY2(output.contains("Catatan cetakan tidak dapat disimpan"), qPrintable(output));
        QVERIFY(!QFile::exists(f.path() + "/t.pdf"));
        QCOMPARE(test::count(f, "Cetakan"), 0);
        f.stopFailing();
        QCOMPARE(test::runTool("tovarin-report",
                               {"Nilai Transkrip.rpt", "--dir", f.path(), "--formula", transcripts,
                                "--pdf", f.path() + "/t.pdf"},
                               &output),
                 0);
        QCOMPARE(test::count(f, "Cetakan"), 3);
        QVERIFY(test::scalar(f, "select Pencetak from Cetakan")
                    .toString()
                    .endsWith(" (login komputer)"));
    }

    // The document printed again for the record's student: the same values
    // until a grade changes, none once the student has no grade left.
    void theCurrentValuesFollowTheGrades() {
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        printed(*test::build(f, "Nilai Semester.rpt", firstSemester), f.path() + "/c.pdf");
        const auto records = recorded(f);
        auto current = [&](const QString& nim) {
            return printing::currentValues(records[nim], f.path(), f.databasePath());
        };
        QCOMPARE(current("2501001"), std::optional<QString>(records["2501001"].values));
        QCOMPARE(current("2501002"), std::optional<QString>(records["2501002"].values));
        // A grade of a course on the card, one outside it (semester 2).
        f.exec("update Nilai set Total = 86, Grade = 'A' where NIM = '2501002' and KodeMK = "
               "'1101'");
        f.exec("update Nilai set Total = 99 where NIM = '2501001' and KodeMK = '1201'");
        QVERIFY(current("2501002") != std::optional<QString>(records["2501002"].values));
        QCOMPARE(current("2501001"), std::optional<QString>(records["2501001"].values));
        f.exec("delete from Nilai where NIM = '2501003'");
        QCOMPARE(current("2501003"), std::nullopt);
    }

    // A QR code holds its text exactly, stays in its box, and is drawn as
    // squares: no picture in the PDF.
    void theQrCodeHoldsItsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::newRow("an address in 20 mm")
            << "https://akademik.amiknusantara.ac.id/verifikasi/DRJMZDYTZY" << 20.0;
        QTest::newRow("the least box") << "http://localhost:8080/verifikasi/ABCDEFGHJK" << 10.0;
        QTest::newRow("a long text") << QString(300, 'x') + "-akhir" << 40.0;
    }
    void theQrCodeHoldsItsText() {
        QFETCH(QString, text);
        QFETCH(double, size);
        TestFolder f;
        test::fillCollege(f);
        test::writeFile(f, "qr.rpt",
                        QString("data Mahasiswa\npage 100 100\nmargins 10\n"
                                "band reportheader 50\n qr 10 5 %1 45 \"%2\"\nend\n"
                                "band detail 5\nend\n")
                            .arg(size)
                            .arg(text));
        const auto doc = test::build(f, "qr.rpt");
        const double dpi = 300;
        const QImage page = printing::pageImage(*doc, 0, dpi);
        QTemporaryDir dir;
        QCOMPARE(decoded(page, dir.path()), text);
        // Every black dot inside the box (mm from the page's corner).
        const QRectF box((10 + 10) * dpi / 25.4, (10 + 5) * dpi / 25.4, size * dpi / 25.4,
                         45 * dpi / 25.4);
        for (int y = 0; y < page.height(); y += 2)
            for (int x = 0; x < page.width(); x += 2)
                if (qGray(page.pixel(x, y)) < 128)
                    QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(x, y),
                             qPrintable(QString("%1,%2").arg(x).arg(y)));
        printing::writePdf(*doc, f.path() + "/qr.pdf");
        QProcess images;
        images.start("pdfimages", {"-list", f.path() + "/qr.pdf"});
        QVERIFY(images.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().count('\n'), 1);
    }

    // On a server the roles that print add records, the web only reads
    // them, and nobody but the owner changes or removes one.
    void theServerKeepsRecordsAsWritten_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("rights"); // select insert update delete
        QTest::newRow("program") << "tovarin_program"
                                 << "1100";
        QTest::newRow("report") << "tovarin_report"
                                << "1100";
        QTest::newRow("web") << "tovarin_web"
                             << "1000";
    }
    void theServerKeepsRecordsAsWritten() {
        if (!TestFolder::onServer())
            QSKIP("the file has no roles");
        QFETCH(QString, role);
        QFETCH(QString, rights);
        TestFolder f;
        QString held;
        for (const char* right : {"select", "insert", "update", "delete"})
            held += test::scalar(f, "select has_table_privilege(?, 'cetakan', ?)", {role, right})
                            .toBool()
                        ? '1'
                        : '0';
        QCOMPARE(held, rights);
        // The web's own role is no login of its own (the web logs in as a
        // member of the program's role too).
        if (role == "tovarin_web")
            return;
        f.exec("insert into Cetakan (Kode, NIM) values ('AAAAAAAAAA', '2501001')");
        data::Connection c;
        c.Open(data::connectionStringFor(f.loginRole(role)));
        QVERIFY(data::printings::find(c, "AAAAAAAAAA").has_value());
        data::printings::Printing p;
        p.code = "BBBBBBBBBB";
        p.when = QDateTime::currentDateTimeUtc();
        data::printings::record(c, p);
        QVERIFY_THROWS_EXCEPTION(data::DbError,
                                 c.Execute("update Cetakan set NIM = '2509999' where Kode = "
                                           "'AAAAAAAAAA'"));
        QVERIFY_THROWS_EXCEPTION(data::DbError, c.Execute("delete from Cetakan"));
        QCOMPARE(test::rows(f, "select Kode, NIM from Cetakan order by Kode"),
                 (QStringList{"AAAAAAAAAA|2501001", "BBBBBBBBBB|"}));
    }
};

QTEST_MAIN(TestVerification)
#include "test_verification.moc"
