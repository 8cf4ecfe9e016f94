#include "data/DbError.h"
#include "toolkit/EnterClicksButton.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/Keys.h"
#include "toolkit/MessageBox.h"
#include "toolkit/QtTexts.h"
#include "toolkit/Screen.h"
#include "toolkit/TextBox.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tovarin::ui;

namespace {
// A text box that counts the key presses it receives.
class CountingBox : public QLineEdit {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        ++presses;
        QLineEdit::keyPressEvent(e);
    }
};

class ProbeScreen : public Screen {
public:
    int loads = 0;
    int activations = 0;
    bool failLoad = false;

protected:
    void Form_Load() override {
        ++loads;
        if (failLoad)
            throw tovarin::data::DbError(tovarin::data::DbError::Kind::Open, "/x/DBNILAI.mdb",
                                         "locked");
    }
    void Form_Activate() override { ++activations; }
};

using Filter = void (*)(int&);
} // namespace

Q_DECLARE_METATYPE(Filter)

class TestToolkit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        MessageBox::setRecording(true);
        EnterClicksButton::install();
    }
    void init() { MessageBox::clearMessages(); }

    void keyFilters_data() {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper case: letters") << Filter(keys::upperCase) << "budi s"
                                             << "BUDI S";
        QTest::newRow("upper case: others unchanged") << Filter(keys::upperCase) << "a1-b.'x"
                                                      << "A1-B.'X";
        QTest::newRow("digits: letters and signs discarded")
            << Filter(keys::digitsOnly) << "12a3-4 ,5"
            << "12345";
        QTest::newRow("digits or enter: letters discarded") << Filter(keys::digitsOrEnter) << "9x8"
                                                            << "98";
    }
    void keyFilters() {
        QFETCH(Filter, filter);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QLineEdit box;
        onKeyPress(&box, filter);
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), expected);
    }

    void backspaceAndEnterThroughDigitFilters_data() {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<bool>("enterPasses");
        QTest::newRow("digits only") << Filter(keys::digitsOnly) << false;
        QTest::newRow("digits or enter") << Filter(keys::digitsOrEnter) << true;
    }
    void backspaceAndEnterThroughDigitFilters() {
        QFETCH(Filter, filter);
        QFETCH(bool, enterPasses);
        QLineEdit box;
        onKeyPress(&box, filter);
        QSignalSpy returns(&box, &QLineEdit::returnPressed);
        QTest::keyClicks(&box, "123");
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QString("12"));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(returns.count(), enterPasses ? 1 : 0);
    }

    void discardedKeyNeverReachesTheBox() {
        CountingBox box;
        onKeyPress(&box, keys::digitsOnly);
        QSignalSpy edits(&box, &QLineEdit::textEdited);
        QTest::keyClicks(&box, "ab");
        QCOMPARE(box.presses, 0);
        QCOMPARE(edits.count(), 0);
        QTest::keyClicks(&box, "7");
        QCOMPARE(box.presses, 1);
        QCOMPARE(box.text(), QString("7"));
    }

    void handlerSeesCharactersEnterAndEscapeOnce() {
        QLineEdit box;
        QList<int> seen;
        onKeyPress(&box, [&](int& k) { seen << k; });
        QTest::keyClicks(&box, "a1");
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClick(&box, Qt::Key_Escape);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Left);
        QTest::keyClick(&box, Qt::Key_Tab);
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(seen, QList<int>({'a', '1', key::Enter, key::Escape, key::Backspace}));
    }

    void handlerCanReplaceAKey() {
        QLineEdit box;
        onKeyPress(&box, [](int& k) {
            if (k == ',')
                k = '.';
        });
        QTest::keyClicks(&box, "1,5");
        QCOMPARE(box.text(), QString("1.5"));
    }

    void textBoxLimitsAndPasswordMask() {
        QLineEdit box;
        setMaxLength(&box, 10);
        setPasswordMask(&box);
        QTest::keyClicks(&box, "rahasia1234567");
        QCOMPARE(box.text(), QString("rahasia123"));
        QCOMPARE(box.displayText(), QString(10, QLatin1Char('X')));
    }

    void enterClicksTheFocusedButton() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QPushButton("&Simpan", &window);
        auto* second = new QPushButton("&Tutup", &window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy firstClicks(first, &QPushButton::clicked);
        QSignalSpy secondClicks(second, &QPushButton::clicked);
        second->setFocus();
        QTRY_VERIFY(second->hasFocus());
        QTest::keyClick(second, Qt::Key_Return);
        QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(second, Qt::Key_Space);
        QCOMPARE(secondClicks.count(), 3);
        QCOMPARE(firstClicks.count(), 0);
        second->setEnabled(false);
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(secondClicks.count(), 3);
    }

    void qtStandardTextsAreIndonesian() {
        installIndonesianTexts();
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QString("OK"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Batal"));
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QString("&Ya"));
        QCOMPARE(box.button(QDialogButtonBox::No)->text(), QString("&Tidak"));
    }

    void screenLoadsOnceAndReportsEngineErrors() {
        ProbeScreen screen;
        screen.failLoad = true;
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QCOMPARE(screen.loads, 1);
        QTRY_VERIFY(screen.activations >= 1);
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY(MessageBox::messages()[0].text.contains("/x/DBNILAI.mdb"));
        screen.hide();
        screen.show();
        QCOMPARE(screen.loads, 1);
        QVERIFY(screen.isVisible());
    }
};

QTEST_MAIN(TestToolkit)
#include "test_toolkit.moc"
