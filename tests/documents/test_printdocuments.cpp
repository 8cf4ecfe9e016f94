/*
 * Tests the printed documents from the click to the paper: a print window is driven by steps, the
 * run it hands to the report control is recorded, rendered to a PDF and read back as page texts,
 * which are searched for values queried from the same database. One demo database, made before the
 * first test, serves them all. The tests on final and draft grades add a status row to it once,
 * and that row stays for the rest of the run.
 */
#include "Drive.h"
#include "data/Connection.h"
#include "data/Recordset.h"
#include "printing/Engine.h"
#include "printing/Fixture.h"
#include "printing/Render.h"
#include "printing/preview/ReportControl.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Tools.h"
#include "toolkit/MessageBox.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace tovarin;
using printing::ReportControl;
using test::TestFolder;
using ui::MessageBox;

namespace {
bool runTool(const QStringList& args) {
    return test::runTool("tovarin-admin", args) == 0;
}

// The place in "EDCBA" is the number of points, from E = 0 to A = 4. The length check matters
// because an empty text would be found at 0 and count as an E, and "DC" would be found at 1. Other
// letters give -1 through indexOf.
int gradePoints(const QString& grade) {
    static const QString letters = QStringLiteral("EDCBA");
    return grade.size() == 1 ? int(letters.indexOf(grade)) : -1;
}

// A grade-point average as the office computes it by hand: grade points
// times credits over the credits, two decimals with a decimal comma.
QString handAverage(const QList<QPair<QString, int>>& gradesAndCredits) {
    // An A with 3 credits and a C with 2 make 12 + 4 = 16 points over 5 credits, so "3,20".
    int points = 0;
    int credits = 0;
    for (const auto& [grade, sks] : gradesAndCredits) {
        // A row without a valid grade adds neither points nor credits, while an E adds its credits
        // and so lowers the average.
        if (gradePoints(grade) < 0)
            continue;
        points += gradePoints(grade) * sks;
        credits += sks;
    }
    // At least one row must have a grade and credits, or there is nothing to divide by.
    return QString::number(double(points) / credits, 'f', 2).replace('.', ',');
}
} // namespace

// The documents of the print windows rendered on the demo college with the
// formula each window builds, read back from the PDF.
class TestPrintDocuments : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    // Goes null by itself when the window is destroyed, so deleting through it again does nothing.
    QPointer<QWidget> window;

    QStringList column(const QString& statement, const QVariantList& params = {}) const {
        return test::column(*folder, statement, params);
    }
    // The first value of the result, so the statement's "order by" decides which one. No rows give
    // an empty text.
    QString first(const QString& statement, const QVariantList& params = {}) const {
        const QStringList values = column(statement, params);
        return values.isEmpty() ? QString() : values.first();
    }

    // A student of the department and the IPS of the semester or, without a
    // semester, the IPK of every stored course, worked out from the rows.
    QPair<QString, QString> studentAverage(const QString& department, const QString& semester) {
        // Takes the highest NIM, where the card tests take the lowest, so the document has to be
        // searched for this student's page.
        const QString nim =
            first("select NIM from Mahasiswa where Jurusan = ? order by NIM desc", {department});
        data::Connection c;
        c.Open(folder->connectionString());
        data::Recordset rs;
        rs.Open("select Nilai.Grade, MataKuliah.SKS, MataKuliah.SMT, Nilai.KodeMK from Nilai "
                "join MataKuliah on MataKuliah.KodeMK = Nilai.KodeMK where Nilai.NIM = ?",
                c, {nim});
        // The first character of a course code tells the department's courses apart. It is used
        // only together with a semester, and any department but the one named here gets "3".
        const QString digit = department == "KOMPUTER AKUNTANSI" ? "2" : "3";
        QList<QPair<QString, int>> rows;
        for (; !rs.Eof(); rs.MoveNext()) {
            // For semester "2" of KOMPUTER AKUNTANSI a row stays if both SMT and KodeMK begin with
            // 2. An empty semester keeps every row, whatever its code.
            if (!semester.isEmpty() &&
                (rs.Text("SMT").left(1) != semester || rs.Text("KodeMK").left(1) != digit))
                continue;
            rows.append({rs.Text("Grade"), int(rs.Number("SKS"))});
        }
        return {nim, handAverage(rows)};
    }

    // Drives the window and renders what its command hands to the report
    // control; the pages' texts.
    QStringList printed(const QString& name, const QStringList& steps) {
        // The common path of all the tests here. An empty list means that the window, a step or
        // the recording failed, so callers check it before they look at a page.
        window = test::openPrintWindow(name);
        if (!window)
            return {};
        // Cleared after the window has opened and before the steps, so that the counts checked
        // below belong to this print alone.
        ReportControl::clearRuns();
        MessageBox::clearMessages();
        const QString fault = test::runSteps(window, steps);
        // Deleted before the checks, so that no way out leaves a window open for the next test.
        delete window;
        // A good print hands over exactly one run and shows no message. If the logged fault is
        // empty, the steps themselves went through and the number of runs or a message was the
        // cause.
        if (!fault.isEmpty() || ReportControl::runs().size() != 1 ||
            !MessageBox::messages().isEmpty()) {
            qWarning("%s: %s", qPrintable(name), qPrintable(fault));
            return {};
        }
        const ReportControl::Run run = ReportControl::runs().first();
        printing::ReportRequest request;
        request.reportFile = run.reportFile;
        request.formula = run.formula;
        request.databasePath = run.database;
        // A fixed date, so that the document does not depend on the day the tests run.
        request.date = QDate(2026, 8, 17);
        // Each call uses this same path, so the pages are read into texts before the next document
        // is made.
        const QString pdf = folder->path() + "/dokumen.pdf";
        printing::writePdf(*printing::buildReport(request), pdf);
        return test::pdfPages(pdf);
    }

private slots:
    // If a check fails here, Qt Test runs none of the test functions.
    void initTestCase() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QFAIL("pdftotext is not installed (scripts/setup installs poppler-utils)");
        // Recording has to be on before the first window prints, since printed() judges a print by
        // the recorded runs and messages.
        MessageBox::setRecording(true);
        ReportControl::setRecording(true);
        folder = std::make_unique<TestFolder>(QString(), false);
        // The database is set up first and filled with the demo college second, both in the test
        // folder.
        QVERIFY(runTool({"init", "--dir", folder->path()}));
        QVERIFY(runTool({"demo", "--dir", folder->path()}));
        test::copyShippedReports(*folder);
    }

    void cleanupTestCase() {
        delete window;
        folder.reset();
    }

    // The expected texts are queried rather than written out, so they follow the demo data. Those
    // in "present" must be on the chosen page; those in "absent" may not be on any page.
    void documentsOfTheDemoCollege_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("pageOf"); // the page holding this text, or the first
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        const QString ka = "KOMPUTER AKUNTANSI";
        const QString tk = "TEKNIK KOMPUTER";
        const QString kaNim =
            first("select NIM from Mahasiswa where Jurusan = ? order by NIM", {ka});
        const QString kaName = first("select NamaMhs from Mahasiswa where NIM = ?", {kaNim});
        // A student of another department, whose NIM shows up if a document ignores the chosen
        // department.
        const QString miNim =
            first("select NIM from Mahasiswa where Jurusan = 'MANAJEMEN INFORMATIKA'");
        // Finds a course by the first character of its code and its exact semester: courseOf("2",
        // "3") binds "2%" and "3".
        auto courseOf = [&](const QString& digit, const QString& smt) {
            // the shortest name, which no card cuts off
            return first("select NamaMK from MataKuliah where KodeMK like ? and SMT = ? "
                         "order by length(NamaMK)",
                         {digit + "%", smt});
        };

        QTest::newRow("student cards of a department")
            << "CetakBerkas" << QStringList{"pick CboKTM " + ka, "click CmdCetakKTM"} << kaNim
            << QStringList{kaNim, kaName, "KARTU TANDA MAHASISWA"} << QStringList{miNim};
        // The two absent courses test one filter each: the first has the right department and the
        // wrong semester, the second the right semester and the wrong department.
        QTest::newRow("exam cards of a department and semester")
            << "CetakBerkas"
            << QStringList{"pick CboKRS " + ka, "pick CboSMT 3", "click CmdCetakKRS"} << kaNim
            << QStringList{kaName, kaNim, courseOf("2", "3"), "KARTU PESERTA UJIAN"}
            << QStringList{courseOf("2", "2"), courseOf("1", "3"), miNim};
        // The absent kaNim is the first student of the whole department, so this row relies on
        // that student being in a class other than KA1B.
        const QString kelasNim =
            first("select NIM from Mahasiswa where Kelas = 'KA1B' order by NIM");
        QTest::newRow("class attendance list")
            << "CetakBerkas" << QStringList{"pick CboAbsen KA1B", "click CmdCetakAbsenKelas"}
            << kelasNim
            << QStringList{kelasNim,
                           first("select NamaMhs from Mahasiswa where NIM = ?", {kelasNim}),
                           "DAFTAR HADIR KULIAH"}
            << QStringList{kaNim};
        QTest::newRow("exam attendance lists")
            << "CetakBerkas" << QStringList{"pick CboAbsenUjian " + ka, "click CmdCetakAbsenUjian"}
            << kaNim << QStringList{kaNim, kaName, "DAFTAR HADIR UJIAN"} << QStringList{miNim};
        // Nothing is picked before the click, so there is no choice that could leave a student
        // out.
        QTest::newRow("grade-list forms")
            << "CetakBerkas" << QStringList{"click Command1"} << kaNim
            << QStringList{kaName, "DAFTAR NILAI MAHASISWA"} << QStringList{};

        // The average worked out by hand from the stored grades must appear behind the label
        // exactly as formatted, comma included.
        const auto [ipsNim, ips] = studentAverage(ka, "2");
        QTest::newRow("semester report: IPS of one student")
            << "CetakNilaiSemester"
            << QStringList{"pick Combo1 " + ka, "pick Combo2 2", "click Command1"} << ipsNim
            << QStringList{"KARTU HASIL STUDI",
                           first("select NamaMhs from Mahasiswa where NIM = ?", {ipsNim}),
                           "Indeks Prestasi Semester (IPS): " + ips, courseOf("2", "2")}
            << QStringList{courseOf("2", "1")};
        // With no text to search for, the first page is checked, and the student with the lowest
        // NIM of the class must be on it.
        const QString miaNim = first("select NIM from Mahasiswa where Kelas = 'MI1A' order by NIM");
        QTest::newRow("class report")
            << "CetakNilaiSemester"
            << QStringList{"pick Combo3 MI1A", "pick Combo4 1", "click Command2"} << ""
            << QStringList{"RINCIAN NILAI KELAS",
                           first("select NamaMhs from Mahasiswa where NIM = ?", {miaNim})}
            << QStringList{kaName};
        // The empty semester averages all stored courses, and courses of semesters 1 and 2 must
        // stand on the same page.
        const auto [ipkNim, ipk] = studentAverage(tk, "");
        QTest::newRow("transcript: IPK of one student")
            << "CetakNilaiTranskrip" << QStringList{"pick Combo1 " + tk, "click Command1"} << ipkNim
            << QStringList{"TRANSKRIP NILAI AKADEMIK",
                           first("select NamaMhs from Mahasiswa where NIM = ?", {ipkNim}),
                           "Indeks Prestasi Kumulatif (IPK): " + ipk, courseOf("3", "1"),
                           courseOf("3", "2")}
            << QStringList{};

        // A table name cannot be bound as a parameter, so arg() puts it in at each %1, while the
        // department is bound. The % signs of the LIKE patterns have no digit after them and stay
        // as they are. "order by 1" sorts by the name, the only column.
        const QString herStatement =
            "select Mahasiswa.NamaMhs from %1 join Mahasiswa on Mahasiswa.NIM = %1.NIM "
            "join MataKuliah on MataKuliah.KodeMK = %1.KodeMK where Mahasiswa.Jurusan = ? "
            "and MataKuliah.KodeMK like '3%' and MataKuliah.SMT like '1%' order by 1";
        const QString registered = first(herStatement.arg("PesertaHer"), {tk});
        const QString marked = first(herStatement.arg("NilaiHer"), {tk});
        // Every page contains the empty text, so without a name the rows below would pass and
        // prove nothing.
        QVERIFY(!registered.isEmpty() && !marked.isEmpty());
        QTest::newRow("remedial cards")
            << "CetakDataHer" << QStringList{"pick Combo1 " + tk, "pick Combo2 1", "click Command1"}
            << registered << QStringList{registered, "KARTU PESERTA UJIAN REMEDIAL"}
            << QStringList{kaName};
        QTest::newRow("remedial attendance list")
            << "CetakDataHer" << QStringList{"pick Combo1 " + tk, "pick Combo2 1", "click Command2"}
            << registered << QStringList{registered, "DAFTAR HADIR PESERTA UJIAN REMEDIAL"}
            << QStringList{kaName};
        // The name comes from NilaiHer, not PesertaHer, because this document lists marks and not
        // registrations.
        QTest::newRow("remedial results")
            << "CetakNilaiHer"
            << QStringList{"pick Combo1 " + tk, "pick Combo2 1", "click Command1"} << marked
            << QStringList{marked, "DAFTAR NILAI UJIAN REMEDIAL"} << QStringList{kaName};
    }
    void documentsOfTheDemoCollege() {
        QFETCH(QString, name);
        QFETCH(QStringList, steps);
        QFETCH(QString, pageOf);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QStringList pages = printed(name, steps);
        QVERIFY(!pages.isEmpty());
        QString page = pages.first();
        if (!pageOf.isEmpty()) {
            const auto found = std::find_if(pages.begin(), pages.end(),
                                            [&](const QString& p) { return p.contains(pageOf); });
            // Ends the test before the iterator is read, as there is no page behind end().
            QVERIFY2(found != pages.end(), qPrintable(pageOf + " is on no page"));
            page = *found;
        }
        for (const QString& s : present)
            QVERIFY2(page.contains(s), qPrintable(s + " missing from:\n" + page));
        // Absent texts are searched in the whole document, since a wrong student could stand on
        // any page. The form feed keeps the end of one page and the start of the next from joining
        // into a false match.
        const QString all = pages.join("\f");
        for (const QString& s : absent)
            QVERIFY2(!all.contains(s), qPrintable(s + " printed"));
    }

    // A student's grades of two courses of one semester, the first of them
    // validated for the class in the current period, the second a draft;
    // made once. NIM, class, the final course's name, the draft's name.
    QStringList mixedStates() {
        // Kept across calls so that the status row is inserted once. Only a success is kept: after
        // an empty result the next call tries again.
        static QStringList made;
        if (!made.isEmpty())
            return made;
        data::Connection c;
        c.Open(folder->connectionString());
        data::Recordset rs;
        // Sorted by NIM and then by course, so two neighbouring rows with the same NIM are two
        // courses of one student.
        rs.Open("select n.NIM, n.Kelas, n.KodeMK, n.Periode, m.NamaMK from Nilai n join "
                "MataKuliah m on m.KodeMK = n.KodeMK join Mahasiswa s on s.NIM = n.NIM where "
                "s.Jurusan = 'KOMPUTER AKUNTANSI' and m.KodeMK like '2%' and m.SMT = '2' order by "
                "n.NIM, n.KodeMK",
                c);
        if (rs.Eof())
            return {};
        // Copied out now, because MoveNext() below puts the recordset on the second course.
        const QString nim = rs.Text("NIM"), kelas = rs.Text("Kelas");
        const QString kode = rs.Text("KodeMK"), periode = rs.Text("Periode");
        const QString finalName = rs.Text("NamaMK");
        rs.MoveNext();
        // Checked before the insert, so giving up here leaves the database as it was.
        if (rs.Eof() || rs.Text("NIM") != nim)
            return {};
        // The row names a period, a course and a class, not a student. The second course gets
        // none, and the tests below expect it to print as a draft.
        folder->exec("insert into StatusNilai (Periode, KodeMK, Kelas, Status, DiajukanOleh, "
                     "DiajukanPada, DisahkanOleh, DisahkanPada) values (?, ?, ?, 'Final', "
                     "'SITI', '2027-01-04 09:00:00', 'RINA', '2027-01-04 10:00:00')",
                     {periode, kode, kelas});
        // The recordset stands on the second row by now, so this NamaMK is the draft's.
        made = QStringList{nim, kelas, finalName, rs.Text("NamaMK")};
        return made;
    }

    // The line of the page that names the course, or a null text.
    static QString lineOf(const QString& page, const QString& course) {
        for (const QString& line : page.split('\n'))
            if (line.contains(course))
                return line;
        // Null, not just empty, so that a caller can tell with isNull() that no line names the
        // course.
        return {};
    }

    // A document holding a final and a draft grade marks the draft (*)
    // beside its letter) and says what the mark means; asked for the final
    // grades only, it leaves the draft out, and the note with it.
    void gradesNotFinalAreMarked_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("finalOnly");
        const QString ka = "KOMPUTER AKUNTANSI";
        // Makes the final and the draft grade before any row prints, and stops here if the demo
        // data has no fitting pair.
        QVERIFY(!mixedStates().isEmpty());
        QTest::newRow("semester report")
            << "CetakNilaiSemester"
            << QStringList{"pick Combo1 " + ka, "pick Combo2 2", "click Command1"} << false;
        // The "check" step turns the box over, so the rows with true count on ChkFinal being
        // unticked when the window opens.
        QTest::newRow("semester report, final grades only")
            << "CetakNilaiSemester"
            << QStringList{"pick Combo1 " + ka, "pick Combo2 2", "check ChkFinal", "click Command1"}
            << true;
        QTest::newRow("transcript")
            << "CetakNilaiTranskrip" << QStringList{"pick Combo1 " + ka, "click Command1"} << false;
        QTest::newRow("transcript, final grades only")
            << "CetakNilaiTranskrip"
            << QStringList{"pick Combo1 " + ka, "check ChkFinal", "click Command1"} << true;
    }
    void gradesNotFinalAreMarked() {
        QFETCH(QString, name);
        QFETCH(QStringList, steps);
        QFETCH(bool, finalOnly);
        const QStringList mixed = mixedStates();
        QVERIFY(!mixed.isEmpty());
        const QStringList pages = printed(name, steps);
        const auto found = std::find_if(pages.begin(), pages.end(),
                                        [&](const QString& p) { return p.contains(mixed[0]); });
        QVERIFY2(found != pages.end(), qPrintable(mixed[0] + " is on no page"));
        const QString& page = *found;
        // The final course must be printed without the mark in all four rows, whichever grades
        // were asked for.
        const QString finalLine = lineOf(page, mixed[2]);
        QVERIFY2(!finalLine.isNull() && !finalLine.contains("*)"), qPrintable(page));
        const QString draftLine = lineOf(page, mixed[3]);
        // (pdftotext writes the "fi" of "final" as one ligature)
        const bool noted = page.contains("*) Nilai belum");
        // A null line means that the draft course is not on the page at all. In the other branch a
        // null line contains no mark, so a missing course fails there too.
        if (finalOnly) {
            QVERIFY2(draftLine.isNull() && !noted, qPrintable(page));
        } else {
            QVERIFY2(draftLine.contains("*)") && noted, qPrintable(page));
        }
    }

    // The class report says on each course's page whether its grades are
    // final, and who validated them and when.
    void classReportShowsItsState() {
        const QStringList mixed = mixedStates();
        QVERIFY(!mixed.isEmpty());
        // Semester 2 is the one mixedStates() takes its two courses from, and mixed[1] is the
        // class of the validated grade.
        const QStringList pages = printed(
            "CetakNilaiSemester", {"pick Combo3 " + mixed[1], "pick Combo4 2", "click Command2"});
        QStringList states;
        // The final course comes first, which sets the order of the states compared at the end.
        for (const QString& course : {mixed[2], mixed[3]}) {
            const auto found = std::find_if(pages.begin(), pages.end(),
                                            [&](const QString& p) { return p.contains(course); });
            QVERIFY2(found != pages.end(), qPrintable(course + " is on no page"));
            // simplified() reduces the runs of spaces left by the page layout to single ones, so
            // the comparison does not depend on column widths.
            const QString state = lineOf(*found, "Status Nilai").simplified();
            const QString validated = lineOf(*found, "Disahkan oleh").simplified();
            // Cuts off whatever stands before the label on the same line. The part after the slash
            // is added only if the page has a validation line, so a draft gives just "Status Nilai
            // : Draf".
            states << state.mid(state.indexOf("Status Nilai")) +
                          (validated.isEmpty() ? "" : " / ") + validated;
        }
        // The name and the time repeat the DisahkanOleh and DisahkanPada values inserted by
        // mixedStates(); change them together.
        QCOMPARE(states, (QStringList{"Status Nilai : Final / Disahkan oleh RINA pada 2027-01-04 "
                                      "10:00:00",
                                      "Status Nilai : Draf"}));
    }

    // A choice that matches nothing: one page with the letterhead and the note.
    void emptySelection_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("steps");
        // printed() still asks for one run and no message, so the window has to send the report
        // even though no grade matches.
        QTest::newRow("class report, a semester without grades")
            << "CetakNilaiSemester"
            << QStringList{"pick Combo3 MI1A", "pick Combo4 3", "click Command2"};
    }
    void emptySelection() {
        QFETCH(QString, name);
        QFETCH(QStringList, steps);
        const QStringList pages = printed(name, steps);
        // Exactly one page: neither an empty document nor a page for each course or student.
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].contains("AKADEMI MANAJEMEN INFORMATIKA"), qPrintable(pages[0]));
        QVERIFY2(pages[0].contains("Tidak ada data yang sesuai dengan pilihan."),
                 qPrintable(pages[0]));
    }
};

// Supplies main() with the application object the widgets need. The .moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPrintDocuments)
#include "test_printdocuments.moc"
