/*
 * Feeds short report and letterhead texts to their readers and checks which faults are refused, on
 * which line and in what words. readReport turns a text into a Report and finds the faults of the
 * text itself. checkReport then compares the Report's names with a SchemaInfo and puts them in the
 * database's spelling, so it needs a Report that has already been read. The cases stand as rows in
 * functions ending in _data, and Qt Test runs the function of the same name once for each row. The
 * test functions share no state, so one can be run alone.
 */
#include "data/Connection.h"
#include "data/Schema.h"
#include "printing/ReportError.h"
#include "printing/ReportFile.h"
#include "printing/SchemaInfo.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QtTest>

using namespace tovarin::printing;

// A report file with a fault names the file, the line and what is wrong; the
// shipped report files read and check against the database's tables.
class TestReportFile : public QObject {
    Q_OBJECT

    static SchemaInfo schema() {
        // Built from the program's schema statements, so the name checks that use it need no
        // database.
        return SchemaInfo::fromStatements(tovarin::data::schemaStatements());
    }

private slots:
    // Many rows lack a detail band as well and still expect their own fault, so the reader has to
    // report such a fault before it looks for the missing band. A new row should hold one fault
    // that comes first, or the wrong message is compared.
    void faultsNameTheLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const QString head = "data Nilai\njoin Mahasiswa on Nilai.NIM = Mahasiswa.NIM\n";
        QTest::newRow("unknown statement") << head + "colour red\n"
                                           << 3 << "perintah tidak dikenal: colour";
        // The text has neither data nor a detail band, and the missing data is what must be
        // reported.
        QTest::newRow("no data") << "title \"X\"\n" << 1 << "data laporan belum ditentukan";
        QTest::newRow("quote not closed") << head + "title \"Daftar\n"
                                          << 3 << "tanda petik \" tidak ditutup";
        QTest::newRow("band without end")
            << head + "band detail 5\n  text 0 0 10 5 \"{Nilai.NIM}\"\n"
            << 3 << "band tanpa end";
        QTest::newRow("end without band") << head + "end\n" << 3 << "end tanpa band";
        QTest::newRow("unknown band kind") << head + "band middle 5\nend\n"
                                           << 3 << "jenis band tidak dikenal";
        QTest::newRow("group band of an undeclared group")
            << head + "band groupheader Mahasiswa.Kelas 5\nend\n"
            << 3 << "grup tidak dikenal: Mahasiswa.Kelas";
        // The element starts at y 2 and is 5 high, so it ends at 7 in a band of 5.
        QTest::newRow("element below its band")
            << head + "band detail 5\n text 0 2 10 5 \"x\"\nend\n"
            << 4 << "melewati tinggi band";
        // For a bad number the message names the value by its place in the statement: the second
        // one of text is y.
        QTest::newRow("not a number") << head + "band detail 5\n text 0 a 10 5 \"x\"\nend\n"
                                      << 4 << "y: angka";
        QTest::newRow("negative number") << head + "band detail 5\n line 0 0 -3 0\nend\n"
                                         << 4 << "x2: angka";
        QTest::newRow("field without table")
            << head + "band detail 5\n text 0 0 10 5 \"{NIM}\"\nend\n"
            << 4 << "isian tidak dikenal: {NIM}";
        QTest::newRow("brace not closed")
            << head + "band detail 5\n text 0 0 10 5 \"{Nilai.NIM\"\nend\n"
            << 4 << "kurung kurawal {";
        QTest::newRow("unknown function")
            << head + "band detail 5\n text 0 0 10 5 \"{median(Nilai.Total)}\"\nend\n"
            << 4 << "fungsi tidak dikenal";
        QTest::newRow("condition without its text")
            << head + "band detail 5\n text 0 0 10 5 \"{if({Nilai.Grade}='A')}\"\nend\n"
            << 4 << "if() memerlukan rumus dan teks";
        QTest::newRow("condition's text without its quotes")
            << head + "band detail 5\n text 0 0 10 5 \"{any({Nilai.Grade}='A', *)}\"\nend\n"
            << 4 << "any() memerlukan rumus dan teks";
        // The formula {Nilai.Grade}= is 14 characters long: 13 for the field with its braces and
        // one for the sign. The missing operand is therefore reported at character 15, just past
        // the end.
        QTest::newRow("condition that does not parse")
            << head + "band detail 5\n text 0 0 10 5 \"{if({Nilai.Grade}=, '*')}\"\nend\n"
            << 4 << "rumus if() salah pada karakter 15";
        // The last brace is present, but the parenthesis of if( is still open before it. Such a
        // brace does not close the field, hence the message about the brace and not about if().
        QTest::newRow("condition not closed")
            << head + "band detail 5\n text 0 0 10 5 \"{if({Nilai.Grade}='A', '*'}\"\nend\n"
            << 4 << "kurung kurawal {";
        // Inside a quoted text a quote is written twice, so ''GAGAL'' and ''x'' stay within the
        // text of the outer if(), and the any() there is what gets refused.
        QTest::newRow("condition inside a condition's text")
            << head + "band detail 5\n text 0 0 10 5 \"{if({Nilai.Grade}='A', "
                      "'{any({Nilai.Ket}=''GAGAL'', ''x'')}')}\"\nend\n"
            << 4 << "tidak dapat berada di dalam teks";
        QTest::newRow("grade point average needs two fields")
            << head + "band detail 5\n text 0 0 10 5 \"{gpa(Nilai.Grade)}\"\nend\n"
            << 4 << "gpa() memerlukan 2";
        QTest::newRow("unknown letterhead entry")
            << head + "band detail 5\n text 0 0 10 5 \"{kop.rektor}\"\nend\n"
            << 4 << "isi kop tidak dikenal";
        QTest::newRow("table without columns") << head + "band detail 5\n table row\nend\n"
                                               << 4 << "table tanpa columns";
        QTest::newRow("extra word") << head + "page A4 portrait sideways\n"
                                    << 3 << "kata berlebih: sideways";
        QTest::newRow("unknown paper") << head + "page B5\n" << 3 << "lebar kertas";
        QTest::newRow("two detail bands") << head + "band detail 5\nend\nband detail 6\nend\n"
                                          << 5 << "band ganda";
        QTest::newRow("merge of a table that is not joined")
            << head + "merge Dosen\n"
            << 3 << "merge hanya untuk tabel join: Dosen";
        QTest::newRow("two repeated footers of one group")
            << head + "group Nilai.Kelas\nband groupfooter Nilai.Kelas 5 repeat\nend\n"
                      "band groupfooter Nilai.Kelas 5 repeat\nend\n"
            << 6 << "band ganda";
        QTest::newRow("repeated footer that keeps records")
            << head + "group Nilai.Kelas\nband groupfooter Nilai.Kelas 5 repeat keep 3\nend\n"
            << 4 << "keep tidak untuk groupfooter repeat";
        QTest::newRow("repeated footer on cards")
            << head + "group Nilai.Kelas\ncards 2 4 80 50 per Nilai.Kelas\n"
                      "band groupfooter Nilai.Kelas 5 repeat\nend\n"
            << 5 << "groupfooter repeat tidak untuk susunan kartu";
        // The band of 60 is higher than the card of 50, and the band's line is named, not that of
        // the cards.
        QTest::newRow("card band taller than the card")
            << head + "cards 2 4 80 50\nband detail 60\nend\n"
            << 4 << "lebih tinggi dari kartu";
        // Nilai.NIM is declared after Mahasiswa.Kelas and so lies inside it; cards can be laid out
        // only per the last group.
        QTest::newRow("card group not innermost")
            << head +
                   "group Mahasiswa.Kelas\ngroup Nilai.NIM\ncards 2 2 80 50 per Mahasiswa.Kelas\n"
            << 5 << "grup terakhir";
        // What cannot fit on the paper is refused, not printed as blank pages.
        QTest::newRow("margins wider than the paper") << head + "page A5\nmargins 10 80 10 80\n"
                                                      << 4 << "tidak menyisakan lebar";
        // The margins of 50 and 45 leave 5 of the paper's 100. That counts as no height too, so
        // the limit lies above zero.
        QTest::newRow("margins taller than the paper")
            << head + "page 100 100\nmargins 50 15 45 15\n"
            << 4 << "tidak menyisakan tinggi";
        // Margins of 10 leave 80 of the 100, and the page header takes 20 of them. The detail band
        // of 70 does not fit in the remaining 60, though it would without the header.
        QTest::newRow("band taller than the page")
            << head + "page 100 100\nmargins 10\nband pageheader 20\nend\nband detail 70\nend\n"
            << 7 << "tidak muat di halaman";
        QTest::newRow("record and repeated header taller than the page")
            << head + "page 100 100\nmargins 10\ngroup Nilai.NIM\n"
                      "band groupheader Nilai.NIM 40 repeat\nend\nband detail 50\nend\n"
            << 8 << "tidak muat di halaman";
        QTest::newRow("element wider than the page")
            << head + "band detail 5\n text 100 0 90 5 \"x\"\nend\n"
            << 4 << "melewati lebar halaman";
        // The widths add up to 190. The sum belongs to the whole block, so the line is that of
        // columns and not that of the last column.
        QTest::newRow("columns wider than the page")
            << head + "columns\n column 100 \"A\" \"\"\n column 90 \"B\" \"\"\nend\n"
            << 3 << "melewati lebar halaman";
        // Three cards of 70 side by side need 210.
        QTest::newRow("cards wider than the page")
            << head + "cards 3 2 70 50\nband detail 50\nend\n"
            << 3 << "melewati lebar halaman";
        QTest::newRow("card taller than the page")
            << head + "cards 2 1 80 280\nband detail 50\nend\n"
            << 3 << "tidak muat di halaman";
        QTest::newRow("keep on a detail band") << head + "band detail 5 keep 2\nend\n"
                                               << 3 << "keep hanya untuk groupfooter";
        QTest::newRow("page within a field that is no group")
            << head + "band pagefooter 5\n text 0 0 50 5 \"{page(Nilai.NIM)}\"\nend\n"
            << 4 << "halaman per grup hanya untuk field grup";
        // A printed copy's code belongs to the footer that ends its group.
        const QString byStudent = head + "group Mahasiswa.NIM newpage\n"
                                         "columns\n column 20 \"Kode\" \"{Nilai.KodeMK}\"\nend\n";
        QTest::newRow("code in the page footer")
            << byStudent +
                   "band pagefooter 5\n text 0 0 50 5 \"{verifycode(Mahasiswa.NIM)}\"\nend\n"
            << 8 << "kode verifikasi hanya di groupfooter grupnya sendiri";
        QTest::newRow("code in the group header")
            << byStudent + "band groupheader Mahasiswa.NIM 20\n qr 0 0 20 20 "
                           "\"{verifyurl(Mahasiswa.NIM)}\"\nend\n"
            << 8 << "kode verifikasi hanya di groupfooter";
        QTest::newRow("code in the footer repeated on every page")
            << byStudent + "band groupfooter Mahasiswa.NIM 5 repeat\n"
                           " text 0 0 50 5 \"{verifycode(Mahasiswa.NIM)}\"\nend\n"
            << 8 << "kode verifikasi hanya di groupfooter";
        // The band is the right one here, but the code names Nilai.KodeMK while the footer ends
        // the group Mahasiswa.NIM.
        QTest::newRow("code of a field that is no group")
            << byStudent + "band groupfooter Mahasiswa.NIM 5\n"
                           " text 0 0 50 5 \"{verifycode(Nilai.KodeMK)}\"\nend\n"
            << 8 << "kode verifikasi hanya di groupfooter grupnya sendiri: Nilai.KodeMK";
        QTest::newRow("code in a column")
            << head + "group Mahasiswa.NIM\ncolumns\n column 20 \"Kode\" "
                      "\"{verifycode(Mahasiswa.NIM)}\"\nend\n"
            << 5 << "kode verifikasi hanya di groupfooter";
        // The height of 20 is enough; the width of 8 alone is below the least size of 10.
        QTest::newRow("qr code too small to be read")
            << head + "band detail 20\n qr 0 0 8 20 \"x\"\nend\n"
            << 4 << "kode QR paling kecil 10 x 10 mm";
        // Starting at y 5 with a height of 20, the code ends at 25 in a band of 20.
        QTest::newRow("qr code below its band")
            << head + "band detail 20\n qr 0 5 20 20 \"x\"\nend\n"
            << 4 << "melewati tinggi band";
        QTest::newRow("qr code without its text") << head + "band detail 20\n qr 0 0 20 20\nend\n"
                                                  << 4 << "teks";
        QTest::newRow("optional join without fields") << head + "join MataKuliah optional\n"
                                                      << 3 << "join optional memerlukan on";
        // Every record is printed by the detail band: a file without one is
        // refused, whatever else it has (a footer that keeps records with it).
        QTest::newRow("no detail band")
            << head + "group Nilai.NIM\nband groupheader Nilai.NIM 10\nend\n"
                      "band groupfooter Nilai.NIM 10 keep 3\nend\n\n# akhir\n"
            << 9 << "band detail belum ditentukan";
    }
    // Reads the row's text without a file on disk; contoh.rpt is just the name the error has to
    // repeat. The file, the line and the wording are checked apart, then the message that joins
    // file and line.
    void faultsNameTheLine() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, message);
        try {
            readReport(text, "contoh.rpt");
            // Reached only when nothing was thrown. QFAIL records the failure and leaves the
            // function, so the handler below does not run.
            QFAIL("the report file was accepted");
        } catch (const ReportFileError& e) {
            QCOMPARE(e.file(), QString("contoh.rpt"));
            // The rows hold a part of the wording, so it is looked for within the fault's text. It
            // is checked before the line, so that a row hitting another fault shows that fault's
            // message and not just two numbers.
            QVERIFY2(e.what_().contains(message), qPrintable(e.message()));
            QCOMPARE(e.line(), line);
            QVERIFY(e.message().contains(QString("contoh.rpt, baris %1").arg(line)));
        }
    }

    // These texts must read without fault, so that the name is the first thing wrong with them;
    // that is why they carry a detail band.
    void namesAreCheckedAgainstTheDatabase_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const QString detail = "band detail 5\nend\n";
        QTest::newRow("unknown table")
            << "data Nilaii\n" + detail << 1 << "tabel tidak dikenal: Nilaii";
        QTest::newRow("unknown join table")
            << "data Nilai\njoin Mhs\n" + detail << 2 << "tabel tidak dikenal: Mhs";
        QTest::newRow("unknown field")
            << "data Nilai\n\nband detail 5\n text 0 0 9 5 \"{Nilai.Totl}\"\nend\n"
            << 4 << "field tidak dikenal: Nilai.Totl";
        // The schema has the table Mahasiswa, but the report neither names it as data nor joins
        // it.
        QTest::newRow("field of a table outside the data")
            << "data Nilai\nsort Mahasiswa.NIM\n" + detail << 2 << "tidak ada di data laporan";
        QTest::newRow("condition on a table outside the data")
            << "data Nilai\n\nband detail 5\n text 0 0 9 5 \"{if({Mahasiswa.Kelas}='A', "
               "'x')}\"\nend\n"
            << 4 << "tidak ada di data laporan";
        QTest::newRow("join on a later table")
            << "data Nilai\njoin Mahasiswa on Nilai.KodeMK = MataKuliah.KodeMK\njoin MataKuliah\n" +
                   detail
            << 2 << "tidak ada di data laporan";
        // The second name differs from the first in its capital letter alone and still counts as
        // the same table.
        QTest::newRow("table twice") << "data Nilai\njoin nilai\n" + detail << 2 << "sudah ada";
    }

    // A database that lacks a table of the program is the database's fault.
    void databaseLackingATable() {
        Report r = readReport("data Mahasiswa\nband detail 5\nend\n", "contoh.rpt");
        try {
            // An empty list of statements gives a schema without tables. The path is handed over
            // for the message, which has to name the database.
            checkReport(r, SchemaInfo::fromStatements({}), "/kantor/DBNILAI.mdb");
            QFAIL("the report file was accepted");
        } catch (const ReportFileError& e) {
            // A ReportFileError would send the user to the report file, so that type fails the
            // test, while a plain ReportError goes on to the checks below.
            QFAIL(qPrintable("blamed on the report file: " + e.message()));
        } catch (const ReportError& e) {
            QCOMPARE(e.kind(), ReportError::Kind::Database);
            QVERIFY2(e.message().contains("Database tidak memiliki tabel Mahasiswa") &&
                         e.message().contains("/kantor/DBNILAI.mdb"),
                     qPrintable(e.message()));
        }
    }
    void namesAreCheckedAgainstTheDatabase() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, message);
        // Stands outside the try block: a fault found while reading would end the test as an
        // unexpected exception and not pass for a fault of a name.
        Report r = readReport(text, "contoh.rpt");
        try {
            checkReport(r, schema());
            QFAIL("the report file was accepted");
        } catch (const ReportFileError& e) {
            QVERIFY2(e.what_().contains(message), qPrintable(e.message()));
            QCOMPARE(e.line(), line);
        }
    }

    void namesTakeTheDatabaseSpelling() {
        // The names are written in the wrong case on purpose. checkReport changes the Report it is
        // given, which is why r is not const.
        Report r = readReport("data NILAI\njoin mahasiswa on nilai.nim = MAHASISWA.nim\nsort "
                              "mahasiswa.namamhs\nband detail 5\nend\n",
                              "contoh.rpt");
        checkReport(r, schema());
        QCOMPARE(r.from, QString("Nilai"));
        QCOMPARE(r.joins[0].table, QString("Mahasiswa"));
        // The report has no other field before it, so the first entry is the field of the sort
        // statement; the fields of the join's condition do not come ahead of it.
        QCOMPARE(r.fields[0].written(), QString("Mahasiswa.NamaMhs"));
    }

    void shippedReportsReadAndCheck() {
        // TOVARIN_SOURCE_DIR must be set to the source folder when the test runs. Without it the
        // path is /reports, and the check of the file names below fails.
        const QDir dir(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + "/reports");
        // The names are looked up case by case below, so a file renamed from Nilai Kelas.rpt to
        // nilai kelas.rpt is not found. The lookup also keeps an empty folder from passing, since
        // the later loop would then check nothing.
        const QStringList files = dir.entryList({"*.rpt"}, QDir::Files);
        // The files the print commands name.
        for (const char* name :
             {"wajib remedial.rpt", "Nilai Semester.rpt", "Nilai Kelas.rpt", "Nilai Transkrip.rpt",
              "KTM.rpt", "KPU.rpt", "absen kelas.rpt", "absen ujian.rpt", "form daftar nilai.rpt",
              "KPU Her.rpt", "peserta her.rpt", "nilai her.rpt"})
            QVERIFY2(files.contains(name), name);
        // Checked against a new database's schema, the columns of the later
        // schema steps included, as the program reads them.
        tovarin::test::TestFolder folder;
        // Declared after the folder and so destroyed before it: the connection is gone by the time
        // the folder is cleaned up.
        tovarin::data::Connection c;
        c.Open(folder.connectionString());
        const SchemaInfo newest = SchemaInfo::fromDatabase(c);
        // Goes through all the .rpt files of the folder, not just those named above, so a report
        // added there is checked without a change here.
        for (const QString& name : files) {
            try {
                Report r = readReportFile(dir.filePath(name));
                checkReport(r, newest);
            } catch (const ReportError& e) {
                QFAIL(qPrintable(e.message()));
            }
        }
        QFile kop(dir.filePath(letterheadFileName));
        QVERIFY(kop.open(QIODevice::ReadOnly));
        const Letterhead head = readLetterhead(QString::fromUtf8(kop.readAll()), "kop.txt");
        QVERIFY(!head.value("nama").isEmpty() && !head.value("kota").isEmpty());
    }

    // As saved by a Windows editor: a byte-order mark and CR LF line ends.
    void fileFromAWindowsEditorReads() {
        QTemporaryDir dir;
        QFile f(dir.filePath("windows.rpt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The escape \xBF ends at the first character that is no hexadecimal digit. A text
        // starting with one of the letters a to f, such as data, would be drawn into the escape;
        // title is not.
        f.write("\xEF\xBB\xBFtitle \"Daftar\"\r\ndata Mahasiswa\r\nsort Mahasiswa.NIM\r\n"
                "band detail 5\r\nend\r\n");
        // Writes out what the QFile still holds in its buffer, so that the reader finds the whole
        // text.
        f.close();
        const Report r = readReportFile(f.fileName());
        QCOMPARE(r.title, QString("Daftar"));
        QCOMPARE(r.fields[0].written(), QString("Mahasiswa.NIM"));
    }

    // The letterhead file as a Windows editor saves it reads like the report file.
    void letterheadFileFromAWindowsEditorReads() {
        QTemporaryDir dir;
        QFile f(dir.filePath(letterheadFileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBFnama \"AKADEMI X\"\r\nkota \"Bandung\"\r\n");
        f.close();
        const Letterhead head = readLetterheadFile(f.fileName());
        QCOMPARE(head.value("nama"), QString("AKADEMI X"));
        QCOMPARE(head.value("kota"), QString("Bandung"));
    }

    // A file that is not there is a missing file naming its path, not a fault of its text.
    void missingFilesNameTheirPath() {
        QTemporaryDir dir;
        const QString path = dir.filePath("none");
        // Both readers have to report a missing file in the same way.
        for (const bool letterhead : {false, true}) {
            try {
                if (letterhead)
                    readLetterheadFile(path);
                else
                    readReportFile(path);
                QFAIL("a missing file was read");
            } catch (const ReportError& e) {
                QCOMPARE(e.kind(), ReportError::Kind::MissingFile);
                // The path stands last in the message, on its own after a carriage return.
                QVERIFY2(e.message().endsWith("\r" + path), qPrintable(e.message()));
            }
        }
    }

    void letterheadFaults_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::newRow("unknown entry") << "nama \"X\"\nrektor \"Y\"\n" << 2;
        QTest::newRow("value without quotes") << "# kop\nnama AKADEMI\n" << 2;
    }
    void letterheadFaults() {
        QFETCH(QString, text);
        QFETCH(int, line);
        try {
            readLetterhead(text, "kop.txt");
            QFAIL("the letterhead was accepted");
        } catch (const ReportFileError& e) {
            QCOMPARE(e.line(), line);
        }
    }
};

// Reading and checking draw nothing, so an application without a GUI is enough. The class is
// declared in a .cpp file, so the code moc generates for it has to be included after it.
QTEST_GUILESS_MAIN(TestReportFile)
#include "test_reportfile.moc"
