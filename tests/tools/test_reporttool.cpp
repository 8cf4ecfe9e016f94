/*
 * Runs the report and administration tools as separate processes and judges them by exit code,
 * messages and the printed PDF. One case asks for a report file that is absent, one sets an office
 * letterhead and prints from a second folder, and one prints while a second SQLite connection
 * holds the database. Each case fills a fresh TestFolder before it starts a tool, because the tool
 * is pointed to its database and report files by that folder.
 */
#include "data/Connection.h"
#include "data/DbError.h"
#include "support/TestFolder.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using tovarin::test::TestFolder;

class TestReportTool : public QObject {
    Q_OBJECT

private slots:
    // However the report was named, a missing one is shown with one kind of
    // path separator.
    void missingReportShownWithOneSeparator_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("shown");
        // After C++ escaping the argument is \bp\hilang.rpt. The test puts the folder in front of
        // the shown part, so the message must hold the folder followed by /bp/hilang.rpt.
        QTest::newRow("the program's form") << "\\bp\\hilang.rpt"
                                            << "/bp/hilang.rpt";
        QTest::newRow("a bare name") << "bp\\hilang.rpt"
                                     << "/bp/hilang.rpt";
    }
    void missingReportShownWithOneSeparator() {
        QFETCH(QString, report);
        QFETCH(QString, shown);
        TestFolder f;
        // The folder bp exists, so the file alone is missing.
        QVERIFY(QDir(f.path()).mkpath("bp"));
        QProcess p;
        p.start(tovarin::test::toolPath("tovarin-report"),
                {report, "--pdf", f.path() + "/out.pdf", "--dir", f.path()});
        QVERIFY(p.waitForFinished(60000));
        const QString output = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(output.contains("Berkas laporan tidak ditemukan"), qPrintable(output));
        QVERIFY2(output.contains(f.path() + shown), qPrintable(output));
        QVERIFY2(!output.contains('\\'), qPrintable(output));
    }

    // The office's letterhead, set once, is what every PC prints: on a server
    // it is kept there, so a second PC with the shipped sample kop.txt prints
    // the office's own; a clerk cannot change it, and a mistaken file is
    // refused with nothing changed.
    void theOfficesLetterheadOnEveryPc() {
        TestFolder f;
        const QString app = qEnvironmentVariable("TOVARIN_APP_DIR");
        QCOMPARE(tovarin::test::runTool("tovarin-admin", {"demo", "--dir", f.path()}), 0);
        QTemporaryDir second;
        const QString pc2 = TestFolder::onServer() ? second.path() : f.path();
        // QFile::copy refuses to overwrite, so these copies need a folder where neither file
        // exists yet.
        for (const char* name : {"KTM.rpt", "kop.txt"})
            QVERIFY(QFile::copy(app + "/" + name, pc2 + "/" + name));
        if (TestFolder::onServer())
            QVERIFY(QFile::copy(f.path() + "/DBNILAI.server", pc2 + "/DBNILAI.server"));
        const QString kop = f.path() + "/kop kantor.txt";
        // The QFile closes when the lambda returns, which puts the text on disk before a tool
        // reads it.
        const auto write = [](const QString& path, const QByteArray& text) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        write(kop, "nama \"AKADEMI KANTOR SENDIRI\"\nkota \"Ambon\"\n");
        QCOMPARE(
            tovarin::test::runTool("tovarin-admin", {"kop", "--set", kop, "--dir", f.ownerPath()}),
            0);
        write(f.path() + "/kop salah.txt", "rektor \"X\"\n");
        QString output;
        QCOMPARE(tovarin::test::runTool(
                     "tovarin-admin",
                     {"kop", "--set", f.path() + "/kop salah.txt", "--dir", f.ownerPath()},
                     &output),
                 1);
        QVERIFY2(output.contains("isi kop tidak dikenal"), qPrintable(output));
        // Asked from the second folder after the refused file, the tool must still show the first
        // letterhead; this covers both the sharing and the refusal.
        QCOMPARE(tovarin::test::runTool("tovarin-admin", {"kop", "--dir", pc2}, &output), 0);
        QVERIFY2(output.contains("AKADEMI KANTOR SENDIRI"), qPrintable(output));
        QProcess p;
        p.start(tovarin::test::toolPath("tovarin-report"),
                {"KTM.rpt", "--pdf", pc2 + "/ktm.pdf", "--dir", pc2});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString page = tovarin::test::pdfPageText(pc2 + "/ktm.pdf", 1);
        QVERIFY2(page.contains("AKADEMI KANTOR SENDIRI"), qPrintable(page));
        // The file has no roles, so the refusal of a clerk's update can be tried on a server
        // alone.
        if (TestFolder::onServer()) {
            tovarin::data::Connection clerk;
            clerk.Open(f.connectionString());
            QVERIFY_THROWS_EXCEPTION(tovarin::data::DbError,
                                     clerk.Execute("update KopSurat set Isi = 'nama \"X\"'"));
        }
    }

    // A report printed while another program holds a lock says what to do.
    void lockedDatabaseToldWithAdvice() {
        TOVARIN_SQLITE_ONLY("a report waits for another program's lock only on the file; "
                            "the server's readers never wait");
        TestFolder f;
        const QString app = qEnvironmentVariable("TOVARIN_APP_DIR");
        for (const char* name : {"KTM.rpt", "kop.txt"})
            QVERIFY(QFile::copy(app + "/" + name, f.path() + "/" + name));
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(f.databasePath().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        QProcess p;
        p.start(tovarin::test::toolPath("tovarin-report"),
                {"KTM.rpt", "--pdf", f.path() + "/out.pdf", "--dir", f.path()});
        QVERIFY(p.waitForFinished(60000));
        // The lock is let go after the tool has ended, so the tool cannot succeed by waiting it
        // out.
        sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        const QString output = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(output.contains("Database sedang dipakai program lain (terkunci).\n"
                                 "Tunggu sebentar, lalu coba lagi."),
                 qPrintable(output));
        // SQLite's own text comes last, after the advice.
        QVERIFY2(output.trimmed().endsWith("database is locked"), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestReportTool)
#include "test_reporttool.moc"
