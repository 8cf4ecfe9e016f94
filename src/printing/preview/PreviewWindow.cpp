#include "PreviewWindow.h"

#include "PrintDocument.h"
#include "printing/Export.h"
#include "printing/Render.h"
#include "printing/ReportError.h"
#include "printing/Verification.h"
#include "toolkit/MessageBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <cmath>

namespace tovarin::printing {

namespace {
constexpr double minZoom = 0.25;
constexpr double maxZoom = 4.0;
constexpr double screenDpi = 96.0;
const double zoomSteps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};
// What the print dialog offers while the page count is not known yet.
constexpr int unknownPageCount = 99999;

// The wait cursor while the window works.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
} // namespace

PreviewWindow::PreviewWindow(std::shared_ptr<const Document> doc, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_doc(std::move(doc)) {
    setUp();
}

PreviewWindow::PreviewWindow(std::unique_ptr<ReportStream> stream, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_doc(stream->shared()), m_stream(std::move(stream)) {
    setUp();
    if (m_stream && m_stream->done())
        m_stream.reset();
    if (m_stream)
        QTimer::singleShot(0, this, &PreviewWindow::layOutMore);
}

void PreviewWindow::setUp() {
    const QString title = m_doc->report.title.isEmpty() ? m_doc->report.file : m_doc->report.title;
    setWindowTitle(QStringLiteral("Pratinjau - %1").arg(title));

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel(m_scroll);
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setStyleSheet(QStringLiteral("margin: 12px;"));
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);
    setCentralWidget(m_scroll);

    QToolBar* bar = addToolBar(QStringLiteral("Pratinjau"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_print = bar->addAction(QStringLiteral("&Cetak..."));
    m_print->setShortcut(QKeySequence::Print);
    m_pdf = bar->addAction(QStringLiteral("&Simpan sebagai PDF..."));
    m_pdf->setShortcut(QKeySequence::Save);
    m_excel = bar->addAction(QStringLiteral("Simpan sebagai &Excel..."));
    m_excel->setToolTip(QStringLiteral("Data laporan sebagai lembar kerja Excel (.xlsx) atau CSV"));
    bar->addSeparator();
    m_first = bar->addAction(QStringLiteral("|< Pertama"));
    m_first->setToolTip(QStringLiteral("Halaman pertama"));
    m_first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_previous = bar->addAction(QStringLiteral("< Sebelumnya"));
    m_previous->setToolTip(QStringLiteral("Halaman sebelumnya"));
    m_previous->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setRange(1, std::max(1, pageCount()));
    m_pageBox->setToolTip(QStringLiteral("Nomor halaman"));
    bar->addWidget(m_pageBox);
    m_pageOf = new QLabel(QStringLiteral(" dari %1 ").arg(pageCount()), bar);
    bar->addWidget(m_pageOf);
    m_next = bar->addAction(QStringLiteral("Berikutnya >"));
    m_next->setToolTip(QStringLiteral("Halaman berikutnya"));
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_last = bar->addAction(QStringLiteral("Terakhir >|"));
    m_last->setToolTip(QStringLiteral("Halaman terakhir"));
    m_last->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    bar->addSeparator();
    m_zoomOut = bar->addAction(QStringLiteral("Perkecil"));
    m_zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_zoomBox = new QComboBox(bar);
    for (double z : zoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(int(std::lround(z * 100))), z);
    m_zoomBox->setToolTip(QStringLiteral("Ukuran tampilan"));
    bar->addWidget(m_zoomBox);
    m_zoomIn = bar->addAction(QStringLiteral("Perbesar"));
    m_zoomIn->setShortcut(QKeySequence::ZoomIn);
    m_fitWidth = bar->addAction(QStringLiteral("Selebar Halaman"));
    m_fitWidth->setToolTip(QStringLiteral("Sesuaikan dengan lebar jendela"));
    bar->addSeparator();
    m_close = bar->addAction(QStringLiteral("&Tutup"));
    m_close->setShortcut(QKeySequence(Qt::Key_Escape));
    // Alt with the underlined letter runs the command, also when the window
    // is too narrow to show its button. The button shows the letter
    // underlined (its caption is the icon text with the "&") and leaves the
    // key to the command.
    for (QAction* a : {m_print, m_pdf, m_excel, m_close}) {
        a->setShortcuts(a->shortcuts() << QKeySequence::mnemonic(a->text()));
        a->setIconText(a->text());
        if (auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(a)))
            button->setShortcut(QKeySequence());
    }
    // Every command's keys in its tooltip.
    for (QAction* a : bar->actions()) {
        if (a->shortcut().isEmpty())
            continue;
        const QString tip = a->toolTip().isEmpty() ? a->iconText() : a->toolTip();
        a->setToolTip(
            QStringLiteral("%1 (%2)").arg(QString(tip).remove(QLatin1Char('&')),
                                          a->shortcut().toString(QKeySequence::NativeText)));
    }

    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    m_keys = new QLabel(
        QStringLiteral("Page Up/Page Down: halaman sebelumnya/berikutnya    Ctrl+Home/Ctrl+End: "
                       "pertama/terakhir "),
        this);
    m_keys->setObjectName(QStringLiteral("pageKeys"));
    statusBar()->addPermanentWidget(m_keys);

    connect(m_first, &QAction::triggered, this, [this] { showPage(0); });
    connect(m_previous, &QAction::triggered, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QAction::triggered, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QAction::triggered, this, [this] { showPage(pageCount() - 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(m_zoomIn, &QAction::triggered, this, [this] {
        for (double z : zoomSteps)
            if (z > m_zoom + 0.01) {
                setZoom(z);
                return;
            }
    });
    connect(m_zoomOut, &QAction::triggered, this, [this] {
        for (auto it = std::rbegin(zoomSteps); it != std::rend(zoomSteps); ++it)
            if (*it < m_zoom - 0.01) {
                setZoom(*it);
                return;
            }
    });
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int index) { setZoom(m_zoomBox->itemData(index).toDouble()); });
    connect(m_fitWidth, &QAction::triggered, this, &PreviewWindow::fitWidth);
    connect(m_print, &QAction::triggered, this, &PreviewWindow::print);
    connect(m_pdf, &QAction::triggered, this, &PreviewWindow::saveAsPdf);
    connect(m_excel, &QAction::triggered, this, &PreviewWindow::saveAsSpreadsheet);
    connect(m_close, &QAction::triggered, this, &QWidget::close);

    m_zoomBox->setCurrentIndex(2);
    // The first page is drawn when the window shows, at the width it has then.
}

PreviewWindow::~PreviewWindow() = default;

namespace {
// How long the layout runs before the window handles its events again.
constexpr int layoutSliceMs = 30;
} // namespace

void PreviewWindow::layOutMore() {
    if (!m_stream)
        return;
    if (layOut(layoutSliceMs) && m_stream)
        QTimer::singleShot(0, this, &PreviewWindow::layOutMore);
}

// Returns false when the database failed: told, and the window closes.
bool PreviewWindow::layOut(int budgetMs) {
    QElapsedTimer timer;
    timer.start();
    const int before = pageCount();
    try {
        auto inTime = [&] { return budgetMs < 0 || timer.elapsed() < budgetMs; };
        // The records first: the database is read in the time a whole read
        // takes, not held while the pages are laid out.
        while (inTime() && m_stream->readAhead()) {
        }
        bool more = true;
        while (more && inTime())
            more = m_stream->step();
        if (!more)
            m_stream.reset();
    } catch (const ReportError& e) {
        failed(e);
        return false;
    }
    if (pageCount() != before || !m_stream)
        pagesAdded();
    else
        refreshStatus();
    return true;
}

void PreviewWindow::failed(const ReportError& error) {
    m_stream.reset();
    ui::MessageBox::show(this, error.message());
    close();
}

bool PreviewWindow::finishLayout() {
    if (!m_stream)
        return true;
    const BusyCursor busy;
    return layOut(-1);
}

// The readings a copy is drawn from while the layout is not done: streams
// that lay the pages out again as they are drawn, each let go once drawn;
// an empty Reading once every page is laid out (the copy is drawn from the
// pages held). Once every record is read, the pages are laid out again from
// them. Before, on a database where a read held open keeps clerks from
// storing (the file), the records not read yet are read first, in the time
// a whole read takes: the database is let go before the first page is
// drawn. Elsewhere the report is read again as it is drawn, beside the
// preview's own reading. None when the database failed (told; the window
// closes).
std::optional<Reading> PreviewWindow::readings() {
    if (!m_stream)
        return Reading();
    if (m_stream->canReadAgain() && !m_stream->recordsRead())
        return Reading([stream = m_stream.get()] { return stream->readAgain(); });
    try {
        while (m_stream->readAhead()) {
        }
    } catch (const ReportError& e) {
        failed(e);
        return std::nullopt;
    }
    refreshStatus();
    return Reading([doc = m_doc] { return ReportStream::again(*doc); });
}

// A copy drawn by `whole` from the pages held once all are laid out, by
// `streamed` from readings() before. False when the database failed or
// drawing threw ReportError (told).
template <typename Whole, typename Streamed>
bool PreviewWindow::drawCopy(Whole whole, Streamed streamed) {
    const BusyCursor busy;
    const auto read = readings();
    if (!read)
        return false;
    try {
        if (*read)
            streamed(*read);
        else
            whole();
        return true;
    } catch (const ReportError& e) {
        ui::MessageBox::show(this, e.message());
        return false;
    }
}

// The document's pages handed to `draw`, for a copy: the pages held, or a
// reading's stream (drawCopy()).
template <typename Draw> bool PreviewWindow::drawPages(Draw draw) {
    return drawCopy([&] { draw(*m_doc); }, [&](const Reading& read) { draw(*read()); });
}

void PreviewWindow::pagesAdded() {
    {
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setRange(1, std::max(1, pageCount()));
    }
    m_pageOf->setText(QStringLiteral(" dari %1 ").arg(pageCount()));
    if (m_view->pixmap().isNull())
        refresh();
    else
        refreshStatus();
}

QString PreviewWindow::statusText() const {
    return m_status->text();
}

// Pixels per inch for the page image: 96 at 100%, times the screen's pixel ratio so that dense
// screens get a sharp image. For A4, 210 x 297 mm is about 96.7 square inches, so the limit is
// about 814 dpi; 400% at ratio 2 asks for 768 and stays below it.
double PreviewWindow::dpi() const {
    // A page image stays below 64 million pixels, whatever the paper and zoom.
    const double inches = m_doc->report.pageWidth() * m_doc->report.pageHeight() / (25.4 * 25.4);
    const double limit = inches > 0 ? std::sqrt(64e6 / inches) : screenDpi;
    return std::min(screenDpi * m_zoom * devicePixelRatioF(), limit);
}

void PreviewWindow::showPage(int index) {
    // Stepping before the first or past the last page stays on that page. The inner max keeps the
    // upper bound at 0 when there are no pages, as std::clamp needs ordered bounds.
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    // The same page is skipped only once something has been drawn; otherwise the first page would
    // never appear by this path.
    if (index == m_page && !m_view->pixmap().isNull())
        return;
    m_page = index;
    refresh();
}

// A zoom the user picks ends fitting to the width; otherwise the next resize would replace it.
void PreviewWindow::setZoom(double zoom) {
    m_fitWidthMode = false;
    applyZoom(zoom);
}

void PreviewWindow::applyZoom(double zoom) {
    zoom = std::clamp(zoom, minZoom, maxZoom);
    if (std::fabs(zoom - m_zoom) < 1e-6)
        return;
    m_zoom = zoom;
    refresh();
}

// The mode stays on after this call, so later resizes fit again until setZoom() ends it.
void PreviewWindow::fitWidth() {
    m_fitWidthMode = true;
    fitNow();
}

void PreviewWindow::fitNow() {
    // The page's width and the view's margin (12 px each side) within the
    // viewport, with room for a vertical scroll bar.
    const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
    const double available = m_scroll->viewport()->width() - 24 - bar;
    // For A4, 210 mm is about 794 px at 100%. A viewport of 900 px with a 17 px scroll bar leaves
    // 859, which gives a zoom of about 1.08.
    const double pageWidthAtOne = m_doc->report.pageWidth() / 25.4 * screenDpi;
    if (available > 50 && pageWidthAtOne > 0) {
        const double zoom = std::clamp(available / pageWidthAtOne, minZoom, maxZoom);
        // Unlike applyZoom(), this also draws when the zoom is unchanged but no page has been
        // drawn yet. A viewport too narrow for the test above leaves the zoom as it is.
        if (std::fabs(zoom - m_zoom) >= 1e-6 || m_view->pixmap().isNull()) {
            m_zoom = zoom;
            refresh();
        }
    }
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Before the window is visible its width is not final; showEvent() does the first fit.
    if (m_fitWidthMode && isVisible())
        fitNow();
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Laid out now, so the viewport has its width.
    if (QLayout* l = layout())
        l->activate();
    if (m_fitWidthMode)
        fitNow();
    // Covers the first showing when fitting is off or fitNow() found too little room. A window
    // shown again keeps its image.
    if (m_view->pixmap().isNull())
        refresh();
}

void PreviewWindow::refresh() {
    if (pageCount() == 0)
        return;
    const int d = int(std::lround(dpi()));
    const auto key = std::make_pair(m_page, d);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        if (m_cache.size() >= 6)
            m_cache.clear();
        QImage image = pageImage(*m_doc, m_page, d);
        image.setDevicePixelRatio(devicePixelRatioF());
        it = m_cache.emplace(key, std::move(image)).first;
        ++m_drawn;
    }
    m_view->setPixmap(QPixmap::fromImage(it->second));
    m_view->adjustSize();
    m_scroll->verticalScrollBar()->setValue(0);

    const QSignalBlocker blockPage(m_pageBox);
    m_pageBox->setValue(m_page + 1);
    const QSignalBlocker blockZoom(m_zoomBox);
    const QString zoomText = QStringLiteral("%1%").arg(int(std::lround(m_zoom * 100)));
    // A zoom between the steps (fitted to the width) is shown as an entry
    // of its own at the end of the list.
    if (m_zoomBox->count() > int(std::size(zoomSteps)))
        m_zoomBox->removeItem(m_zoomBox->count() - 1);
    int zi = m_zoomBox->findText(zoomText);
    if (zi < 0) {
        m_zoomBox->addItem(zoomText, m_zoom);
        zi = m_zoomBox->count() - 1;
    }
    m_zoomBox->setCurrentIndex(zi);
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_zoomIn->setEnabled(m_zoom < zoomSteps[std::size(zoomSteps) - 1] - 0.01);
    m_zoomOut->setEnabled(m_zoom > zoomSteps[0] + 0.01);
    refreshStatus();
}

// The page, the pages and records laid out so far and the zoom.
void PreviewWindow::refreshStatus() {
    m_next->setEnabled(m_page + 1 < pageCount());
    m_last->setEnabled(m_page + 1 < pageCount());
    QString text = QStringLiteral("Halaman %1 dari %2    %3 data    %4")
                       .arg(m_page + 1)
                       .arg(pageCount())
                       .arg(m_doc->rows.count())
                       .arg(QStringLiteral("%1%").arg(int(std::lround(m_zoom * 100))));
    // The counts so far, while the rest is still being laid out.
    if (m_stream)
        text += QStringLiteral("    menyusun halaman...");
    m_status->setText(text);
}

void PreviewWindow::print() {
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a file proposes the name that saving proposes.
    printer.setDocName(documentName(*m_doc));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Cetak"));
    // While the layout goes on, any page may be asked for; the range
    // proposed is the pages laid out so far.
    dialog.setMinMax(1, layoutDone() ? std::max(1, pageCount()) : unknownPageCount);
    dialog.setFromTo(1, std::max(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    printTo(printer);
}

bool PreviewWindow::printTo(QPrinter& printer) {
    if (!verifies(m_doc->report))
        return drawPages([&](auto& pages) { printDocument(pages, printer); });
    // A copy that carries verification codes: every code is recorded, in
    // one transaction, before a page is printed; while the layout is not
    // done, the codes of the printer's range are read first.
    const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    return drawCopy(
        [&] {
            PrintedCopy copy(*m_doc);
            copy.issueAll();
            printDocument(*m_doc, printer);
        },
        [&](const Reading& read) {
            printStreamed(
                read, [&](ReportStream& stream) { printDocument(stream, printer); },
                range ? printer.fromPage() : 1,
                range && printer.toPage() > 0 ? printer.toPage() : -1);
        });
}

// The message stays until the next refresh() writes the page status over it.
void PreviewWindow::saved(const QString& path) {
    m_status->setText(QStringLiteral("Tersimpan: %1").arg(QDir::toNativeSeparators(path)));
}

bool PreviewWindow::savePdf(const QString& path) {
    // As printing: every code recorded before the file is written.
    const bool written = verifies(m_doc->report)
                             ? drawCopy([&] { writePrintedPdf(*m_doc, path); },
                                        [&](const Reading& read) { writePrintedPdf(read, path); })
                             : drawPages([&](auto& pages) { writePdf(pages, path); });
    if (!written)
        return false;
    saved(path);
    return true;
}

bool PreviewWindow::saveSpreadsheet(const QString& path) {
    if (!finishLayout())
        return false;
    try {
        if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            writeCsv(*m_doc, path);
        else
            writeXlsx(*m_doc, path);
        saved(path);
        return true;
    } catch (const ReportError& e) {
        ui::MessageBox::show(this, e.message());
        return false;
    }
}

void PreviewWindow::saveAsSpreadsheet() {
    const QString excel = QStringLiteral("Lembar kerja Excel (*.xlsx)");
    const QString csv = QStringLiteral("CSV, dipisah titik koma (*.csv)");
    // Passed to the dialog as the filter selected at first, and holds the user's filter
    // afterwards.
    QString chosen = excel;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Simpan sebagai Excel"),
        QDir::home().filePath(documentName(*m_doc) + QStringLiteral(".xlsx")),
        excel + QStringLiteral(";;") + csv, &chosen);
    if (path.isEmpty())
        return;
    // Used only when the name has neither ending: "nilai" under the CSV filter becomes nilai.csv,
    // and "nilai.v2" under Excel becomes nilai.v2.xlsx. A typed ending wins over the filter, so
    // "nilai.csv" is written as CSV even under Excel.
    const QString ending = chosen == csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) &&
        !path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        path += ending;
    saveSpreadsheet(path);
}

void PreviewWindow::saveAsPdf() {
    const QString name = documentName(*m_doc);
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Simpan sebagai PDF"),
        QDir::home().filePath(name + QStringLiteral(".pdf")), QStringLiteral("Berkas PDF (*.pdf)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // A name ending in .PDF is kept as typed; "laporan" becomes laporan.pdf.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    savePdf(path);
}

} // namespace tovarin::printing
