/*
 * Checks how Hitunghasil turns four marks into a weighted total, a letter grade and a remark. One
 * test is table-driven: each row fills a GradeRow, calls Hitunghasil once and compares the three
 * results, including cases where a mark cannot be read or a field refuses its value. The other
 * sweeps whole-number marks whose total lands exactly on a grade bound or one tenth below it. Both
 * rest on the weights 10, 20, 30 and 40 percent for absen, tugas, uts and uas.
 */
#include "grades/GradeRule.h"
#include "grades/Hitunghasil.h"

#include <QtTest>

using namespace tovarin::grades;

namespace {

// A row whose field `refused` throws when written, as a field that refuses
// the value does.
struct RefusingRow : GradeRow {
    QString refused;
    void set(const QString& name, const QVariant& value) override {
        // Throws before the base class stores anything, so the refused field keeps its old value.
        // The comparison ignores case, so the spelling of the field name in the caller may vary.
        if (name.compare(refused, Qt::CaseInsensitive) == 0)
            throw std::runtime_error("refused");
        GradeRow::set(name, value);
    }
};

// Seventeen significant digits tell any two different doubles apart, so comparing these strings
// demands the exact value, where QCOMPARE on doubles would accept a small rounding error.
QString exact(const QVariant& total) {
    return QString::number(total.toDouble(), 'g', 17);
}

} // namespace

class TestGradeRule : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before hitunghasil because of the _data suffix. The column names and types
    // must match the QFETCH lines there.
    void hitunghasil_data() {
        QTest::addColumn<QVariantList>("marks"); // absen, tugas, uts, uas
        QTest::addColumn<QVariant>("oldTotal");
        QTest::addColumn<QString>("oldGrade");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("ket");
        const QVariant none;
        auto marks = [](QVariant a, QVariant t, QVariant u, QVariant e) {
            return QVariantList{a, t, u, e};
        };
        // 8.5 + 16 + 22.5 + 36 = 83, which lies between the bounds 80 and 90.
        QTest::newRow("worked example") << marks(85, 80, 75, 90) << none << ""
                                        << "" << 83.0 << "B"
                                        << "BAIK";
        QTest::newRow("all 0") << marks(0, 0, 0, 0) << none << ""
                               << "" << 0.0 << "E"
                               << "GAGAL";
        QTest::newRow("all 100") << marks(100, 100, 100, 100) << none << ""
                                 << "" << 100.0 << "A"
                                 << "MEMUASKAN";
        // The weights add up to 1, so four equal marks give that same mark as total: four times 60
        // is 6 + 12 + 18 + 24 = 60. Each bound belongs to the higher grade.
        for (const auto& [bound, grade, ket] :
             {std::tuple{90, "A", "MEMUASKAN"}, std::tuple{80, "B", "BAIK"},
              std::tuple{60, "C", "CUKUP"}, std::tuple{40, "D", "KURANG"}})
            QTest::addRow("all %d", bound) << marks(bound, bound, bound, bound) << none << ""
                                           << "" << double(bound) << grade << ket;
        // 10 + 20 + 30 + 19.6 = 79.6 stays a C, so the total must not be rounded to 80 before
        // grading.
        QTest::newRow("79.6") << marks(100, 100, 100, 49) << none << ""
                              << "" << 79.6 << "C"
                              << "CUKUP";
        QTest::newRow("exactly 60") << marks(50, 80, 82, 36) << none << ""
                                    << "" << 60.0 << "C"
                                    << "CUKUP";
        QTest::newRow("exactly 40") << marks(0, 24, 96, 16) << none << ""
                                    << "" << 40.0 << "D"
                                    << "KURANG";
        QTest::newRow("reset row, uas 100") << marks(0, 0, 0, 100) << QVariant(0) << "-"
                                            << "" << 40.0 << "D"
                                            << "KURANG";
        // A null or empty mark counts as 0, unlike text such as "x", which makes the total step
        // fail.
        QTest::newRow("empty marks count as 0") << marks(none, "", none, 100) << none << ""
                                                << "" << 40.0 << "D"
                                                << "KURANG";
        QTest::newRow("marks read as text") << marks("85", "80", "75", "90") << none << ""
                                            << "" << 83.0 << "B"
                                            << "BAIK";
        // A failed step leaves its field; the next step works on what is there.
        QTest::newRow("mark not a number keeps the old total")
            << marks(85, "x", 75, 90) << QVariant(61) << "-"
            << "" << 61.0 << "C"
            << "CUKUP";
        // The marks alone would give 100 and an A. Since the write of total fails, the grade must
        // come from the stored 45.
        QTest::newRow("total refused: grade from the old total")
            << marks(100, 100, 100, 100) << QVariant(45) << "-"
            << "total" << 45.0 << "D"
            << "KURANG";
        // Both earlier steps fail here: "x" stops the total, and the old total "abc" cannot be
        // graded. NaN in the total column means that the old total must be unchanged.
        QTest::newRow("no total: grade kept, not a letter gives GAGAL")
            << marks("x", 0, 0, 0) << QVariant("abc") << "Z"
            << "" << qQNaN() << "Z"
            << "GAGAL";
        QTest::newRow("grade refused: remark from the old grade")
            << marks(100, 100, 100, 100) << QVariant(0) << "B"
            << "grade" << 100.0 << "B"
            << "BAIK";
        // The remark depends on the case of the letter: "a" gives GAGAL, not the MEMUASKAN of "A".
        QTest::newRow("lower-case letter gives GAGAL")
            << marks("x", 0, 0, 0) << QVariant("-") << "a"
            << "" << qQNaN() << "a"
            << "GAGAL";
    }

    void hitunghasil() {
        QFETCH(QVariantList, marks);
        QFETCH(QVariant, oldTotal);
        QFETCH(QString, oldGrade);
        QFETCH(QString, refused);
        QFETCH(double, total);
        QFETCH(QString, grade);
        QFETCH(QString, ket);
        // The fields are assigned directly rather than through set, so preparing the row never
        // triggers the refusal.
        RefusingRow row;
        row.refused = refused;
        row.absen = marks[0];
        row.tugas = marks[1];
        row.uts = marks[2];
        row.uas = marks[3];
        row.total = oldTotal;
        row.grade = oldGrade;
        // No data row expects "-", so a remark that was never written fails the test.
        row.ket = QStringLiteral("-");
        Hitunghasil(row);
        // NaN is tested for first because it stands for "unchanged" and is not a value to compare
        // with.
        if (qIsNaN(total))
            QCOMPARE(row.total, oldTotal);
        else
            QCOMPARE(exact(row.total), exact(total));
        QCOMPARE(row.grade.toString(), grade);
        QCOMPARE(row.ket.toString(), ket);
    }

    // Every combination of whole marks whose exact total is a bound takes the
    // higher grade; one tenth below it takes the lower.
    void everyExactBoundTakesTheHigherGrade() {
        const struct {
            // Bounds are held in tenths so that the search for matching marks uses integers only
            // and has no rounding of its own.
            int tenths;
            const char* at;
            const char* below;
        } bounds[] = {{900, "A", "B"}, {800, "B", "C"}, {600, "C", "D"}, {400, "D", "E"}};
        int checked = 0;
        for (const auto& b : bounds) {
            for (const int target : {b.tenths, b.tenths - 1}) {
                const QString expected = QLatin1String(target == b.tenths ? b.at : b.below);
                for (int a = 0; a <= 100; ++a)
                    for (int t = 0; t <= 100; ++t)
                        for (int u = 0; u <= 100; ++u) {
                            // Ten times the total is a + 2t + 3u + 4 * uas, so this is what uas
                            // has to supply. For target 600 with 50, 80 and 82, the rest is 600 -
                            // 50 - 160 - 246 = 144, which gives uas 36.
                            const int rest = target - a - 2 * t - 3 * u;
                            // Skips combinations where uas would be negative, fractional or above
                            // 100.
                            if (rest < 0 || rest % 4 != 0 || rest / 4 > 100)
                                continue;
                            // A new row for each combination keeps a grade from an earlier one
                            // from hiding a failed step.
                            GradeRow row;
                            row.absen = a;
                            row.tugas = t;
                            row.uts = u;
                            row.uas = rest / 4;
                            Hitunghasil(row);
                            // QFAIL leaves the test at the first mismatch and reports the four
                            // marks, the total in full precision and the grade received.
                            if (row.grade.toString() != expected)
                                QFAIL(qPrintable(QStringLiteral("%1 %2 %3 %4 gives %5 %6")
                                                     .arg(a)
                                                     .arg(t)
                                                     .arg(u)
                                                     .arg(rest / 4)
                                                     .arg(exact(row.total), row.grade.toString())));
                            ++checked;
                        }
            }
        }
        // Without this, a search that matched no combination would pass with nothing checked.
        QVERIFY(checked > 0);
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc file is included
// after the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestGradeRule)
#include "test_graderule.moc"
