// Printed copies that anyone can verify: each student's transcript or
// semester card printed gets a code of its own and a record of what it
// showed; the screen's preview and a failed record print no code.

#include "Fixture.h"
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/Printings.h"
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
