/*
 * Keeps the settings of a report run and turns them into a preview window. openInPreview() fills
 * in the settings and calls setAction(), which either records the run or hands previewReport() a
 * function that builds the stream from them. previewReport() lays out pages until the first one
 * exists, then gives the stream to a new window. An exception up to that point becomes a message
 * box and a false result, with no window opened. The recording switch and the recorded runs are
 * shared by all controls.
 */
#include "ReportControl.h"

#include "PreviewWindow.h"
#include "data/AppFolder.h"
#include "data/DbError.h"
#include "printing/Engine.h"
#include "printing/ReportError.h"
#include "toolkit/MessageBox.h"

#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace tovarin::printing {

namespace {
bool recordingRuns = false;
QList<ReportControl::Run>& recordedRuns() {
    static QList<ReportControl::Run> runs;
    return runs;
}
} // namespace

void ReportControl::setRecording(bool on) {
    recordingRuns = on;
}
const QList<ReportControl::Run>& ReportControl::runs() {
    return recordedRuns();
}
void ReportControl::clearRuns() {
    recordedRuns().clear();
}

struct ReportControl::Private {
    QWidget* owner = nullptr;
    QString formula;
    QString file;
    WindowState state = Normal;
    // While this is empty, a real run looks the path up itself when it builds the request.
    QString database; // set by refreshDataLocations()
    // Turns null by itself when the window is deleted, so preview() never returns a dangling
    // pointer.
    QPointer<PreviewWindow> preview;
};

ReportControl::ReportControl(QWidget* owner) : QObject(owner), d(new Private) {
    d->owner = owner;
}
ReportControl::~ReportControl() {
    delete d;
}

void ReportControl::setSelectionFormula(const QString& formula) {
    d->formula = formula;
}
QString ReportControl::selectionFormula() const {
    return d->formula;
}
void ReportControl::setReportFileName(const QString& path) {
    d->file = path;
}
QString ReportControl::reportFileName() const {
    return d->file;
}
void ReportControl::setWindowState(WindowState state) {
    d->state = state;
}
ReportControl::WindowState ReportControl::windowState() const {
    return d->state;
}
void ReportControl::refreshDataLocations() {
    d->database = reportDatabasePath();
}
PreviewWindow* ReportControl::preview() const {
    return d->preview;
}

bool ReportControl::openInPreview(const QString& file, const std::optional<QString>& formula) {
    // An empty string that is passed in still replaces the earlier formula; only a missing one
    // keeps it.
    if (formula)
        setSelectionFormula(*formula);
    setReportFileName(data::applicationFolder() + file);
    setWindowState(Maximized);
    refreshDataLocations();
    return setAction(Action::Preview);
}

bool ReportControl::setAction(Action action) {
    if (action != Action::Preview)
        return false;
    if (recordingRuns) {
        // The database is recorded as it stands, without the look-up a real run makes for an empty
        // one.
        recordedRuns().append(Run{d->file, d->formula, d->state, d->database});
        return true;
    }
    // The function is called before previewReport() returns, so capturing this is enough and the
    // settings are read as they are now.
    return previewReport([this] {
        ReportRequest request;
        request.reportFile = d->file;
        request.formula = d->formula;
        request.databasePath = d->database.isEmpty() ? reportDatabasePath() : d->database;
        return std::make_unique<ReportStream>(request);
    });
}

bool ReportControl::previewReport(const std::function<std::unique_ptr<ReportStream>()>& build) {
    std::unique_ptr<ReportStream> stream;
    try {
        // Building happens inside the try, so a failure in the caller's function is reported like
        // one in the layout. A report without pages ends the loop when step() returns false, and
        // the window opens with none.
        stream = build();
        // The preview opens on the first page; the window lays out the rest.
        while (stream->document().pages.empty() && stream->step()) {
        }
    } catch (const ReportError& e) {
        ui::MessageBox::show(d->owner, e.message());
        return false;
    } catch (const data::DbError& e) {
        ui::MessageBox::show(d->owner, e.message());
        return false;
    } catch (const std::exception& e) {
        // The program's own detail (English as often as not) is for the
        // administrator.
        ui::MessageBox::show(
            d->owner,
            QStringLiteral("Laporan tidak dapat dibuat.\r") + data::DbError::passOn() +
                data::DbError::forAdministrator(QString(), QString::fromLocal8Bit(e.what())));
        return false;
    }
    // The preview belongs to the owner's window, so a modal print window does
    // not block it, yet it is a window of its own.
    auto* window = new PreviewWindow(std::move(stream), d->owner ? d->owner->window() : nullptr);
    // The window deletes itself on closing. A later run only points d->preview at its own window;
    // one still open stays open.
    window->setAttribute(Qt::WA_DeleteOnClose);
    d->preview = window;
    switch (d->state) {
    case Maximized:
        // Also fill the screen where no window manager maximises it.
        if (const QScreen* screen = window->screen())
            window->setGeometry(screen->availableGeometry());
        window->showMaximized();
        break;
    case Minimized:
        window->showMinimized();
        break;
    default:
        window->show();
        break;
    }
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace tovarin::printing
