#include "Fixture.h"
#include "data/AppFolder.h"
#include "printing/preview/PreviewWindow.h"
#include "printing/preview/ReportControl.h"
#include "toolkit/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace tovarin;
using printing::ReportControl;
using test::TestFolder;
using ui::MessageBox;

// The report control as a print command drives it: formula, file, maximised
// state, data locations, run. Faults end in a message box in the window that
// asked and no preview; a run opens a maximised preview that draws pages only
// as they are shown.
class TestReportControl : public QObject {
    Q_OBJECT

    // A college with the shipped reports, and the report control of a
    // window that prints.
    struct Printing {
        explicit Printing(const QString& subfolder = QString()) : f(subfolder) {
            test::fillCollege(f);
            test::copyShippedReports(f);
        }
        TestFolder f;
        QWidget owner;
        ReportControl cr{&owner};
    };

    // The first semester's grades of class MI1A; the exam cards of a
    // department's first semester.
    inline static const QString classMI1A = "{matakuliah.smt}[1]='1' and {mahasiswa.kelas}='MI1A'";
    inline static const QString examCards =
        "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI' and {matakuliah.kodemk}[1]='2' and "
        "{matakuliah.smt}[1]='1'";

    // Runs `report`, a file of the application folder, as a print command does.
    static bool run(ReportControl& cr, const QString& report, const QString& formula = QString()) {
        if (!formula.isNull())
            cr.setSelectionFormula(formula);
        cr.setReportFileName(data::applicationFolder() + report);
        cr.setWindowState(ReportControl::Maximized);
        cr.refreshDataLocations();
        return cr.setAction(ReportControl::Action::Preview);
    }

private slots:
    // Qt Test calls this before every test function and again before every data row, so a message
    // left by one row cannot be counted in the next.
    void init() {
        MessageBox::setRecording(true);
        MessageBox::clearMessages();
    }

    void faultsShowAMessageAndNoPreview_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing report file") << "\\KRS.rpt"
                                             << "" << true << "Berkas laporan tidak ditemukan";
        QTest::newRow("faulty report file")
            << "\\rusak.rpt"
            << "" << true << "rusak.rpt, baris 3: jenis band tidak dikenal";
        QTest::newRow("formula with unbalanced parentheses")
            << "\\KTM.rpt"
            << "({Mahasiswa.Jurusan}='MI'" << true << "kurung buka ( tidak ditutup";
        QTest::newRow("formula naming an unknown field")
            << "\\KTM.rpt"
            << "{Mahasiswa.Jurusn}='X'" << true << "field tidak dikenal: {Mahasiswa.Jurusn}";
        QTest::newRow("unreadable database") << "\\KTM.rpt"
                                             << "" << false << "Database tidak dapat dibaca";
    }
    void faultsShowAMessageAndNoPreview() {
        QFETCH(QString, file);
        QFETCH(QString, formula);
        QFETCH(bool, withDatabase);
        QFETCH(QString, message);
        TestFolder f(QString(), withDatabase);
        test::copyShippedReports(f);
        test::writeFile(f, "rusak.rpt", "data Mahasiswa\n\nband tengah 5\nend\n");
        if (!withDatabase)
            test::writeFile(f, "DBNILAI.mdb", "bukan database");
        QWidget owner;
        ReportControl cr(&owner);
        QVERIFY(!run(cr, file, formula));
        QCOMPARE(MessageBox::messages().size(), 1);
        QVERIFY2(MessageBox::messages()[0].text.contains(message),
                 qPrintable(MessageBox::messages()[0].text));
        QCOMPARE(MessageBox::messages()[0].title, QString("Tovarin"));
        QVERIFY(!cr.preview());
    }

    void runShowsAMaximisedPreviewDrawnAsNeeded() {
        Printing p("Folder Dengan Spasi");
        p.owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.owner));
        // The name as a print command writes it, in other letter case.
        QVERIFY(run(p.cr, "\\NILAI kelas.rpt", classMI1A));
        QVERIFY(MessageBox::messages().isEmpty());
        printing::PreviewWindow* preview = p.cr.preview();
        QVERIFY(preview);
        QVERIFY(preview->isWindow());
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        QCOMPARE(preview->pageCount(), 2);
        QCOMPARE(preview->pagesDrawn(), 1);
        QVERIFY(!preview->previousAction()->isEnabled());
        preview->nextAction()->trigger();
        QCOMPARE(preview->currentPage(), 1);
        QCOMPARE(preview->pagesDrawn(), 2);
        QVERIFY(!preview->nextAction()->isEnabled());
        preview->firstAction()->trigger();
        QCOMPARE(preview->currentPage(), 0);
        const double before = preview->zoom();
        preview->zoomInAction()->trigger();
        QVERIFY(preview->zoom() > before);
        // The owner is untouched: still shown, in its own state, not the preview.
        QVERIFY(p.owner.isVisible());
        QCOMPARE(p.owner.windowState(), Qt::WindowNoState);
        QVERIFY(preview != &p.owner && !p.owner.isAncestorOf(preview));
        QVERIFY(preview->savePdf(p.f.path() + "/rincian.pdf"));
        QVERIFY(QFile::exists(p.f.path() + "/rincian.pdf"));
        QVERIFY(!preview->savePdf(p.f.path() + "/tidak/ada/rincian.pdf"));
        QCOMPARE(MessageBox::messages().size(), 1);
        // The same document as a spreadsheet, by the name's ending.
        QCOMPARE(preview->excelAction()->text(), QString("Simpan sebagai &Excel..."));
        QVERIFY(preview->saveSpreadsheet(p.f.path() + "/rincian.xlsx"));
        QVERIFY(preview->saveSpreadsheet(p.f.path() + "/rincian.csv"));
        QFile csv(p.f.path() + "/rincian.csv");
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().startsWith("\xEF\xBB\xBF"));
        QVERIFY(QFile::exists(p.f.path() + "/rincian.xlsx"));
        QVERIFY(!preview->saveSpreadsheet(p.f.path() + "/tidak/ada/rincian.xlsx"));
        QCOMPARE(MessageBox::messages().size(), 2);
        preview->close();
        QTRY_VERIFY(!p.cr.preview());
    }

    // The preview opens with the page as wide as the window; a zoom the
    // operator chooses stays while paging and resizing.
    void previewOpensFittedAndKeepsTheChosenZoom() {
        Printing p;
        QVERIFY(run(p.cr, "\\Nilai Kelas.rpt", classMI1A));
        printing::PreviewWindow* preview = p.cr.preview();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        auto* view = preview->findChild<QScrollArea*>();
        QVERIFY(view);
        const int pageWidth = view->widget()->width();
        const int viewport = view->viewport()->width();
        QVERIFY2(preview->fitsWidth() && pageWidth <= viewport && pageWidth > viewport - 60,
                 qPrintable(QString("page %1 px in %2 px").arg(pageWidth).arg(viewport)));
        QCOMPARE(preview->pagesDrawn(), 1);
        const double fitted = preview->zoom();
        preview->nextAction()->trigger();
        QCOMPARE(preview->zoom(), fitted);
        preview->zoomOutAction()->trigger();
        const double chosen = preview->zoom();
        QVERIFY(chosen < fitted);
        preview->firstAction()->trigger();
        preview->resize(preview->width() - 200, preview->height());
        QCOMPARE(preview->zoom(), chosen);
        QCOMPARE(preview->zoomBox()->currentText(), QString("%1%").arg(qRound(chosen * 100)));
        preview->fitWidthAction()->trigger();
        QVERIFY(preview->fitsWidth());
        QVERIFY(view->widget()->width() <= view->viewport()->width() &&
                view->widget()->width() > view->viewport()->width() - 60);
        preview->close();
    }

    // Every command of the preview is reached from the keyboard: the letter
    // underlined in its caption, with Alt, opens it.
    void commandsAnswerTheirUnderlinedLetter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Cetak") << int(Qt::Key_C) << "Cetak";
        QTest::newRow("Simpan sebagai PDF") << int(Qt::Key_S) << "Simpan sebagai PDF";
        QTest::newRow("Simpan sebagai Excel") << int(Qt::Key_E) << "Simpan sebagai Excel";
    }
    void commandsAnswerTheirUnderlinedLetter() {
        QFETCH(int, key);
        QFETCH(QString, dialog);
        Printing p;
        QVERIFY(run(p.cr, "\\Nilai Kelas.rpt", classMI1A));
        printing::PreviewWindow* preview = p.cr.preview();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QString opened;
        QTimer::singleShot(0, preview, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->windowTitle();
                modal->close();
            }
        });
        QTest::keyClick(preview, Qt::Key(key), Qt::AltModifier);
        QCOMPARE(opened, dialog);
        preview->activateWindow();
        QTRY_VERIFY(preview->isActiveWindow());
        QTest::keyClick(preview, Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(!p.cr.preview());
    }

    // Saving proposes the document's title with the choice made, the same
    // for the PDF and the spreadsheet (and for printing to a file); once
    // written, the status bar names the file.
    void saveProposesTheTitleAndSaysWhenWritten_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("ending");
        QTest::newRow("PDF") << "pdf"
                             << ".pdf";
        QTest::newRow("Excel") << "excel"
                               << ".xlsx";
    }
    void saveProposesTheTitleAndSaysWhenWritten() {
        QFETCH(QString, command);
        QFETCH(QString, ending);
        Printing p;
        QVERIFY(run(p.cr, "\\KPU.rpt", examCards));
        printing::PreviewWindow* preview = p.cr.preview();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        const QString name = "Kartu Peserta Ujian - KOMPUTER AKUNTANSI - 1";
        QCOMPARE(printing::documentName(preview->document()), name);
        QTemporaryDir dir;
        const QString target = dir.filePath("kartu" + ending);
        QString proposed;
        QTimer::singleShot(0, preview, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->selectFile(target);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        (command == "pdf" ? preview->pdfAction() : preview->excelAction())->trigger();
        QCOMPARE(proposed, name + ending);
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(preview->statusText(), "Tersimpan: " + QDir::toNativeSeparators(target));
        // The page shown anew says the page again.
        preview->zoomInAction()->trigger();
        QVERIFY(preview->statusText().startsWith("Halaman"));
        QVERIFY(MessageBox::messages().isEmpty());
        preview->close();
    }

    // The preview's commands show the letter Alt reaches; the keys that turn
    // the pages are written in the status bar and in the tooltips.
    void previewShowsItsKeys() {
        Printing p;
        QVERIFY(run(p.cr, "\\Nilai Kelas.rpt", classMI1A));
        printing::PreviewWindow* preview = p.cr.preview();
        auto* bar = preview->findChild<QToolBar*>();
        QVERIFY(bar);
        const QList<std::pair<QAction*, QString>> underlined{
            {preview->printAction(), "&Cetak..."},
            {preview->pdfAction(), "&Simpan sebagai PDF..."},
            {preview->excelAction(), "Simpan sebagai &Excel..."},
            {preview->closeAction(), "&Tutup"}};
        for (const auto& [action, caption] : underlined) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            QVERIFY(button);
            QCOMPARE(button->text(), caption);
        }
        auto* keys = preview->findChild<QLabel*>("pageKeys");
        QVERIFY(keys && keys->isVisible());
        for (const char* key : {"Page Up", "Page Down", "Ctrl+Home", "Ctrl+End"})
            QVERIFY2(keys->text().contains(key), key);
        for (QAction* a : {preview->nextAction(), preview->previousAction(), preview->firstAction(),
                           preview->lastAction()})
            QVERIFY2(a->toolTip().contains(a->shortcut().toString(QKeySequence::NativeText)),
                     qPrintable(a->toolTip()));
        preview->close();
    }

    void formulaIsKeptUntilSetAgain() {
        Printing p;
        QVERIFY(run(p.cr, "\\KTM.rpt", "{Mahasiswa.Jurusan}='KOMPUTER AKUNTANSI'"));
        QCOMPARE(p.cr.preview()->document().rows.count(), 2);
        // A command without a filter sets none: the earlier one still applies.
        QVERIFY(run(p.cr, "\\KTM.rpt"));
        QCOMPARE(p.cr.preview()->document().rows.count(), 2);
        QVERIFY(run(p.cr, "\\KTM.rpt", "{Mahasiswa.Kelas}='MI1A'"));
        QCOMPARE(p.cr.preview()->document().rows.count(), 2);
        QCOMPARE(test::detailValues(p.cr.preview()->document(), 0, "Mahasiswa.NIM"),
                 (QStringList{"2501001", "2501002"}));
    }

    void formTakesNoKeptFormula() {
        Printing p;
        QVERIFY(run(p.cr, "\\KPU.rpt", examCards));
        QCOMPARE(
            test::detailValues(p.cr.preview()->document(), 0, "Mahasiswa.NIM/MataKuliah.KodeMK"),
            (QStringList{"2502001/2101", "2502002/2101"}));
        // The grade-list form sets no formula: the exam card's is still held,
        // names a table the form does not read, and is not applied.
        QVERIFY(run(p.cr, "\\form daftar nilai.rpt"));
        QVERIFY(MessageBox::messages().isEmpty());
        QTRY_VERIFY(p.cr.preview()->layoutDone());
        QCOMPARE(p.cr.preview()->pageCount(), 3);
        QCOMPARE(p.cr.preview()->document().rows.count(), 5);
    }
};

// The tests open widgets, so this main function creates a `QApplication`.
QTEST_MAIN(TestReportControl)
#include "test_reportcontrol.moc"
