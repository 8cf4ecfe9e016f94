#include "data/Holds.h"
#include "data/ShareLock.h"
#include "support/ShareHolder.h"
#include "support/TestFolder.h"

#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace tovarin::data::sharelock;
using tovarin::test::declareShared;
using tovarin::test::lockHolder;
using tovarin::test::OtherPcOnShare;
using tovarin::test::TestFolder;

namespace {

Holder pc(const QString& name) {
    Holder h;
    h.operatorName = QStringLiteral("OPERATOR ") + name;
    h.computer = name;
    h.program = QStringLiteral("program di ") + name;
    return h;
}

bool lockFileThere(const TestFolder& f) {
    return QFileInfo::exists(lockFileFor(f.databasePath()));
}

} // namespace

class TestShareLock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TOVARIN_SQLITE_ONLY("the lock file of a database file on a share; a server locks itself");
        // A beat of 100 ms: a lock is judged within 400 ms.
        qputenv("TOVARIN_SHARE_BEAT_MS", "100");
    }

    // On a folder of this PC's own disk nothing is taken: several programs
    // use the file at once, as ever.
    void aLocalFolderTakesNothing() {
        TestFolder f;
        QVERIFY(!onNetworkFileSystem(f.path()));
        QVERIFY(sharedDatabaseIn(f.path()).isEmpty());
        ShareLock first;
        ShareLock second;
        QVERIFY(first.take(f.path(), QStringLiteral("ADMIN")));
        QVERIFY(second.take(f.path(), pc("TU-PC2")));
        QVERIFY(!first.held());
        QVERIFY(!second.held());
        QVERIFY(!lockFileThere(f));
    }

    // On a shared folder the first program has the file; a second is refused
    // with who and since when until the first lets go.
    void oneProgramAtATimeOnASharedFolder() {
        TestFolder f;
        declareShared(f);
        QCOMPARE(sharedDatabaseIn(f.path()), f.databasePath());
        ShareLock first;
        QVERIFY(first.take(f.path(), QStringLiteral("ADMIN")));
        QVERIFY(first.held());
        const Holder written = lockHolder(f);
        QCOMPARE(written.operatorName, QString("ADMIN"));
        QCOMPARE(written.computer, tovarin::data::holds::computerName());
        QCOMPARE(written.program, tovarin::data::holds::instanceId());

        ShareLock second;
        QVERIFY(!second.take(f.path(), pc("TU-PC2")));
        QVERIFY(!second.held());
        QCOMPARE(second.refusal().operatorName, QString("ADMIN"));
        QCOMPARE(second.refusal().since, written.since);
        QVERIFY(second.refusal().message().startsWith(
            QStringLiteral("Database sedang dipakai oleh ADMIN di %1 sejak %2.")
                .arg(written.computer, written.since.section(' ', -1))));

        first.release();
        QVERIFY(!lockFileThere(f));
        QVERIFY(second.take(f.path(), pc("TU-PC2")));
        QCOMPARE(lockHolder(f).computer, QString("TU-PC2"));
        second.release();
        QVERIFY(!lockFileThere(f));
    }

    // A holder is judged only by its counter: whatever time its PC's clock
    // wrote, a beating one is refused and a silent one is taken over.
    void judgedByTheCounterWhateverTheClock_data() {
        QTest::addColumn<QString>("since");
        QTest::addColumn<bool>("beating");
        for (const char* since : {"2026-12-21 14:05", "2099-01-01 03:00", "1999-05-05 09:30"}) {
            QTest::addRow("beating, since %s", since) << QString(since) << true;
            QTest::addRow("stopped, since %s", since) << QString(since) << false;
        }
    }
    void judgedByTheCounterWhateverTheClock() {
        QFETCH(QString, since);
        QFETCH(bool, beating);
        TestFolder f;
        declareShared(f);
        OtherPcOnShare other(f, since);
        if (!beating)
            other.stopBeating();
        ShareLock lock;
        QCOMPARE(lock.take(f.path(), QStringLiteral("ADMIN")), !beating);
        if (beating) {
            QCOMPARE(lock.refusal().operatorName, QString("SITI"));
            QCOMPARE(lock.refusal().computer, QString("TU-PC3"));
            QCOMPARE(lock.refusal().since, since);
            QCOMPARE(lock.refusal().message(), other.message());
            QCOMPARE(lockHolder(f).computer, QString("TU-PC3"));
        } else {
            QVERIFY(lock.held());
            QCOMPARE(lockHolder(f).program, tovarin::data::holds::instanceId());
        }
    }

    void theMessageNamesTheHolder() {
        Holder h = pc("TU-PC3");
        h.operatorName = "SITI";
        h.since = "2026-12-21 14:05";
        QCOMPARE(h.message(), QString("Database sedang dipakai oleh SITI di TU-PC3 sejak 14:05.\r"
                                      "Database ini ada di folder jaringan: hanya satu program "
                                      "yang boleh memakainya pada satu waktu.\r"
                                      "Tunggu sampai program itu ditutup, lalu coba lagi."));
        QCOMPARE(Holder::parse(h.text()).text(), h.text());
        // A file that is no lock (half written, or something else) names nobody.
        QVERIFY(Holder::parse("rubbish\nOperator=X\n").operatorName.isEmpty());
        QVERIFY(Holder().message().startsWith("Database sedang dipakai oleh pemakai lain di "
                                              "komputer lain.\r"));
    }

    // A holder killed while it had the file: the next program takes it over
    // once the counter has stood still for the stale wait.
    void takenOverOnceTheHolderStopsBeating() {
        TestFolder f;
        declareShared(f);
        OtherPcOnShare other(f);
        ShareLock lock;
        QVERIFY(!lock.take(f.path(), QStringLiteral("ADMIN")));
        other.stopBeating();
        QVERIFY(lock.take(f.path(), QStringLiteral("ADMIN")));
        QCOMPARE(lockHolder(f).operatorName, QString("ADMIN"));
        // The new holder beats: a third program is refused.
        ShareLock third;
        QVERIFY(!third.take(f.path(), pc("TU-PC4")));
        QCOMPARE(third.refusal().operatorName, QString("ADMIN"));
    }

    // Newcomers that meet at one stale lock: exactly one of them has the
    // file, the others are told it is that one.
    void newcomersAtAStaleLockGetOneHolder() {
        TestFolder f;
        declareShared(f);
        OtherPcOnShare other(f);
        other.stopBeating();
        constexpr int newcomers = 4;
        std::vector<std::unique_ptr<ShareLock>> locks;
        std::vector<char> taken(newcomers, 0);
        std::vector<std::thread> threads;
        for (int i = 0; i < newcomers; ++i)
            locks.push_back(std::make_unique<ShareLock>());
        for (int i = 0; i < newcomers; ++i)
            threads.emplace_back([&, i] {
                taken[size_t(i)] = locks[size_t(i)]->take(f.path(), pc(QString("PC%1").arg(i)));
            });
        for (std::thread& t : threads)
            t.join();
        int winners = 0;
        QString winner;
        for (int i = 0; i < newcomers; ++i)
            if (taken[size_t(i)]) {
                ++winners;
                winner = QString("PC%1").arg(i);
            }
        QCOMPARE(winners, 1);
        QCOMPARE(lockHolder(f).computer, winner);
        for (int i = 0; i < newcomers; ++i)
            if (!taken[size_t(i)])
                QCOMPARE(locks[size_t(i)]->refusal().computer, winner);
    }

    // A holder whose lock was taken over (its PC stalled past the others'
    // patience) sees so, and neither rewrites nor removes the newcomer's.
    void aHolderTakenOverLetsTheNewcomersLockBe() {
        TestFolder f;
        declareShared(f);
        ShareLock lock;
        QVERIFY(lock.take(f.path(), QStringLiteral("ADMIN")));
        OtherPcOnShare other(f); // has taken it over, and beats
        QTRY_VERIFY(lock.lost());
        lock.release();
        QCOMPARE(lockHolder(f).computer, QString("TU-PC3"));
    }
};

QTEST_GUILESS_MAIN(TestShareLock)
#include "test_sharelock.moc"
