#include "support/TestFolder.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using tovarin::test::TestFolder;

class TestReportTool : public QObject {
    Q_OBJECT

private slots:
    // However the report was named, a missing one is shown with one kind of
    // path separator.
    void missingReportShownWithOneSeparator_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the program's form") << "\\bp\\hilang.rpt" << "/bp/hilang.rpt";
        QTest::newRow("a bare name") << "bp\\hilang.rpt" << "/bp/hilang.rpt";
    }
    void missingReportShownWithOneSeparator() {
        QFETCH(QString, report);
        QFETCH(QString, shown);
        TestFolder f;
        QVERIFY(QDir(f.path()).mkpath("bp"));
        QProcess p;
        p.start(qEnvironmentVariable("TOVARIN_APP_DIR") + "/tovarin-report",
                {report, "--pdf", f.path() + "/out.pdf", "--dir", f.path()});
        QVERIFY(p.waitForFinished(60000));
        const QString output = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(output.contains("Berkas laporan tidak ditemukan"), qPrintable(output));
        QVERIFY2(output.contains(f.path() + shown), qPrintable(output));
        QVERIFY2(!output.contains('\\'), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestReportTool)
#include "test_reporttool.moc"
