// A printed transcript verified as its reader would: printed to PDF by
// tovarin-report, the page rendered, its QR code read by a scanner program,
// the address opened on a running tovarin-web; then a grade corrected and the
// same address opened again.

#include "printing/Fixture.h"
#include "support/Rows.h"
#include "support/TestFolder.h"
#include "support/Tools.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tovarin;
using test::TestFolder;

namespace {

// A port of this machine nobody listens on now.
int freePort() {
    // sin_port stays 0, which lets the system choose a free port; getsockname then reads back the
    // choice. The socket is closed again so that tovarin-web can bind the same number.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    close(s);
    return ntohs(a.sin_port);
}

// A program that fails or outlasts a minute is logged, and whatever it printed is still returned,
// so the caller's comparison reports the failure. Trimming drops the line end after a scanned
// address.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning() << program << args << p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestPrintVerify : public QObject {
    Q_OBJECT
private slots:
    void aPrintedTranscriptIsVerifiedByItsQrCode() {
        TestFolder f;
        test::fillCollege(f);
        test::copyShippedReports(f);
        f.addOperator("RINA", "rahasia", "ADMINISTRATOR");
        // The port must be known before printing, because the address in the letterhead ends up in
        // the QR code and the web is started later.
        const int port = freePort();
        const QString kop = QStringLiteral("nama \"AKADEMI NUSANTARA\"\nkota \"Medan\"\n"
                                           "verifikasi \"http://127.0.0.1:%1\"\n")
                                .arg(port);
        test::writeFile(f, "kop.txt", kop);
        // An office on a server prints the letterhead the server keeps.
        if (TestFolder::onServer()) {
            // The table is emptied first so that the test's letterhead is its one row.
            f.exec("delete from KopSurat");
            f.exec("insert into KopSurat (Isi) values (?)", {kop});
        }

        const QString pdf = f.path() + "/transkrip.pdf";
        QString output;
        QCOMPARE(test::runTool("tovarin-report",
                               {"Nilai Transkrip.rpt", "--dir", f.path(), "--formula",
                                "{Mahasiswa.Jurusan}='MANAJEMEN INFORMATIKA'", "--pdf", pdf},
                               &output),
                 0);
        // pdftoppm appends the page number to the prefix halaman, and with a document of under ten
        // pages page 1 is written as halaman-1.png, the name given to zbarimg.
        run("pdftoppm", {"-r", "150", "-f", "1", "-l", "1", "-png", pdf, f.path() + "/halaman"});
        const QString scanned =
            run("zbarimg", {"-q", "--raw", QDir(f.path()).filePath("halaman-1.png")});
        const QString code =
            test::scalar(f, "select Kode from Cetakan where NIM = '2501001'").toString();
        QCOMPARE(scanned, QStringLiteral("http://127.0.0.1:%1/verifikasi/%2").arg(port).arg(code));

        QProcess web;
        web.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        web.start(test::toolPath("tovarin-web"),
                  {"--dir", f.path(), "--port", QString::number(port)});
        QVERIFY(web.waitForStarted());
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(30, 0);
        // waitForStarted tells that the process runs, not that it listens, so the style sheet is
        // asked for until it arrives.
        QTRY_VERIFY_WITH_TIMEOUT(client.Get("/gaya.css"), 20000);
        // The client already holds host and port, so just /verifikasi/ and the code are taken from
        // the scanned address.
        const std::string path = QUrl(scanned).path().toStdString();
        auto page = client.Get(path);
        QVERIFY(page);
        QCOMPARE(page->status, 200);
        QString body = QString::fromStdString(page->body);
        for (const char* shown : {"Dokumen ini asli", "<dd id=\"nama\">ANDI</dd>",
                                  "<dd id=\"nim\">2501001</dd>", "<td>ALGORITMA</td>", "85,00"})
            QVERIFY2(body.contains(QLatin1String(shown)), shown);

        // The office corrects a grade of the transcript.
        f.loginAsRegistrar();
        // The stored marks become 60 while the printed copy recorded 85,00, so the same address
        // must now show a difference.
        QCOMPARE(test::runTool("tovarin-admin",
                               {"correct", "--nim", "2501001", "--kodemk", "1101", "--marks",
                                "60,60,60,60", "--reason", "salah ketik", "--operator", "RINA",
                                "--dir", f.path()},
                               &output),
                 0);
        // The page keeps the printed figures and marks the row: 3 SKS at grade A, worth 4, give
        // the 12 shown before the changed cell.
        page = client.Get(path);
        QVERIFY(page);
        body = QString::fromStdString(page->body);
        QVERIFY2(body.contains("Nilai mahasiswa ini telah berubah sejak dokumen ini dicetak"),
                 qPrintable(body));
        // (as printed: the class's grades are not final yet)
        QVERIFY(body.contains("<td>ALGORITMA</td><td>1</td><td>3</td><td>85,00</td><td>A *)</td>"
                              "<td>4</td><td>12</td><td class=\"berubah\">"));
        web.terminate();
        QVERIFY(web.waitForFinished(10000));
    }
};

QTEST_MAIN(TestPrintVerify)
#include "test_printverify.moc"
