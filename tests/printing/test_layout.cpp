/*
 * Lays out small reports over a sample college and checks which bands, records and words end up on
 * each page. Each test fills a TestFolder of its own, writes a report file into it and only then
 * calls test::build, which reads that file and, where a test gives one, a selection formula. The
 * document that comes back holds pages of items. An item names its band by index into the report,
 * and printing::evaluate turns the text of that band into the words for this item on this page. No
 * state passes from one test to the next.
 */
#include "Fixture.h"
#include "printing/Render.h"
#include "printing/ReportError.h"

#include <QtTest>

using namespace tovarin;
using test::TestFolder;

using Pages = QList<QStringList>;
// The outer list is the pages in order, each inner list the records of one page. QTest carries
// column values as metatypes, which is what the declaration is for.
Q_DECLARE_METATYPE(Pages)

namespace {
// The common start of the grade reports: one record for each grade, with its student and course
// joined to it. It ends in a line break, so a test can append its own lines directly.
const char* gradesHead = R"(
data Nilai
join Mahasiswa on Nilai.NIM = Mahasiswa.NIM
join MataKuliah on Nilai.KodeMK = MataKuliah.KodeMK
sort Nilai.NIM, Nilai.KodeMK
)";
} // namespace

// Which records land on which page, for groups, page overflow and cards; and
// the aggregates of group footers.
class TestLayout : public QObject {
    Q_OBJECT

private slots:
    // "page 100 50" with "margins 5" leaves 50 - 5 - 5 = 40 mm of height for the bands, and the
    // rows count on this sum. For "a footer keeps its last record": page 1 takes the header and
    // three records, 10 + 30 = 40. The two records left would need 10 + 20 + 15 = 45 with header
    // and footer, so the last one moves on with the footer to page 3, 10 + 10 + 15 = 35. An empty
    // formula selects all records.
    void recordsLandOnPages_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<Pages>("pages");
        const QString grades = QString::fromUtf8(gradesHead);
        // The group field orders the records before the sort line does: class KA1A comes first
        // although its student numbers are the highest. Within a class the order is by NIM, then
        // KodeMK.
        QTest::newRow("a new page for each group")
            << grades + "group Mahasiswa.Kelas newpage\nband detail 6\nend\n"
            << ""
            << Pages{
                   {"2502001/2101", "2502001/2201", "2502002/2101"},
                   {"2501001/1101", "2501001/1102", "2501001/1201", "2501002/1101", "2501002/1102"},
                   {"2501003/1101"}};
        // Body 40 mm: page header 8, repeated group header 10, two records of 10.
        QTest::newRow("a long group goes on with its header repeated")
            << grades + "page 100 50\nmargins 5\ngroup Mahasiswa.Kelas newpage\n"
                        "band pageheader 8\nend\nband groupheader Mahasiswa.Kelas 10 repeat\nend\n"
                        "band detail 10\nend\n"
            << "" << Pages{{"2502001/2101", "2502001/2201"},
                           {"2502002/2101"},
                           {"2501001/1101", "2501001/1102"},
                           {"2501001/1201", "2501002/1101"},
                           {"2501002/1102"},
                           {"2501003/1101"}};
        // Body 40 mm: group header 10 and footer 10, records of 10; a header
        // never stays alone at the foot of a page.
        QTest::newRow("groups flow on and keep their header with a record")
            << grades + "page 100 50\nmargins 5\ngroup Mahasiswa.Kelas\n"
                        "band groupheader Mahasiswa.Kelas 10\nend\n"
                        "band groupfooter Mahasiswa.Kelas 10\nend\nband detail 10\nend\n"
            << "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'"
            << Pages{{"2501001/1101", "2501001/1102", "2501001/1201"},
                     {"2501002/1101", "2501002/1102"},
                     {"2501003/1101"}};
        // Body 40 mm: repeated header 10, records 10, footer 15. Without its
        // keep the footer would stand alone under a repeated header on page 3.
        QTest::newRow("a footer keeps its last record")
            << grades + "page 100 50\nmargins 5\ngroup Mahasiswa.Kelas newpage\n"
                        "band groupheader Mahasiswa.Kelas 10 repeat\nend\n"
                        "band groupfooter Mahasiswa.Kelas 15 keep 1\nend\nband detail 10\nend\n"
            << "{Mahasiswa.Kelas}='MI1A'"
            << Pages{{"2501001/1101", "2501001/1102", "2501001/1201"},
                     {"2501002/1101"},
                     {"2501002/1102"}};
        // Page 1 holds three records and the header; the last two go on with
        // the footer rather than leave it alone.
        QTest::newRow("a footer keeps its last two records")
            << grades + "page 100 50\nmargins 5\ngroup Mahasiswa.Kelas newpage\n"
                        "band groupheader Mahasiswa.Kelas 10 repeat\nend\n"
                        "band groupfooter Mahasiswa.Kelas 15 keep 2\nend\nband detail 5\nend\n"
            << "{Mahasiswa.Kelas}='MI1A'"
            << Pages{{"2501001/1101", "2501001/1102", "2501001/1201"},
                     {"2501002/1101", "2501002/1102"}};
        // A group shorter than its keep moves whole, its header included: the
        // second header and record would fit under the first group, the
        // footer not.
        QTest::newRow("a short group moves with its header")
            << grades + "page 100 50\nmargins 5\ngroup Mahasiswa.Kelas\n"
                        "band groupheader Mahasiswa.Kelas 10\nend\n"
                        "band groupfooter Mahasiswa.Kelas 8 keep 3\nend\nband detail 5\nend\n"
            << "{Nilai.KodeMK}='2201' or {Mahasiswa.Kelas}='MI1B'"
            << Pages{{"2502001/2201"}, {"2501003/1101"}};
        // The grid of 2 by 2 holds four cards, so the fifth student opens a second page.
        QTest::newRow("cards, four to a page")
            << "data Mahasiswa\nsort Mahasiswa.NIM\ncards 2 2 80 50 gap 5 5\n"
               "band detail 50\n text 0 0 80 5 \"{Mahasiswa.NIM}\"\nend\n"
            << "" << Pages{{"2501001", "2501002", "2501003", "2502001"}, {"2502002"}};
        QTest::newRow("cards of a department")
            << "data Mahasiswa\nsort Mahasiswa.NIM\ncards 2 2 80 50\n"
               "band detail 50\n text 0 0 80 5 \"{Mahasiswa.NIM}\"\nend\n"
            << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'" << Pages{{"2502001", "2502002"}};
        // With "per Nilai.NIM" a card holds a student, not a record. The longest one needs 10 + 3
        // * 5 = 25 mm of the 40, so nobody needs a second card, and five students on two cards a
        // page make three pages.
        QTest::newRow("a card per student, two to a page")
            << grades + "group Nilai.NIM\ncards 2 1 90 40 per Nilai.NIM\n"
                        "band groupheader Nilai.NIM 10\nend\nband detail 5\nend\n"
            << ""
            << Pages{
                   {"2501001/1101", "2501001/1102", "2501001/1201", "2501002/1101", "2501002/1102"},
                   {"2501003/1101", "2502001/2101", "2502001/2201"},
                   {"2502002/2101"}};
        // A card of 20 mm holds the header and two records, 10 + 2 * 5. The third record of
        // 2501001 therefore takes the second card of page 1, and 2501002 has to start on page 2.
        QTest::newRow("a full card goes on in the next card")
            << grades + "group Nilai.NIM\ncards 2 1 90 20 per Nilai.NIM\n"
                        "band groupheader Nilai.NIM 10\nend\nband detail 5\nend\n"
            << "{Mahasiswa.Kelas}='MI1A'"
            << Pages{{"2501001/1101", "2501001/1102", "2501001/1201"},
                     {"2501002/1101", "2501002/1102"}};
        // The expected value is a list with one empty page in it, which differs from a list
        // without pages.
        QTest::newRow("nothing selected: one page without records")
            << grades + "band pageheader 10\nend\nband detail 5\nend\n"
            << "{Mahasiswa.Kelas}='XX1A'" << Pages{{}};
    }
    void recordsLandOnPages() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(Pages, pages);
        TestFolder f;
        test::fillCollege(f);
        test::writeFile(f, "laporan.rpt", report);
        const auto doc = test::build(f, "laporan.rpt", formula);
        // A report that starts from Mahasiswa has one record per student, so the number alone
        // names it. A grade record needs the course as well, since a student has several.
        const QString fields = doc->report.from.compare("Mahasiswa", Qt::CaseInsensitive) == 0
                                   ? "Mahasiswa.NIM"
                                   : "Nilai.NIM/Nilai.KodeMK";
        Pages got;
        for (int p = 0; p < int(doc->pages.size()); ++p)
            got << test::detailValues(*doc, p, fields);
        // Comparing the whole list also catches a page too many or too few.
        QCOMPARE(got, pages);
    }

    // MI1A has five records, and a page takes the header and three of them, 10 + 30 = 40. Its
    // header must therefore appear on two pages, the second time only because of "repeat".
    void repeatedHeaderOpensEachContinuedPage() {
        TestFolder f;
        test::fillCollege(f);
        test::writeFile(
            f, "laporan.rpt",
            QString::fromUtf8(gradesHead) +
                "page 100 50\nmargins 5\ngroup Mahasiswa.Kelas newpage\n"
                "band groupheader Mahasiswa.Kelas 10 repeat\n"
                " text 0 0 90 5 \"Kelas {Mahasiswa.Kelas}\"\nend\nband detail 10\nend\n");
        const auto doc = test::build(f, "laporan.rpt");
        QStringList firstBand;
        for (int p = 0; p < int(doc->pages.size()); ++p) {
            // The report has no page header, so the first item of a page is the group header. The
            // detail band has no text that could be evaluated in its place.
            const auto& at = doc->pages[size_t(p)].items.front();
            firstBand << printing::evaluate(doc->report.bands[size_t(at.band)].elements[0].text,
                                            *doc, at, p);
        }
        QCOMPARE(firstBand, (QStringList{"Kelas KA1A", "Kelas MI1A", "Kelas MI1A", "Kelas MI1B"}));
    }

    // A document per class numbers its pages within the class; {page} and
    // {pages} still count the whole run.
    void pagesNumberedWithinTheGroup() {
        TestFolder f;
        test::fillCollege(f);
        // The page footer takes 5 of the 40 mm. The 35 left hold three records, so the five of
        // MI1A run over two pages and the other classes need one each.
        test::writeFile(f, "laporan.rpt",
                        QString::fromUtf8(gradesHead) +
                            "page 100 50\nmargins 5\ngroup Mahasiswa.Kelas newpage\n"
                            "band detail 10\nend\nband pagefooter 5\n text 0 0 90 5 "
                            "\"{Mahasiswa.Kelas} {page(Mahasiswa.Kelas)}/"
                            "{pages(Mahasiswa.Kelas)} {page}/{pages}\"\nend\n");
        const auto doc = test::build(f, "laporan.rpt");
        QStringList footers;
        for (int p = 0; p < int(doc->pages.size()); ++p) {
            // The page footer is the last item of its page, however many records stand above it.
            // The page index passed to evaluate counts from 0, while {page} prints from 1.
            const auto& at = doc->pages[size_t(p)].items.back();
            footers << printing::evaluate(doc->report.bands[size_t(at.band)].elements[0].text, *doc,
                                          at, p);
        }
        // Three records of 10 mm to a page.
        QCOMPARE(footers,
                 (QStringList{"KA1A 1/1 1/4", "MI1A 1/2 2/4", "MI1A 2/2 3/4", "MI1B 1/1 4/4"}));
    }

    // Without records the "nodata" band stands below the page header and
    // its fields show what the formula asked for: the choice made.
    void emptySelectionShowsTheChoice() {
        TestFolder f;
        test::fillCollege(f);
        test::writeFile(f, "laporan.rpt",
                        QString::fromUtf8(gradesHead) +
                            "band pageheader 10\nend\nband detail 5\nend\nband nodata 10\n"
                            " text 0 0 90 5 \"Kelas {Mahasiswa.Kelas} semester {MataKuliah.SMT} "
                            "nilai {Nilai.Grade|-}\"\nend\n");
        // An equality gives its field a value to show, also when it tests only the first
        // character, as for SMT. The negated test on Grade names no choice, so that field falls
        // back to the "-" after its bar.
        const auto doc = test::build(f, "laporan.rpt",
                                     "{Mahasiswa.Kelas}='XX1A' and {MataKuliah.SMT}[1]='3' and "
                                     "not {Nilai.Grade}='A'");
        QCOMPARE(doc->pages.size(), size_t(1));
        const auto& page = doc->pages.front();
        // The two items are the page header and the "nodata" band; the detail band leaves none.
        QCOMPARE(page.items.size(), size_t(2));
        const auto& at = page.items.back();
        QCOMPARE(doc->report.bands[size_t(at.band)].kind, printing::Band::Kind::NoData);
        QCOMPARE(at.y, 15.0 + 10.0);
        QCOMPARE(
            printing::evaluate(doc->report.bands[size_t(at.band)].elements[0].text, *doc, at, 0),
            QString("Kelas XX1A semester 3 nilai -"));
        // The band is 10 mm high and starts at 25, so the note position must lie below 35 to stay
        // clear of its text.
        QVERIFY(page.emptyNoteY > at.y + 10);
    }

    // Each student has a page of their own, so each group footer is followed by the page footer of
    // the same page. The footers must add up the records of their own group only, and numbers come
    // out with a decimal comma.
    void footerAggregates() {
        TestFolder f;
        test::fillCollege(f);
        // A course without a grade yet counts for credits, not for the average.
        f.exec("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Total, Grade, Ket) values "
               "('MI1A', '2101', '2501001', 'ANDI', 0, '-', '-')");
        test::writeFile(f, "transkrip.rpt",
                        QString::fromUtf8(gradesHead) +
                            "group Nilai.NIM newpage\nband detail 5\nend\n"
                            "band groupfooter Nilai.NIM 10\n"
                            " text 0 0 180 5 \"IPK {gpa(Nilai.Grade, MataKuliah.SKS)} SKS "
                            "{sum(MataKuliah.SKS)} mutu {totalpoints(Nilai.Grade, MataKuliah.SKS)} "
                            "MK {count()} rata {avg(Nilai.Total):1}\"\nend\n"
                            "band pagefooter 5\n text 0 0 180 5 \"{page}/{pages}\"\nend\n");
        // The extra course separates the two sums of credits: SKS counts all 11 of ANDI, while IPK
        // divides 18 points by the 8 graded ones and gives 2,25. Dividing by 11 would give 1,64.
        const auto doc = test::build(f, "transkrip.rpt", "{Mahasiswa.Kelas}='MI1A'");
        QStringList footers;
        for (int p = 0; p < int(doc->pages.size()); ++p)
            for (const auto& at : doc->pages[size_t(p)].items) {
                // Detail items are in the list too, but their band has no elements, so they must
                // be passed over before elements[0] is read.
                const auto& band = doc->report.bands[size_t(at.band)];
                if (band.elements.empty())
                    continue;
                footers << printing::evaluate(band.elements[0].text, *doc, at, p);
            }
        // ANDI: A (3 SKS), E (2), C (3) and one without a grade (3): (12 + 0 + 6) / 8.
        // BUDI: D (3), B (2): (3 + 6) / 5.
        QCOMPARE(footers, (QStringList{"IPK 2,25 SKS 11 mutu 18 MK 4 rata 45,0", "1/2",
                                       "IPK 1,80 SKS 5 mutu 9 MK 2 rata 62,5", "2/2"}));
    }

    // {if()} writes its text beside the records it holds for, fields
    // included; {any()} in a footer writes it where one of the group's
    // records holds (a footnote only under the marks it explains).
    void conditionsMarkRecordsAndTheirGroup() {
        TestFolder f;
        test::fillCollege(f);
        // The detail condition spells 'gagal' in small letters and still marks the record whose
        // Ket prints as GAGAL: comparisons ignore letter case. The text written by {if()} may
        // itself contain a field.
        test::writeFile(f, "catatan.rpt",
                        QString::fromUtf8(gradesHead) +
                            "group Nilai.NIM\nband detail 5\n text 0 0 90 5 "
                            "\"{Nilai.KodeMK} {Nilai.Grade}{if({Nilai.Ket}='gagal' or "
                            "{Nilai.Ket}='kurang', ' *) {Nilai.Ket}')}\"\nend\n"
                            "band groupfooter Nilai.NIM 5\n text 0 0 90 5 \"{Nilai.NIM}"
                            "{any({Nilai.Ket}='GAGAL' or {Nilai.Ket}='KURANG', ': *) "
                            "diulang')}\"\nend\n");
        const auto doc = test::build(f, "catatan.rpt", "{Mahasiswa.Kelas}='MI1A'");
        QStringList texts;
        for (int p = 0; p < int(doc->pages.size()); ++p)
            for (const auto& at : doc->pages[size_t(p)].items)
                texts << printing::evaluate(doc->report.bands[size_t(at.band)].elements[0].text,
                                            *doc, at, p);
        // A student's records come first, then the group footer, whose {any()} looks at the whole
        // group: BUDI's last record, 1102 B, carries no mark, yet the footer has its note because
        // of 1101 D.
        QCOMPARE(texts, (QStringList{"1101 A", "1102 E *) GAGAL", "1201 C", "2501001: *) diulang",
                                     "1101 D *) KURANG", "1102 B", "2501002: *) diulang"}));
        // The only record of MI1B meets neither condition. Item 0 is that record and item 1 the
        // group footer, which must print the bare number.
        const auto fine = test::build(f, "catatan.rpt", "{Mahasiswa.Kelas}='MI1B'");
        QCOMPARE(printing::evaluate(
                     fine->report.bands[size_t(fine->pages[0].items[1].band)].elements[0].text,
                     *fine, fine->pages[0].items[1], 0),
                 QString("2501003"));
    }

    // Report files as an office may edit them, kept with the fuzzers' seeds
    // where a fuzzer found them: each is refused with its name, its line and
    // what is wrong, or it is laid out; never read past its bands.
    void editedReportFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // empty: laid out
        QTest::newRow("attendance list without its detail band")
            << "absen tanpa detail.rpt"
            << "absen tanpa detail.rpt, baris 88: band detail belum ditentukan";
    }
    void editedReportFiles() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        // The seed is read from the source tree. If TOVARIN_SOURCE_DIR is not set the path starts
        // at /tests, the file does not open, and the check below prints the path it tried.
        QFile seed(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + "/tests/printing/fuzz/reports/" +
                   file);
        QVERIFY2(seed.open(QIODevice::ReadOnly), qPrintable(seed.fileName()));
        test::writeFile(f, file, QString::fromUtf8(seed.readAll()));
        // Both outcomes are checked: a row with a message must end in the catch, one without must
        // give at least one page. Only ReportError counts as a refusal; another exception is not
        // caught here.
        try {
            const auto doc = test::build(f, file, "{Mahasiswa.Kelas}='MI1A'");
            QVERIFY2(message.isEmpty(), "the report file was laid out");
            QVERIFY(!doc->pages.empty());
        } catch (const printing::ReportError& e) {
            // The test for an empty message is needed because any string contains the empty one.
            // Without it, a file that should be laid out would pass when it is refused.
            QVERIFY2(!message.isEmpty() && e.message().contains(message), qPrintable(e.message()));
        }
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the code moc generates for it has to be
// included here, below the class.
QTEST_MAIN(TestLayout)
#include "test_layout.moc"
