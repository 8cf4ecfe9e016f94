#include "grades/GradeRule.h"

#include <QtTest>

using namespace tovarin::grades;

class TestGradeRule : public QObject {
    Q_OBJECT

private slots:
    void rule_data() {
        QTest::addColumn<QList<int>>("marks");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("remark");
        QTest::newRow("worked example") << QList<int>{85, 80, 75, 90} << 83.0 << "B"
                                        << "BAIK";
        QTest::newRow("all zero") << QList<int>{0, 0, 0, 0} << 0.0 << "E"
                                  << "GAGAL";
        QTest::newRow("all hundred") << QList<int>{100, 100, 100, 100} << 100.0 << "A"
                                     << "MEMUASKAN";
        QTest::newRow("bound 90") << QList<int>{90, 90, 90, 90} << 90.0 << "A"
                                  << "MEMUASKAN";
        QTest::newRow("bound 80") << QList<int>{80, 80, 80, 80} << 80.0 << "B"
                                  << "BAIK";
        QTest::newRow("bound 60") << QList<int>{60, 60, 60, 60} << 60.0 << "C"
                                  << "CUKUP";
        QTest::newRow("bound 40") << QList<int>{40, 40, 40, 40} << 40.0 << "D"
                                  << "KURANG";
        QTest::newRow("79.6") << QList<int>{100, 100, 100, 49} << 79.6 << "C"
                              << "CUKUP";
        QTest::newRow("just below 60") << QList<int>{50, 80, 82, 36} << 59.99999999999999 << "D"
                                       << "KURANG";
        QTest::newRow("just below 40") << QList<int>{0, 24, 96, 16} << 39.99999999999999 << "E"
                                       << "GAGAL";
        QTest::newRow("uas alone") << QList<int>{0, 0, 0, 100} << 40.0 << "D"
                                   << "KURANG";
    }

    void rule() {
        QFETCH(QList<int>, marks);
        QFETCH(double, total);
        QFETCH(QString, grade);
        QFETCH(QString, remark);
        const double t = weightedTotal(marks[0], marks[1], marks[2], marks[3]);
        QCOMPARE(QString::number(t, 'g', 17), QString::number(total, 'g', 17));
        QCOMPARE(gradeForTotal(t), grade);
        QCOMPARE(remarkForGrade(gradeForTotal(t)), remark);
    }

    void remarkFollowsTheLetterExactly() {
        QCOMPARE(remarkForGrade("a"), QString("GAGAL"));
        QCOMPARE(remarkForGrade("-"), QString("GAGAL"));
    }
};

QTEST_GUILESS_MAIN(TestGradeRule)
#include "test_graderule.moc"
