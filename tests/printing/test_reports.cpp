/*
 * Builds reports from a small test college and compares the records in the finished pages with
 * lists written out here. initTestCase fills one folder with the database and the shipped report
 * files, and the tests that follow print from it. A test builds a document from a report and a
 * formula, takes the values of its detail records page by page with test::detailValues, and
 * compares them in order, so a wrong selection and a wrong sort both fail. The upgrade test
 * rebuilds its database and therefore works in a folder of its own.
 */
#include "Fixture.h"
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Schema.h"
#include "data/SchemaSteps.h"
#include "printing/Engine.h"
#include "printing/ReportError.h"

#include <QtTest>

using namespace tovarin;
using test::TestFolder;

// Each shipped report file, run with the formula its print command sends,
// selects the right records in the right order.
class TestReports : public QObject {
    Q_OBJECT

    TestFolder* m_folder = nullptr;

private slots:
    // Qt Test calls this once before the first test and cleanupTestCase once after the last. The
    // folder is shared by the tests between them, so a test that changed its records would upset
    // the lists of the others.
    void initTestCase() {
        m_folder = new TestFolder;
        test::fillCollege(*m_folder);
        test::copyShippedReports(*m_folder);
    }
    void cleanupTestCase() { delete m_folder; }

    void selectsTheRecords_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("records");
        // A number in brackets picks one character, counted from 1: course 2101 begins with 2 and
        // passes the first condition on the course, so it is the one on smt that leaves 2201
        // alone. The names are in lower case here and still find their tables.
        const QString semesterKA2 = "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI' and "
                                    "{matakuliah.kodemk}[1]='2' and {matakuliah.smt}[1]='2'";
        const QString semesterMI1 = "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA' and "
                                    "{matakuliah.kodemk}[1]='1' and {matakuliah.smt}[1]='1'";
        QTest::newRow("wajib remedial")
            << "wajib remedial.rpt"
            << "{Nilai.Ket}='Kurang' OR {Nilai.Ket}='Gagal'"
            << "Nilai.NIM/Nilai.KodeMK"
            << QStringList{"2502001/2201", "2501001/1102", "2501002/1101"};
        QTest::newRow("Nilai Semester")
            << "Nilai Semester.rpt" << semesterKA2 << "Mahasiswa.NIM/Nilai.KodeMK"
            << QStringList{"2502001/2201"};
        // The course orders before the student: both students of 1101 come first, then both of
        // 1102.
        QTest::newRow("Nilai Kelas")
            << "Nilai Kelas.rpt"
            << "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='MI1A'"
            << "Nilai.NIM/MataKuliah.KodeMK"
            << QStringList{"2501001/1101", "2501002/1101", "2501001/1102", "2501002/1102"};
        QTest::newRow("Nilai Transkrip")
            << "Nilai Transkrip.rpt"
            << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'"
            << "Mahasiswa.NIM/Nilai.KodeMK"
            << QStringList{"2502001/2101", "2502001/2201", "2502002/2101"};
        QTest::newRow("KTM") << "KTM.rpt"
                             << "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'"
                             << "Mahasiswa.NIM" << QStringList{"2501001", "2501002", "2501003"};
        QTest::newRow("KPU") << "KPU.rpt"
                             << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI' and "
                                "{matakuliah.kodemk}[1]='2' and {matakuliah.smt}[1]='1'"
                             << "Mahasiswa.NIM/MataKuliah.KodeMK"
                             << QStringList{"2502001/2101", "2502002/2101"};
        QTest::newRow("absen kelas") << "absen kelas.rpt"
                                     << "{Mahasiswa.Kelas}='MI1A'"
                                     << "Mahasiswa.NIM" << QStringList{"2501001", "2501002"};
        QTest::newRow("absen ujian") << "absen ujian.rpt"
                                     << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'"
                                     << "Mahasiswa.NIM" << QStringList{"2502001", "2502002"};
        // An empty formula selects all five students. Those with the higher numbers 2502001 and
        // 2502002 come first, so the order is not that of the NIM alone.
        QTest::newRow("form daftar nilai")
            << "form daftar nilai.rpt"
            << ""
            << "Mahasiswa.NIM"
            << QStringList{"2502001", "2502002", "2501001", "2501002", "2501003"};
        QTest::newRow("KPU Her: a registration made twice is one line")
            << "KPU Her.rpt" << semesterMI1 << "Mahasiswa.NIM/MataKuliah.KodeMK"
            << QStringList{"2501001/1102", "2501002/1101"};
        // The same two registrations as in KPU Her, but ordered by course: 1101 comes before 1102,
        // which turns the students round.
        QTest::newRow("peserta her")
            << "peserta her.rpt" << semesterMI1 << "Mahasiswa.NIM/MataKuliah.KodeMK"
            << QStringList{"2501002/1101", "2501001/1102"};
        QTest::newRow("riwayat nilai: newest first")
            << "riwayat nilai.rpt"
            << "{riwayatnilai.nim}='2501001'"
            << "RiwayatNilai.Aksi/RiwayatNilai.KodeMK"
            << QStringList{"TAMBAH/1201", "TAMBAH/1102", "TAMBAH/1101"};
        // The fields are joined by slashes, so a registration without a mark leaves the middle
        // empty: 2501002//D has no mark, while 2501001/70/E has 70.
        QTest::newRow("nilai her: every registration, with or without a mark")
            << "nilai her.rpt" << semesterMI1 << "Mahasiswa.NIM/NilaiHer.Nilai/Nilai.Grade"
            << QStringList{"2501002//D", "2501001/70/E"};
        QTest::newRow("nilai her, another department: a registration without a mark")
            << "nilai her.rpt" << semesterKA2 << "Mahasiswa.NIM/NilaiHer.Nilai/Nilai.Grade"
            << QStringList{"2502001//D"};
    }
    void selectsTheRecords() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(QString, fields);
        QFETCH(QStringList, records);
        // Runs the row's report and gathers the records of all pages into one list, so the result
        // does not depend on where a page ends.
        const auto doc = test::build(*m_folder, report, formula);
        QStringList got;
        for (int p = 0; p < int(doc->pages.size()); ++p)
            got << test::detailValues(*doc, p, fields);
        QCOMPARE(got, records);
    }

    // A condition the program requires narrows every report, one that takes
    // no selection too, and a formula cannot widen it.
    void aRequiredConditionNarrowsEveryReport_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("required");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("a form of no selection")
            << "form daftar nilai.rpt"
            << ""
            << "{Mahasiswa.Kelas}='MI1A'" << QStringList{"2501001", "2501002"};
        // The two conditions exclude each other, so applying both would print nobody. That 2501003
        // appears shows that this form leaves the formula aside and obeys the required condition.
        QTest::newRow("a form of no selection, a formula left from before")
            << "form daftar nilai.rpt"
            << "{Mahasiswa.Kelas}='KA1A'"
            << "{Mahasiswa.Kelas}='MI1B'" << QStringList{"2501003"};
        // The student appears twice because the transcript has a record for each of the two
        // grades.
        QTest::newRow("a transcript of a department")
            << "Nilai Transkrip.rpt"
            << "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'"
            << "{Mahasiswa.NIM}='2501002'" << QStringList{"2501002", "2501002"};
        // Since and binds tighter than or, simply appending the required condition would let
        // 2502001 through. The formula has to be taken as a whole before it is narrowed.
        QTest::newRow("a formula with or")
            << "Nilai Transkrip.rpt"
            << "{Mahasiswa.NIM}='2502001' or {Mahasiswa.NIM}='2501002'"
            << "{Mahasiswa.NIM}='2501002'" << QStringList{"2501002", "2501002"};
    }
    void aRequiredConditionNarrowsEveryReport() {
        QFETCH(QString, report);
        QFETCH(QString, formula);
        QFETCH(QString, required);
        QFETCH(QStringList, records);
        // The request is filled in by hand because the required condition has to go in beside the
        // formula.
        printing::ReportRequest request;
        request.reportFile = m_folder->path() + "\\" + report;
        request.formula = formula;
        request.required = required;
        const auto doc = printing::buildReport(request);
        QStringList got;
        for (int p = 0; p < int(doc->pages.size()); ++p)
            got << test::detailValues(*doc, p, "Mahasiswa.NIM");
        QCOMPARE(got, records);
    }

    // A report of a table the program hands in memory: its records in the
    // order of its groups and sort; a column it reads that is not handed,
    // or the database asked for it instead, is refused.
    void aReportOfATableInMemory() {
        test::writeFile(*m_folder, "memori.rpt",
                        "data Surat memory NIM Nama Kelas\ngroup Surat.Kelas\n"
                        "sort Surat.NIM desc\nband detail 5\ntext 0 0 50 5 \"{Surat.Nama}\"\n"
                        "end\n");
        // The file only declares the table and its columns; the records come from the MemoryTable,
        // matched by the name Surat.
        printing::ReportRequest request;
        request.reportFile = m_folder->path() + "\\memori.rpt";
        printing::MemoryTable table{"Surat",
                                    {"NIM", "Nama", "Kelas"},
                                    {{"2501001", "ANDI", "mi1b"},
                                     {"2501002", "BUDI", "MI1A"},
                                     {"2501003", "CITRA", "MI1B"}}};
        auto stream = printing::memoryReport(request, table);
        // The document is read after the run, which produces its pages.
        stream->run();
        // The class orders before the number: BUDI of MI1A is first, though his is the middle NIM.
        // The descending sort then puts CITRA, 2501003, ahead of ANDI, 2501001. Values appear as
        // they were handed over, mi1b in lower case too.
        QCOMPARE(test::detailValues(stream->document(), 0, "Surat.Nama/Surat.Kelas"),
                 QStringList({"BUDI/MI1A", "CITRA/MI1B", "ANDI/mi1b"}));
        // The file still asks for Kelas, which the table no longer has. The refusal comes from
        // memoryReport itself, before anything is run.
        table.columns = QStringList{"NIM", "Nama", "Ruang"};
        QVERIFY_THROWS_EXCEPTION(printing::ReportError, printing::memoryReport(request, table));
        table.name = "Lain";
        QVERIFY_THROWS_EXCEPTION(printing::ReportError, printing::memoryReport(request, table));
        QVERIFY_THROWS_EXCEPTION(printing::ReportError, printing::buildReport(request));
    }

    // The grade reports read the grades' states, which a server database
    // of an earlier version lacks until it is brought up to date: they say
    // so and what mends it, and print once it is done.
    void gradeReportsOnAServerNotYetUpgraded_data() {
        QTest::addColumn<QString>("report");
        QTest::newRow("semester report") << "Nilai Semester.rpt";
        QTest::newRow("class report") << "Nilai Kelas.rpt";
        QTest::newRow("transcript") << "Nilai Transkrip.rpt";
    }
    void gradeReportsOnAServerNotYetUpgraded() {
        if (!TestFolder::onServer())
            QSKIP("server only: the file brings itself up to date when it is opened");
        QFETCH(QString, report);
        TestFolder f;
        data::Connection owner;
        owner.OpenAsOwner(data::connectionStringFor(f.ownerPath()));
        // Empties the database by dropping the whole schema. A newly created schema gives other
        // roles no access, so the usage right is granted again; notices are silenced meanwhile, as
        // the cascade would list what it drops.
        owner.handle()->runScript("set client_min_messages = warning; drop schema public cascade; "
                                  "create schema public; grant usage on schema public to public; "
                                  "reset client_min_messages");
        // Finds the step that brings in StatusNilai and stops one short of it: if that were step
        // 5, before would be 4. With several such steps the last one decides.
        int before = 0;
        for (const data::SchemaStep& step : data::schemaSteps())
            if (step.what.contains("StatusNilai"))
                before = step.number - 1;
        // Zero means that no step mentions StatusNilai, or that the very first one does; either
        // way there is no earlier state to test.
        QVERIFY(before > 0);
        data::runSchemaSteps(data::sessionChange(*owner.handle()), data::SchemaStart::Empty,
                             before);
        // The college is filled in after the steps, as its records need the tables, and before the
        // upgrade, so the upgrade runs on a database with data in it.
        test::fillCollege(f);
        test::copyShippedReports(f);
        try {
            test::build(f, report, "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'");
            QFAIL("printed without the grades' states");
        } catch (const printing::ReportFileError& e) {
            // The report file is in order here, so an error that blames it fails the test; the
            // fault has to be reported as the database's.
            QFAIL(qPrintable("blamed on the report file: " + e.message()));
        } catch (const printing::ReportError& e) {
            QCOMPARE(e.kind(), printing::ReportError::Kind::Database);
            QVERIFY2(e.message().contains("StatusNilai") &&
                         e.message().contains("tovarin-admin upgrade"),
                     qPrintable(e.message()));
        }
        // Runs over the owner's connection, since it changes tables. The same report with the same
        // formula must then give at least one page.
        data::upgradeSchema(owner);
        QVERIFY(
            !test::build(f, report, "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'")->pages.empty());
    }
};

QTEST_MAIN(TestReports)
#include "test_reports.moc"
