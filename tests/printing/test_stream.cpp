#include "Fixture.h"
#include "data/AppFolder.h"
#include "printing/Engine.h"
#include "printing/Evaluate.h"
#include "printing/Render.h"
#include "printing/ReportError.h"
#include "printing/preview/PreviewWindow.h"
#include "printing/preview/PrintDocument.h"
#include "printing/preview/ReportControl.h"
#include "support/Tools.h"
#include "toolkit/MessageBox.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QSpinBox>
#include <QtTest>

using namespace tovarin;
using printing::Document;
using printing::Page;
using printing::ReportStream;
using test::TestFolder;
using ui::MessageBox;

namespace {

// Every text a page shows, placement by placement: its band, record and
// place, then the texts of its elements and table cells.
QStringList pageTexts(const Document& doc, const Page& page) {
    QStringList texts;
    for (const auto& at : page.items) {
        const auto& band = doc.report.bands[size_t(at.band)];
        // The records a band of the report (not of a group) totals are
        // told by its texts.
        using Kind = printing::Band::Kind;
        const bool grouped = band.kind == Kind::GroupHeader || band.kind == Kind::GroupFooter ||
                             (band.kind == Kind::Detail && !doc.report.groups.empty());
        texts << QString("%1 %2 %3 %4 %5")
                     .arg(at.band)
                     .arg(at.row)
                     .arg(at.x)
                     .arg(at.y)
                     .arg(grouped ? QString("%1-%2").arg(at.begin).arg(at.end) : QString());
        for (const auto& e : band.elements) {
            if (e.kind == printing::Element::Kind::Text)
                texts << printing::evaluate(e.text, doc, at, page);
            else if (e.kind == printing::Element::Kind::TableRow)
                for (const auto& c : doc.report.columns)
                    texts << printing::evaluate(c.content, doc, at, page);
        }
    }
    for (const QRectF& f : page.frames)
        texts << QString("frame %1 %2").arg(f.x()).arg(f.y());
    texts << QString("note %1").arg(page.emptyNoteY);
    return texts;
}

// The demo college, made once for the whole run.
const TestFolder& demo() {
    static TestFolder* folder = nullptr;
    if (!folder) {
        folder = new TestFolder;
        if (test::runTool("tovarin-admin", {"demo", "--dir", folder->path()}) != 0)
            qFatal("tovarin-admin demo failed");
        test::copyShippedReports(*folder);
    }
    return *folder;
}

printing::ReportRequest requestFor(const QString& report, const QString& formula) {
    printing::ReportRequest request;
    request.reportFile = demo().path() + "\\" + report;
    request.formula = formula;
    request.date = QDate(2026, 8, 17);
    return request;
}

// Hands on the records of `rows` one at a time, failing as the database would
// when it is lost before record `failAt`.
class FailingSource : public printing::RowSource {
public:
    FailingSource(printing::Rows rows, int failAt) : m_rows(std::move(rows)), m_failAt(failAt) {}
    bool next(printing::Rows& rows) override {
        if (rows.count() == m_failAt)
            throw printing::ReportError(printing::ReportError::Kind::Database,
                                        "Database tidak dapat dibaca.");
        if (rows.count() >= m_rows.count())
            return false;
        for (int c = 0; c < m_rows.columns; ++c)
            rows.values.push_back(m_rows.at(rows.count(), c));
        ++rows.records;
        return true;
    }

private:
    printing::Rows m_rows;
    int m_failAt;
};

// The transcripts of the demo college as a stream whose database fails
// before record `failAt`.
std::unique_ptr<ReportStream> failingTranscripts(int failAt) {
    const auto whole = printing::buildReport(
        requestFor("Nilai Transkrip.rpt", "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'"));
    auto doc = std::make_shared<Document>(*whole);
    doc->pages.clear();
    doc->rows = printing::Rows();
    doc->rows.columns = whole->rows.columns;
    return std::make_unique<ReportStream>(doc,
                                          std::make_unique<FailingSource>(whole->rows, failAt));
}

} // namespace

// A report laid out as it is read gives the pages of the whole layout, each
// handed on once the numbers it shows are known; printed as it is read, it
// gives the same PDF; a database lost on the way leaves nothing written; the
// preview shows the first page before the rest is laid out, and prints and
// saves the document as the whole layout does before it has laid it out.
class TestStream : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::setRecording(true);
        MessageBox::clearMessages();
    }

    void pagesEqualTheWholeLayout_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        // Whether the first page is handed on before the last record is read.
        QTest::addColumn<bool>("early");
        const QString semesterKA2 = "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI' and "
                                    "{matakuliah.kodemk}[1]='2' and {matakuliah.smt}[1]='2'";
        // Transcripts, semester reports, attendance and remedial lists: a
        // group's page count waits only for its group.
        QTest::newRow("transcripts of a department")
            << "Nilai Transkrip.rpt"
            << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'" << true;
        QTest::newRow("every transcript") << "Nilai Transkrip.rpt"
                                          << "" << true;
        QTest::newRow("semester reports") << "Nilai Semester.rpt" << semesterKA2 << true;
        QTest::newRow("class attendance") << "absen kelas.rpt"
                                          << "" << true;
        QTest::newRow("exam attendance") << "absen ujian.rpt"
                                         << "" << true;
        QTest::newRow("grade forms") << "form daftar nilai.rpt"
                                     << "" << true;
        QTest::newRow("remedial marks") << "nilai her.rpt"
                                        << "" << true;
        QTest::newRow("remedial attendance") << "peserta her.rpt"
                                             << "" << true;
        // Cards, without a page count.
        QTest::newRow("exam cards") << "KPU.rpt"
                                    << "" << true;
        QTest::newRow("remedial exam cards") << "KPU Her.rpt"
                                             << "" << true;
        // The document's page count on every page: the first waits for the end.
        QTest::newRow("student cards: page of pages") << "KTM.rpt"
                                                      << "" << false;
        QTest::newRow("class reports: lecturers merged, sheet of sheets") << "Nilai Kelas.rpt"
                                                                          << "" << false;
        QTest::newRow("grade history: page of pages") << "riwayat nilai.rpt"
                                                      << "" << false;
        QTest::newRow("remedial list: page of pages, total at the end") << "wajib remedial.rpt"
                                                                        << "" << false;
        QTest::newRow("nothing selected") << "Nilai Transkrip.rpt"
                                          << "{Mahasiswa.Jurusan}='TIDAK ADA'" << false;
    }
    void pagesEqualTheWholeLayout() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(bool, early);
        const auto whole = printing::buildReport(requestFor(report, formula));

        ReportStream stream(requestFor(report, formula));
        int readAtFirstPage = -1;
        int pages = 0;
        // Drawn as it comes (the records no page reads any more are let go
        // of after each step): each page is read as it arrives.
        QStringList streamed;
        stream.setSink([&](Page&& page) {
            if (pages++ == 0)
                readAtFirstPage = stream.document().rows.count();
            streamed << pageTexts(stream.document(), page);
        });
        stream.run();

        QStringList expected;
        for (const Page& page : whole->pages)
            expected << pageTexts(*whole, page);
        QCOMPARE(pages, int(whole->pages.size()));
        QCOMPARE(streamed, expected);
        QCOMPARE(stream.document().rows.count(), whole->rows.count());
        QCOMPARE(readAtFirstPage < whole->rows.count(), early);
    }

    // The PDF written as the report is read has the pages, and the texts on
    // them, of the PDF of the whole layout.
    void pdfEqualsTheWholeLayouts_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::newRow("transcripts") << "Nilai Transkrip.rpt"
                                     << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'";
        QTest::newRow("class reports") << "Nilai Kelas.rpt"
                                       << "";
        QTest::newRow("exam cards") << "KPU.rpt"
                                    << "";
        QTest::newRow("remedial list") << "wajib remedial.rpt"
                                       << "";
    }
    void pdfEqualsTheWholeLayouts() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        const QString wholePdf = demo().path() + "/whole.pdf";
        const QString streamedPdf = demo().path() + "/streamed.pdf";
        printing::writePdf(*printing::buildReport(requestFor(report, formula)), wholePdf);
        ReportStream stream(requestFor(report, formula));
        printing::writePdf(stream, streamedPdf);
        const QStringList expected = test::pdfPages(wholePdf);
        QVERIFY(expected.size() > 1);
        QCOMPARE(test::pdfPages(streamedPdf), expected);
    }

    // A database lost in the middle of the records is told, and the PDF is
    // not written: a file of that name from before stays as it was.
    void databaseLostOnTheWayLeavesNoPdf_data() {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("no file before") << false;
        QTest::newRow("a file from before") << true;
    }
    void databaseLostOnTheWayLeavesNoPdf() {
        QFETCH(bool, earlier);
        const QString pdf = demo().path() + "/lost.pdf";
        QFile::remove(pdf);
        if (earlier) {
            QFile before(pdf);
            QVERIFY(before.open(QIODevice::WriteOnly));
            before.write("sebelumnya");
        }
        auto stream = failingTranscripts(100);
        try {
            printing::writePdf(*stream, pdf);
            QFAIL("the lost database was not told");
        } catch (const printing::ReportError& e) {
            QCOMPARE(e.message(), QString("Database tidak dapat dibaca."));
        }
        QCOMPARE(stream->document().rows.count(), 100);
        QCOMPARE(QFile::exists(pdf), earlier);
        if (earlier) {
            QFile after(pdf);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), QByteArray("sebelumnya"));
        }
    }

    // The preview opens on the first page while the rest is still laid out;
    // the page count and "Halaman X dari Y" settle when the layout ends.
    void previewShowsTheFirstPageFirst() {
        data::setApplicationFolder(demo().path());
        QWidget owner;
        printing::ReportControl cr(&owner);
        QVERIFY(cr.openInPreview("\\Nilai Transkrip.rpt",
                                 QString("{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'")));
        printing::PreviewWindow* preview = cr.preview();
        QVERIFY(preview);
        QVERIFY(!preview->layoutDone());
        QCOMPARE(preview->pageCount(), 1);
        QVERIFY(preview->isVisible());
        QVERIFY2(preview->statusText().startsWith("Halaman 1 dari 1 ") &&
                     preview->statusText().endsWith("menyusun halaman..."),
                 qPrintable(preview->statusText()));
        auto* pageBox = preview->findChild<QSpinBox*>();
        QVERIFY(pageBox);
        QTRY_VERIFY(preview->layoutDone());
        QCOMPARE(preview->pageCount(), 24);
        QCOMPARE(pageBox->maximum(), 24);
        QCOMPARE(preview->statusText(), QString("Halaman 1 dari 24    192 data    %1%")
                                            .arg(int(std::lround(preview->zoom() * 100))));
        QVERIFY(preview->nextAction()->isEnabled());
        preview->lastAction()->trigger();
        QCOMPARE(preview->currentPage(), 23);
        QVERIFY(MessageBox::messages().isEmpty());
        preview->close();
    }

    // The preview's PDF and printout, asked for before its layout is done,
    // hold the pages of the whole layout, and the preview did not have to
    // lay out and keep every page for them: it goes on with its own layout.
    void previewPrintsBeforeItsLayoutIsDone_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("from"); // a printout's range; 0: every page
        QTest::addColumn<int>("to");
        // (Transcripts and semester cards carry verification codes: their
        // copies are tested with the codes.)
        const QString lists = "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'";
        QTest::newRow("class lists, pdf") << "absen kelas.rpt" << lists << "pdf" << 0 << 0;
        QTest::newRow("class lists, printed") << "absen kelas.rpt" << lists << "print" << 0 << 0;
        QTest::newRow("class lists, pages 2 to 3 printed")
            << "absen kelas.rpt" << lists << "print" << 2 << 3;
        QTest::newRow("exam cards, pdf") << "KPU.rpt"
                                         << ""
                                         << "pdf" << 0 << 0;
        QTest::newRow("exam cards, printed") << "KPU.rpt"
                                             << ""
                                             << "print" << 0 << 0;
    }
    void previewPrintsBeforeItsLayoutIsDone() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(QString, how);
        QFETCH(int, from);
        QFETCH(int, to);
        const QString expectedPdf = demo().path() + "/expected.pdf";
        const QString pdf = demo().path() + "/preview.pdf";
        const auto toFile = [&](QPrinter& printer, const QString& path) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
        };
        // Dated today, as the preview is.
        printing::ReportRequest request = requestFor(report, formula);
        request.date = QDate();
        const auto whole = printing::buildReport(request);
        if (how == "pdf") {
            printing::writePdf(*whole, expectedPdf);
        } else {
            QPrinter printer(QPrinter::HighResolution);
            toFile(printer, expectedPdf);
            printing::printDocument(*whole, printer);
        }
        data::setApplicationFolder(demo().path());
        QWidget owner;
        printing::ReportControl cr(&owner);
        QVERIFY(cr.openInPreview("\\" + report, formula));
        printing::PreviewWindow* preview = cr.preview();
        QVERIFY(preview);
        QVERIFY(!preview->layoutDone());
        if (how == "pdf") {
            QVERIFY(preview->savePdf(pdf));
        } else {
            QPrinter printer(QPrinter::HighResolution);
            toFile(printer, pdf);
            QVERIFY(preview->printTo(printer));
        }
        QVERIFY(!preview->layoutDone());
        const QStringList expected = test::pdfPages(expectedPdf);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(test::pdfPages(pdf), expected);
        QTRY_VERIFY(preview->layoutDone());
        QCOMPARE(preview->pageCount(), int(whole->pages.size()));
        QVERIFY(MessageBox::messages().isEmpty());
        preview->close();
    }

    // The operator can page on while the rest is laid out, or save it as
    // PDF at once; a database lost then is told in the preview, which
    // closes, and no PDF is written.
    void previewTellsADatabaseLostOnTheWay_data() {
        QTest::addColumn<bool>("savedAtOnce");
        QTest::newRow("paging") << false;
        QTest::newRow("saved as PDF at once") << true;
    }
    void previewTellsADatabaseLostOnTheWay() {
        QFETCH(bool, savedAtOnce);
        printing::PreviewWindow* preview = nullptr;
        {
            auto stream = failingTranscripts(100);
            while (stream->document().pages.empty() && stream->step()) {
            }
            preview = new printing::PreviewWindow(std::move(stream));
        }
        preview->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<printing::PreviewWindow> watched(preview);
        preview->show();
        QVERIFY(!preview->layoutDone());
        const QString pdf = demo().path() + "/lost-preview.pdf";
        QFile::remove(pdf);
        if (savedAtOnce)
            QVERIFY(!preview->savePdf(pdf));
        QTRY_VERIFY(!watched);
        QCOMPARE(MessageBox::messages().size(), 1);
        QCOMPARE(MessageBox::messages()[0].text, QString("Database tidak dapat dibaca."));
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(TestStream)
#include "test_stream.moc"
