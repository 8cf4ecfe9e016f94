#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tovarin::printing {

class PreviewWindow;
class ReportStream;

// The report control `CR` of a window: the window sets the selection formula
// (kept until set again), the report file (application folder followed by a
// literal beginning with "\"), the preview window state, refreshes the data
// locations, and runs the report, which shows the preview window. Errors (a
// missing or faulty report file, a bad formula, an unreadable database) are
// shown in a message box in the owning window; nothing is half-printed.
class ReportControl : public QObject {
    Q_OBJECT
public:
    enum WindowState { Normal = 0, Minimized = 1, Maximized = 2 };
    enum class Action { Preview = 1 };

    explicit ReportControl(QWidget* owner);
    ~ReportControl() override;

    void setSelectionFormula(const QString& formula);
    QString selectionFormula() const;
    void setReportFileName(const QString& path);
    QString reportFileName() const;
    void setWindowState(WindowState state);
    WindowState windowState() const;
    // Points the report at the application folder's DBNILAI.mdb.
    void refreshDataLocations();
    // Preview: run the report into the preview window. Returns false when an
    // error was shown instead.
    bool setAction(Action action);
    // The whole run in one call: `file` (a name beginning with "\", e.g.
    // "\KPU.rpt") of the application folder, the formula (only when given;
    // none keeps the earlier one), a maximised preview, the data locations.
    // Returns what setAction returns.
    bool openInPreview(const QString& file, const std::optional<QString>& formula = std::nullopt);
    // A report the caller builds (of a table in memory: Engine.h) into the
    // preview window, a failure shown as setAction() shows it. Not recorded.
    bool previewReport(const std::function<std::unique_ptr<ReportStream>()>& build);
    // The preview window of the last run, while it is open.
    PreviewWindow* preview() const;

    // Test hook: while recording, a run keeps what it would print (report
    // file, formula, window state, database) and returns true without
    // building the report or opening a preview.
    struct Run {
        QString reportFile;
        QString formula;
        WindowState windowState = Normal;
        QString database; // as set by refreshDataLocations(), empty if never
    };
    static void setRecording(bool on);
    static const QList<Run>& runs();
    static void clearRuns();

private:
    struct Private;
    Private* d;
};

} // namespace tovarin::printing
