#pragma once

#include "printing/Document.h"
#include "printing/Engine.h"
#include "printing/Verification.h"

#include <QImage>
#include <QMainWindow>

#include <map>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace tovarin::printing {

class ReportError;

// The preview of a report: one page at a time, drawn only when it is shown;
// page navigation, zoom, printing through the system's print dialog and
// saving as PDF or as a spreadsheet. A window of its own beside the window that ran the report.
// Opened on a report still being laid out, it shows the pages laid out so far
// and lays out the rest a little at a time while the window stays usable;
// the page count settles when the layout ends. Printed or saved as PDF before
// then, the pages are laid out again as they are drawn, each let go once
// drawn, while its own layout waits (drawPages()); a copy with verification
// codes is read twice, its codes first (printStreamed()).
class PreviewWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PreviewWindow(std::shared_ptr<const Document> doc, QWidget* parent = nullptr);
    // A report whose first page (or none) is laid out: the rest follows.
    explicit PreviewWindow(std::unique_ptr<ReportStream> stream, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    const Document& document() const { return *m_doc; }
    int pageCount() const { return int(m_doc->pages.size()); }
    int currentPage() const { return m_page; } // 0-based
    double zoom() const { return m_zoom; }     // 1.0 = actual size
    // How many pages have been drawn so far (pages are drawn when shown).
    int pagesDrawn() const { return m_drawn; }
    // Whether every page is laid out.
    bool layoutDone() const { return !m_stream; }
    // Lays out the rest at once (before printing or saving). False when the
    // database failed on the way: that was told and the window closes.
    bool finishLayout();

    void showPage(int index);
    // The operator's zoom: kept from page to page until chosen again.
    void setZoom(double zoom);
    // Fits the page to the window's width; the preview opens so and keeps
    // fitting while the window is resized, until a zoom is chosen.
    void fitWidth();
    bool fitsWidth() const { return m_fitWidthMode; }
    // Writes the PDF; a failure is shown in a message box, success in the
    // status bar with the file's name. Returns success.
    bool savePdf(const QString& path);
    // Prints the pages the printer's range asks for (what the print dialog
    // chose); a failure is shown in a message box. Returns success.
    bool printTo(QPrinter& printer);
    // Writes the document's data as .xlsx, or as CSV for a name ending in
    // ".csv"; a failure is shown in a message box, success in the status
    // bar. Returns success.
    bool saveSpreadsheet(const QString& path);
    // The status bar's note: page, records and zoom, or the file just saved.
    QString statusText() const;

    QAction* firstAction() const { return m_first; }
    QAction* previousAction() const { return m_previous; }
    QAction* nextAction() const { return m_next; }
    QAction* lastAction() const { return m_last; }
    QAction* zoomInAction() const { return m_zoomIn; }
    QAction* zoomOutAction() const { return m_zoomOut; }
    QAction* printAction() const { return m_print; }
    QAction* pdfAction() const { return m_pdf; }
    QAction* excelAction() const { return m_excel; }
    QAction* closeAction() const { return m_close; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyZoom(double zoom);
    void fitNow();
    void print();
    void saveAsPdf();
    void saveAsSpreadsheet();
    void saved(const QString& path);
    void refresh();
    double dpi() const;
    void setUp();
    // Lays out for a moment, then lets the window's events be handled.
    void layOutMore();
    bool layOut(int budgetMs);
    std::optional<Reading> readings();
    template <typename Whole, typename Streamed> bool drawCopy(Whole whole, Streamed streamed);
    template <typename Draw> bool drawPages(Draw draw);
    void failed(const ReportError& error);
    void pagesAdded();
    void refreshStatus();

    std::shared_ptr<const Document> m_doc;
    std::unique_ptr<ReportStream> m_stream; // while pages are still laid out
    int m_page = 0;
    double m_zoom = 1.0;
    int m_drawn = 0;
    bool m_fitWidthMode = true;
    std::map<std::pair<int, int>, QImage> m_cache; // (page, dpi) -> image, a few kept

    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageOf = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_keys = nullptr; // the page keys, always shown
    QAction* m_first = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    QAction* m_fitWidth = nullptr;
    QAction* m_print = nullptr;
    QAction* m_pdf = nullptr;
    QAction* m_excel = nullptr;
    QAction* m_close = nullptr;

public:
    QAction* fitWidthAction() const { return m_fitWidth; }
    QComboBox* zoomBox() const { return m_zoomBox; }
};

} // namespace tovarin::printing
