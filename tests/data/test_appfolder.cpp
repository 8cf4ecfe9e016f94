#include "data/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tovarin::data;

namespace {
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

class TestAppFolder : public QObject {
    Q_OBJECT

private slots:
    // Where an installed program keeps its data: the environment variable
    // first, then the setting of /etc, then the user's own data location.
    void dataFolderIsChosenInOrder_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QByteArray>("settings"); // empty: no setting file
        QTest::addColumn<QString>("expected");
        QTest::newRow("user's own") << "" << QByteArray() << "/home/ani/.local/share/tovarin";
        QTest::newRow("office-wide setting")
            << "" << QByteArray("DataFolder=/srv/akademik/tovarin/\n") << "/srv/akademik/tovarin";
        QTest::newRow("setting with a blank")
            << "" << QByteArray("DataFolder = /mnt/kantor akademik\n") << "/mnt/kantor akademik";
        QTest::newRow("setting file without the key")
            << "" << QByteArray("# DataFolder=/srv/x\n") << "/home/ani/.local/share/tovarin";
        QTest::newRow("variable before the setting")
            << "/media/flash/nilai" << QByteArray("DataFolder=/srv/akademik\n")
            << "/media/flash/nilai";
        QTest::newRow("blank variable is no variable")
            << "  " << QByteArray("DataFolder=/srv/akademik\n") << "/srv/akademik";
    }
    void dataFolderIsChosenInOrder() {
        QFETCH(QString, variable);
        QFETCH(QByteArray, settings);
        QFETCH(QString, expected);
        QTemporaryDir etc;
        const QString file = etc.filePath("tovarin.conf");
        if (!settings.isEmpty())
            write(file, settings);
        QCOMPARE(dataFolderFrom(variable, file, "/home/ani/.local/share"), expected);
    }

    // Run from a build folder there is nothing shipped beside the program, so
    // the program's own folder stays the application folder.
    void shippedFilesAreFoundOnlyWhenInstalled() {
        QTemporaryDir prefix;
        QDir(prefix.path()).mkpath("bin");
        QVERIFY(shippedFilesFolderFor(prefix.filePath("bin")).isEmpty());
        QDir(prefix.path()).mkpath("share/tovarin");
        write(prefix.filePath("share/tovarin/kop.txt"), "nama \"X\"\n");
        QCOMPARE(shippedFilesFolderFor(prefix.filePath("bin")), prefix.filePath("share/tovarin"));
        QVERIFY(shippedFilesFolder().isEmpty()); // this test runs from the build folder
        QCOMPARE(applicationFolder(), QCoreApplication::applicationDirPath());
    }

    void versionIsTheProjectsOne() {
        QVERIFY(QRegularExpression("^\\d+\\.\\d+(\\.\\d+)?$").match(programVersion()).hasMatch());
    }

    // The first start copies every shipped file into a new data folder; later
    // starts leave the office's edits alone, bring in what an upgrade added
    // and update only the files nobody touched.
    void shippedFilesAreProvidedAndEditsKept() {
        QTemporaryDir shipped, home;
        const QString data = home.filePath("nested/tovarin");
        write(shipped.filePath("kop.txt"), "nama \"KAMPUS\"\n");
        write(shipped.filePath("KTM.rpt"), "ktm 1\n");
        write(shipped.filePath("Nilai Kelas.rpt"), "kelas 1\n");

        QStringList written = provideShippedFiles(shipped.path(), data);
        written.sort();
        QCOMPARE(written, (QStringList{"KTM.rpt", "Nilai Kelas.rpt", "kop.txt"}));
        QCOMPARE(read(data + "/KTM.rpt"), QByteArray("ktm 1\n"));
        QVERIFY(provideShippedFiles(shipped.path(), data).isEmpty());

        // The office edits the letterhead and a report; the upgrade changes
        // both of them, one report nobody edited, and adds a new one.
        write(data + "/kop.txt", "nama \"AKADEMI KITA\"\n");
        write(data + "/KTM.rpt", "ktm edited\n");
        write(shipped.filePath("kop.txt"), "nama \"KAMPUS\"\nkota \"X\"\n");
        write(shipped.filePath("KTM.rpt"), "ktm 2\n");
        write(shipped.filePath("Nilai Kelas.rpt"), "kelas 2\n");
        write(shipped.filePath("KPU.rpt"), "kpu 1\n");
        written = provideShippedFiles(shipped.path(), data);
        written.sort();
        QCOMPARE(written, (QStringList{"KPU.rpt", "Nilai Kelas.rpt"}));
        QCOMPARE(read(data + "/kop.txt"), QByteArray("nama \"AKADEMI KITA\"\n"));
        QCOMPARE(read(data + "/KTM.rpt"), QByteArray("ktm edited\n"));
        QCOMPARE(read(data + "/Nilai Kelas.rpt"), QByteArray("kelas 2\n"));
        QCOMPARE(read(data + "/KPU.rpt"), QByteArray("kpu 1\n"));

        // A file removed by hand comes back; one put there before any copy
        // (not known to be shipped) is never replaced.
        QFile::remove(data + "/KPU.rpt");
        QCOMPARE(provideShippedFiles(shipped.path(), data), QStringList{"KPU.rpt"});
        QTemporaryDir older;
        write(older.filePath("KTM.rpt"), "ktm 1\n");
        write(shipped.filePath("KTM.rpt"), "ktm 3\n");
        QVERIFY(!provideShippedFiles(shipped.path(), older.path()).contains("KTM.rpt"));
        QCOMPARE(read(older.filePath("KTM.rpt")), QByteArray("ktm 1\n"));
    }

    void unwritableDataFolderIsReported() {
        QTemporaryDir shipped, home;
        write(shipped.filePath("kop.txt"), "nama \"KAMPUS\"\n");
        write(home.filePath("file"), "x");
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, provideShippedFiles(shipped.path(), home.filePath("file/tovarin")));
    }
};

QTEST_GUILESS_MAIN(TestAppFolder)
#include "test_appfolder.moc"
