/*
 * Runs selection formulas against a small database and compares the rows they give with expected
 * lists. A formula goes two ways: through `build`, which turns it into a query, or written into a
 * report as an {if(...)} condition and read from the laid-out pages. Most data rows use one shared
 * folder, filled once before the first of them and holding grades.rpt; functions that need other
 * records, or that try to damage them, make their own folder. Further checks call the parser, the
 * predicate and the query builder directly, for refusals, bound values and the order in which
 * tables are read.
 */
#include "Fixture.h"
#include "printing/Evaluate.h"
#include "printing/Formula.h"
#include "printing/ReportData.h"
#include "printing/ReportError.h"
#include "printing/ReportFile.h"
#include "printing/SchemaInfo.h"

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QtTest>

using namespace tovarin;
using test::TestFolder;

namespace {
// The sort line does more than order the rows: its fields come first in each record, and
// `selected` reads them as columns 0 and 1. The two joins let formulas name Mahasiswa and
// MataKuliah; Dosen is left out, which the refusal of {Dosen.NamaDsn} depends on.
const char* gradesReport = R"(
data Nilai
join Mahasiswa on Nilai.NIM = Mahasiswa.NIM
join MataKuliah on Nilai.KodeMK = MataKuliah.KodeMK
sort Nilai.NIM, Nilai.KodeMK
band detail 5
    text 0 0 50 5 "{Nilai.NIM}/{Nilai.KodeMK}"
end
)";
} // namespace

// Every formula the print commands send, and the forms around them, select
// the right rows of a known college; faulty formulas are refused with the
// place of the fault.
class TestFormula : public QObject {
    Q_OBJECT

    TestFolder* m_folder = nullptr;

    // Needs grades.rpt in the shared folder, as `initTestCase` leaves it. A refused formula leaves
    // here as a FormulaError, which `refusesFaults` catches.
    QStringList selected(const QString& formula) {
        const auto doc = test::build(*m_folder, QStringLiteral("grades.rpt"), formula);
        QStringList rows;
        // Columns 0 and 1 are Nilai.NIM and Nilai.KodeMK, the sort fields, so a grade reads as
        // "2501001/1102" and the list follows that same order.
        for (int r = 0; r < doc->rows.count(); ++r)
            rows << doc->rows.at(r, 0).toString() + QLatin1Char('/') +
                        doc->rows.at(r, 1).toString();
        return rows;
    }

    // The names of the students a formula selects from a report on
    // Mahasiswa alone, in the order of their numbers.
    static QStringList studentsSelected(const TestFolder& folder, const QString& formula) {
        // Sorting by NIM fixes the order of the names, so callers can compare whole lists. With no
        // joins, a formula may only use fields of Mahasiswa.
        test::writeFile(folder, "names.rpt",
                        "data Mahasiswa\nsort Mahasiswa.NIM\nband detail 5\n"
                        "    text 0 0 50 5 \"{Mahasiswa.NamaMhs}\"\nend\n");
        const auto doc = test::build(folder, "names.rpt", formula);
        QStringList found;
        for (int r = 0; r < doc->rows.count(); ++r)
            found << doc->rows.at(r, 1).toString(); // after the sort field
        return found;
    }

    // The records a report marks with {if(FORMULA, '*')} after `shown`
    // ("{Nilai.NIM}/{Nilai.KodeMK}"), as the detail band shows them: what
    // the condition holds for, read without a selection.
    static QStringList marked(const TestFolder& folder, const QString& head, const QString& shown,
                              const QString& formula) {
        // The formula lands inside a text that the report file puts in double quotes, so its own
        // double quotes are doubled: {mahasiswa.kelas}="MI1B" is written
        // {mahasiswa.kelas}=""MI1B"". Without this the element's text would end early.
        QString inReport = formula;
        inReport.replace('"', "\"\"");
        // `head` brings the data, join and sort lines without a final line break; the one before
        // "band" closes it.
        test::writeFile(folder, "marked.rpt",
                        head + "\nband detail 5\n    text 0 0 50 5 \"" + shown + "{if(" + inReport +
                            ", '*')}\"\nend\n");
        // No formula is passed, so every record reaches the pages and only the condition in the
        // text tells them apart.
        const auto doc = test::build(folder, "marked.rpt");
        QStringList found;
        for (int p = 0; p < int(doc->pages.size()); ++p)
            for (const auto& at : doc->pages[size_t(p)].items) {
                // A page's items can belong to any band of the report; only the detail band
                // carries the marked text, as its single element.
                const auto& band = doc->report.bands[size_t(at.band)];
                if (band.kind != printing::Band::Kind::Detail)
                    continue;
                // The star appears only where the condition holds, so it is the sign to keep a
                // record and is then cut off: "2501001/1102*" gives "2501001/1102". Shown values
                // must not end in a star themselves.
                const QString text = printing::evaluate(band.elements[0].text, *doc, at, p);
                if (text.endsWith('*'))
                    found << text.chopped(1);
            }
        return found;
    }
    static QStringList studentsMarked(const TestFolder& folder, const QString& formula) {
        // Same table, same order and same shown name as `studentsSelected`, so one expected list
        // serves both ways of reading a formula.
        return marked(folder, "data Mahasiswa\nsort Mahasiswa.NIM", "{Mahasiswa.NamaMhs}", formula);
    }

private slots:
    // Qt Test calls this once before the first test function. What is written here is shared by
    // all later ones, so tests must not change these records or overwrite grades.rpt.
    void initTestCase() {
        m_folder = new TestFolder;
        test::fillCollege(*m_folder);
        test::writeFile(*m_folder, QStringLiteral("grades.rpt"), QString::fromUtf8(gradesReport));
    }
    // Runs after the last test function, which is why the folder is a plain pointer and not a
    // member destroyed between cases.
    void cleanupTestCase() { delete m_folder; }

    // These cases serve two tests: the query and, through
    // `conditionHoldsWhereTheFormulaSelects_data`, the in-memory condition. A case added here must
    // hold for both, with its rows in order of NIM, then KodeMK.
    void selectsRows_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("remedial list: stored upper case found by mixed case")
            << "{Nilai.Ket}='Kurang' OR {Nilai.Ket}='Gagal'"
            << QStringList{"2501001/1102", "2501002/1101", "2502001/2201"};
        // The department leaves 2502001/2101, 2502001/2201 and 2502002/2101; all three course
        // codes begin with 2, and semester 2 keeps only 2201.
        QTest::newRow("semester report: department, course digit, semester")
            << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI' and {matakuliah.kodemk}[1]='2' and "
               "{matakuliah.smt}[1]='2'"
            << QStringList{"2502001/2201"};
        QTest::newRow("class report: semester and class")
            << "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='MI1A'"
            << QStringList{"2501001/1101", "2501001/1102", "2501002/1101", "2501002/1102"};
        QTest::newRow("transcript: department")
            << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'"
            << QStringList{"2502001/2101", "2502001/2201", "2502002/2101"};
        QTest::newRow("value in lower case")
            << "{mahasiswa.kelas}='mi1b'" << QStringList{"2501003/1101"};
        // [1] yields a single character, which can never equal the two characters of '12'. A
        // comparison by prefix would wrongly find semester 1.
        QTest::newRow("first character against a longer text")
            << "{matakuliah.smt}[1]='12'" << QStringList{};
        QTest::newRow("first character against an empty text")
            << "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA' and {matakuliah.kodemk}[1]='1' and "
               "{matakuliah.smt}[1]=''"
            << QStringList{};
        // Characters count from 1: the second of 1201 and of 2201 is 2, while that of 1101, 1102
        // and 2101 is 1.
        QTest::newRow("second character")
            << "{Nilai.KodeMK}[2]='2'" << QStringList{"2501001/1201", "2502001/2201"};
        QTest::newRow("quote doubled inside a literal")
            << "{Mahasiswa.NamaMhs}='BUDI O''NEIL'" << QStringList{"2501002/1101", "2501002/1102"};
        QTest::newRow("text in double quotes")
            << "{Mahasiswa.NamaMhs}=\"BUDI O'NEIL\" or {mahasiswa.kelas}=\"MI1B\""
            << QStringList{"2501002/1101", "2501002/1102", "2501003/1101"};
        // The doubled quotes stay inside one literal, x' or '1'='1, and no class has that name.
        // Were the literal to end at the first quote, the rest would be true for every row.
        QTest::newRow("quotes that try to widen the selection")
            << "{Mahasiswa.Kelas}='x'' or ''1''=''1'" << QStringList{};
        // Taking away the A and B marks and the students of KOMPUTER AKUNTANSI leaves the E, C and
        // D of the first two students.
        QTest::newRow("not, parentheses, <> and any letter case")
            << "NOT ({Nilai.Ket}='baik' Or {Nilai.Ket}='memuaskan') AND "
               "{Mahasiswa.Jurusan}<>'KOMPUTER AKUNTANSI'"
            << QStringList{"2501001/1102", "2501001/1201", "2501002/1101"};
        // Read as A or (B and KA1A), this keeps 2501001/1101, an A from class MI1A. If "or" bound
        // first, the class would apply to both grades and that row would be lost.
        QTest::newRow("and binds before or")
            << "{Nilai.Grade}='A' or {Nilai.Grade}='B' and {Mahasiswa.Kelas}='KA1A'"
            << QStringList{"2501001/1101", "2502001/2101", "2502002/2101"};
        QTest::newRow("literal on the left")
            << "'A'={Nilai.Grade}" << QStringList{"2501001/1101", "2502002/2101"};
        QTest::newRow("number column compared with digits")
            << "{MataKuliah.SKS}='2'"
            << QStringList{"2501001/1102", "2501002/1102", "2502001/2201"};
        QTest::newRow("one student's transcript")
            << "{Mahasiswa.NIM}='2501002'" << QStringList{"2501002/1101", "2501002/1102"};
        // The negated part amounts to NIM = 2501003 and KodeMK <> 1102, which adds that student's
        // one grade, 1101, to the grade of 2502002.
        QTest::newRow("digits on the left, in or and under not")
            << "'2502002'={Nilai.NIM} or not ({Nilai.NIM}<>'2501003' or {Nilai.KodeMK}='1102')"
            << QStringList{"2501003/1101", "2502002/2101"};
        // Numbers are compared as their text: 2 is "2", not "02". A numeric comparison would find
        // the same three rows as '2' above.
        QTest::newRow("digits with a leading zero against a number column")
            << "{MataKuliah.SKS}='02'" << QStringList{};
        QTest::newRow("no formula")
            << "" << QStringList{"2501001/1101", "2501001/1102", "2501001/1201",
                                 "2501002/1101", "2501002/1102", "2501003/1101",
                                 "2502001/2101", "2502001/2201", "2502002/2101"};
    }
    void selectsRows() {
        QFETCH(QString, formula);
        QFETCH(QStringList, rows);
        QCOMPARE(selected(formula), rows);
    }

    // A report's own condition ({if(...)}, {any(...)}) holds for the records
    // the same formula selects: the same table of cases, read in memory.
    void conditionHoldsWhereTheFormulaSelects_data() { selectsRows_data(); }
    void conditionHoldsWhereTheFormulaSelects() {
        QFETCH(QString, formula);
        QFETCH(QStringList, rows);
        if (formula.isEmpty())
            QSKIP("a condition is never empty");
        // The data, joins and sort repeat those of `gradesReport`, because the expected lists are
        // compared in order and the formulas name fields of all three tables.
        QCOMPARE(marked(*m_folder,
                        "data Nilai\njoin Mahasiswa on Nilai.NIM = Mahasiswa.NIM\njoin MataKuliah "
                        "on Nilai.KodeMK = MataKuliah.KodeMK\nsort Nilai.NIM, Nilai.KodeMK",
                        "{Nilai.NIM}/{Nilai.KodeMK}", formula),
                 rows);
    }

    // Positions count characters from 1. In "{Nilai.Ket}='A' and {Dosen.NamaDsn}='X'" the first
    // comparison takes 15 characters, so the brace of the second field stands at 21.
    void refusesFaults_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("position");
        QTest::newRow("unknown field") << "{Mahasiswa.Jurusn}='X'"
                                       << "field tidak dikenal: {Mahasiswa.Jurusn}" << 1;
        QTest::newRow("unknown table") << "{Siswa.Kelas}='X'"
                                       << "field tidak dikenal: {Siswa.Kelas}" << 1;
        QTest::newRow("table outside the report's data")
            << "{Nilai.Ket}='A' and {Dosen.NamaDsn}='X'"
            << "tidak ada di data laporan" << 21;
        QTest::newRow("field without table") << "{Ket}='A'"
                                             << "{Tabel.Field}" << 1;
        // Something left open is reported where it opens, here and for quotes and braces below,
        // not at the end of the formula where its absence is noticed.
        QTest::newRow("open parenthesis not closed") << "({Nilai.Ket}='GAGAL'"
                                                     << "kurung buka ( tidak ditutup" << 1;
        QTest::newRow("close parenthesis without open") << "{Nilai.Ket}='GAGAL')"
                                                        << "kurung tutup ) tanpa pasangan" << 20;
        QTest::newRow("quote not closed") << "{Nilai.Ket}='GAGAL"
                                          << "tanda petik ' tidak ditutup" << 13;
        QTest::newRow("double quote not closed") << "{Nilai.Ket}=\"GAGAL"
                                                 << "tanda petik \" tidak ditutup" << 13;
        QTest::newRow("brace not closed") << "{Nilai.Ket='GAGAL'"
                                          << "kurung kurawal { tidak ditutup" << 1;
        // The formula has 11 characters; what is missing at its end is reported one place past it,
        // at 12. The dangling "and" below gives 20 in the same way.
        QTest::newRow("comparison missing") << "{Nilai.Ket}"
                                            << "diharapkan = atau <>" << 12;
        QTest::newRow("dangling and") << "{Nilai.Ket}='A' and"
                                      << "diharapkan field atau teks" << 20;
        QTest::newRow("character zero") << "{Nilai.Ket}[0]='A'"
                                        << "nomor karakter salah" << 12;
        QTest::newRow("a second statement") << "{Nilai.Ket}='A'; delete from Nilai"
                                            << "tanda tidak dikenal: ;" << 16;
        QTest::newRow("unknown word") << "{Nilai.Ket}='A' xor {Nilai.Ket}='B'"
                                      << "kata tidak dikenal: xor" << 17;
        QTest::newRow("no field at all") << "'A'='A'"
                                         << "perbandingan tanpa field" << 1;
        QTest::newRow("missing and between comparisons") << "{Nilai.Ket}='A' {Nilai.Ket}='B'"
                                                         << "diharapkan and atau or" << 17;
    }
    void refusesFaults() {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        QFETCH(int, position);
        // Only a FormulaError counts as a refusal, and its result is never looked at. The message
        // must hold both the reason and the complete formula, while the place is checked
        // separately as a number.
        try {
            selected(formula);
            QFAIL("the formula was accepted");
        } catch (const printing::FormulaError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QVERIFY2(e.message().contains(formula), qPrintable(e.message()));
            QCOMPARE(e.position(), position);
        }
    }

    // A selection narrows the table it names first: one student's grades are
    // found by the student's number, a department's through its students,
    // not by reading every grade of the college.
    void selectionReadsTheNarrowedTableFirst_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("first");
        // In SQLite's plans SEARCH means a lookup through an index or key, SCAN a pass over the
        // whole table. Reading all students for a department is accepted; reading all grades is
        // not.
        QTest::newRow("one student") << "{Mahasiswa.NIM}='2501002'"
                                     << "SEARCH Mahasiswa USING";
        QTest::newRow("one department") << "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'"
                                        << "SCAN Mahasiswa";
    }
    void selectionReadsTheNarrowedTableFirst() {
        // "explain query plan" and the wording of its steps belong to SQLite, so the expectations
        // mean nothing on another engine.
        TOVARIN_SQLITE_ONLY("the plan of the file's engine");
        QFETCH(QString, formula);
        QFETCH(QString, first);
        data::Connection c;
        c.Open(m_folder->connectionString());
        // Ordered as a transcript is: by student, then semester and course.
        QString transcript = QString::fromUtf8(gradesReport);
        // The first argument has to match the sort line of `gradesReport` letter for letter;
        // otherwise nothing is replaced and the plan is taken for the wrong order.
        transcript.replace("sort Nilai.NIM, Nilai.KodeMK",
                           "sort Mahasiswa.NIM, MataKuliah.SMT, Nilai.KodeMK");
        test::writeFile(*m_folder, QStringLiteral("transcript.rpt"), transcript);
        const auto report = printing::readReportFile(
            QDir(m_folder->path()).filePath(QStringLiteral("transcript.rpt")));
        const auto query =
            printing::buildQuery(report, formula, printing::SchemaInfo::fromDatabase(c));
        data::Recordset plan;
        // The explained statement still has its placeholders, so the query's values are bound
        // along with it.
        plan.Open(QStringLiteral("explain query plan ") + query.sql, c, query.params);
        QStringList steps;
        for (; !plan.Eof(); plan.MoveNext())
            steps << plan.Text(QStringLiteral("detail"));
        // The plan lists nested tables from the outside in, so its first step names the table read
        // first. The emptiness check comes before `first()`, which needs a non-empty list.
        QVERIFY2(!steps.isEmpty() && steps.first().startsWith(first), qPrintable(steps.join('\n')));
        QVERIFY2(!steps.filter(QStringLiteral("SCAN Nilai")).size(), qPrintable(steps.join('\n')));
    }

    void valuesNeverBecomeStatementText() {
        // The callback stands in for the schema and accepts any field, so this looks at the
        // predicate alone, without a database.
        const auto p = printing::formulaPredicate(
            "{Mahasiswa.Kelas}='x'' or ''1''=''1' and {Nilai.Ket}[1]='G'",
            [](const QString& t, const QString& c, int) { return t + "." + c; });
        QVERIFY2(!p.sql.contains('\'' + QString("x")) && !p.sql.contains("'1'") &&
                     !p.sql.contains("'G'"),
                 qPrintable(p.sql));
        // In order: the first literal with its doubled quotes made single, the character number
        // from [1], and 'G' folded to lower case. Even the number travels as a value and not as
        // SQL text.
        QCOMPARE(p.params, (QVariantList{"x' or '1'='1", 1, "g"}));
    }

    // Whatever the parser accepts runs on the database: long chains of and/or
    // and deep negations give a flat query, not one bracket per operator.
    void everyAcceptedFormulaRuns_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("rows");
        // One comparison plus 499 more makes 500. The added ones look for 'x' at places 1 to 7 of
        // a seven-digit NIM, so none can hold and the rows remain those with BAIK.
        QString chain = "{Nilai.Ket}='BAIK'";
        for (int i = 0; i < 499; ++i)
            chain += QStringLiteral(" or {Nilai.NIM}[%1]='x'").arg(1 + i % 7);
        QTest::newRow("500 comparisons joined by or, the most a formula may hold")
            << chain << QStringList{"2501002/1102", "2501003/1101", "2502001/2101"};
        QString negations = "{Nilai.Grade}='A'";
        // An even number of negations cancels out, so the A grades are expected; an odd number
        // would select all the others.
        for (int i = 0; i < 44; ++i)
            negations = "not " + negations;
        QTest::newRow("44 nested not") << negations << QStringList{"2501001/1101", "2502002/2101"};
        QString nested = "{Nilai.Grade}='A'";
        // No NIM is 'x', so each "and" adds something true and each "or" something false, and the
        // result stays that of the innermost comparison. Alternating the two keeps the levels from
        // being one long chain.
        for (int i = 0; i < 63; ++i)
            nested = QStringLiteral("(%1 %2)").arg(nested, i % 2 ? "or {Nilai.NIM}='x'"
                                                                 : "and {Nilai.NIM}<>'x'");
        QTest::newRow("63 levels of alternating and/or in parentheses")
            << nested << QStringList{"2501001/1101", "2502002/2101"};
        QTest::newRow("not over a chain")
            << "not ({Nilai.Grade}='A' or {Nilai.Grade}='B' or {Nilai.Grade}='C' or "
               "{Nilai.Grade}='D')"
            << QStringList{"2501001/1102"};
    }
    void everyAcceptedFormulaRuns() {
        QFETCH(QString, formula);
        QFETCH(QStringList, rows);
        QCOMPARE(selected(formula), rows);
    }

    // Letter case is folded for every letter, on both sides alike.
    void foldsCaseOfEveryLetter_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("names");
        // SQLite's built-in lower() folds only ASCII letters unless built with ICU, so É and é
        // match only if the folding is done some other way.
        QTest::newRow("lower case finds upper")
            << "{Mahasiswa.NamaMhs}='élite'" << QStringList{"ÉLITE"};
        QTest::newRow("upper case finds lower")
            << "{Mahasiswa.NamaMhs}='ÖZGÜR ßTRASSE'" << QStringList{"özgür ßtrasse"};
        QTest::newRow("first character") << "{Mahasiswa.NamaMhs}[1]='é'" << QStringList{"ÉLITE"};
        // If case were not folded here, 'Élite' would differ from the stored 'ÉLITE' as well and
        // both names would come back.
        QTest::newRow("<> excludes either case")
            << "{Mahasiswa.NamaMhs}<>'Élite'" << QStringList{"özgür ßtrasse"};
    }
    void foldsCaseOfEveryLetter() {
        QFETCH(QString, formula);
        QFETCH(QStringList, names);
        TestFolder folder;
        folder.exec("insert into Mahasiswa (NIM, NamaMhs) values ('1', 'ÉLITE')");
        folder.exec("insert into Mahasiswa (NIM, NamaMhs) values ('2', 'özgür ßtrasse')");
        // The query and the in-memory condition each have to fold case, so both are held to the
        // same list.
        QCOMPARE(studentsSelected(folder, formula), names);
        QCOMPARE(studentsMarked(folder, formula), names);
    }

    // A field with no value reads as an empty text, as the report shows it:
    // it differs from every other text, under <> and under not alike.
    void missingValueIsAnEmptyText_data() {
        // In plain SQL a comparison with null is neither true nor false, so <> and not would both
        // drop BUDI and CITRA, who have no Kelas.
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("<> a text") << "{Mahasiswa.Kelas}<>'MI1A'" << QStringList{"BUDI", "CITRA"};
        QTest::newRow("not =") << "not ({Mahasiswa.Kelas}='MI1A')" << QStringList{"BUDI", "CITRA"};
        QTest::newRow("= the empty text") << "{Mahasiswa.Kelas}=''" << QStringList{"BUDI", "CITRA"};
        QTest::newRow("not over or")
            << "not ({Mahasiswa.Kelas}='MI1A' or {Mahasiswa.Jurusan}='MI')" << QStringList{"CITRA"};
        QTest::newRow("first character <>")
            << "{Mahasiswa.Kelas}[1]<>'M'" << QStringList{"BUDI", "CITRA"};
        // ANDI has only a Kelas and BUDI only a Jurusan, so their two fields differ; CITRA has
        // neither, and two empty texts are equal.
        QTest::newRow("two fields")
            << "{Mahasiswa.Kelas}<>{Mahasiswa.Jurusan}" << QStringList{"ANDI", "BUDI"};
    }
    void missingValueIsAnEmptyText() {
        QFETCH(QString, formula);
        QFETCH(QStringList, names);
        TestFolder folder;
        // Each insert leaves out the columns that are to have no value; writing '' instead would
        // no longer exercise nulls.
        folder.exec("insert into Mahasiswa (NIM, NamaMhs, Kelas) values ('1', 'ANDI', 'MI1A')");
        folder.exec("insert into Mahasiswa (NIM, NamaMhs, Jurusan) values ('2', 'BUDI', 'MI')");
        folder.exec("insert into Mahasiswa (NIM, NamaMhs) values ('3', 'CITRA')");
        QCOMPARE(studentsSelected(folder, formula), names);
        QCOMPARE(studentsMarked(folder, formula), names);
    }

    void deepNestingIsRefusedNotOverflowed() {
        // Parsed directly, without a database: the refusal has to come from the parser, as a
        // FormulaError, before nesting this deep can exhaust the stack. The second formula has no
        // nesting but 5001 comparisons, far above the 500 accepted elsewhere.
        const QString deep = QString(5000, '(') + "{Nilai.Ket}='A'" + QString(5000, ')');
        QVERIFY_THROWS_EXCEPTION(printing::FormulaError, printing::parseFormula(deep));
        QString longChain = "{Nilai.Ket}='A'";
        for (int i = 0; i < 5000; ++i)
            longChain += " or {Nilai.Ket}='A'";
        QVERIFY_THROWS_EXCEPTION(printing::FormulaError, printing::parseFormula(longChain));
    }

    // Formulas that try to reach beyond selecting leave the database as it was,
    // whether the parser refuses them or runs them as plain values.
    void databaseIsLeftAsItWas() {
        TestFolder folder;
        test::fillCollege(folder);
        test::writeFile(folder, QStringLiteral("grades.rpt"), QString::fromUtf8(gradesReport));
        // Opens its own connection on each call, so it sees what is stored at that moment. Grades
        // are compared in full, other tables only by name; both are sorted so that the order of
        // reading cannot make a difference.
        auto contents = [&folder] {
            data::Connection c;
            c.Open(folder.connectionString());
            data::Recordset rs;
            rs.Open("select NIM, KodeMK, Ket from Nilai order by NIM, KodeMK", c);
            QStringList rows;
            for (; !rs.Eof(); rs.MoveNext())
                rows << rs.Text("NIM") + '/' + rs.Text("KodeMK") + '/' + rs.Text("Ket");
            QStringList tables = c.handle()->tableNames();
            tables.sort(Qt::CaseInsensitive);
            return QStringList{QString::number(rows.size()), rows.join(','), tables.join(',')};
        };
        const QStringList before = contents();
        // Makes sure the nine grades were there to begin with; an empty table before and after
        // would also compare equal.
        QCOMPARE(before.at(0), QString("9"));
        // The first and last have a semicolon outside the quotes and are refused. In the other
        // three the doubled quote keeps everything up to the final quote inside one literal, which
        // is run as a value.
        for (const QString& formula :
             {QStringLiteral("{Nilai.Ket}='A'; delete from Nilai"),
              QStringLiteral("{Nilai.Ket}='A'' ; delete from Nilai; --'"),
              QStringLiteral("{Mahasiswa.Kelas}='x'' or ''1''=''1'"),
              QStringLiteral("{Nilai.Ket}='x''); drop table Nilai; --'"),
              QStringLiteral("{Nilai.Ket}=\"A\"; update Nilai set Ket='X'")}) {
            // Refusal and a normal run are both acceptable here, so a FormulaError is dropped;
            // what counts is the comparison after the loop. Any other exception still fails the
            // test.
            try {
                test::build(folder, QStringLiteral("grades.rpt"), formula);
            } catch (const printing::FormulaError&) {
            }
        }
        QCOMPARE(contents(), before);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
QTEST_MAIN(TestFormula)
#include "test_formula.moc"
