#include "Screen.h"

#include "Adodc.h"
#include "DataGrid.h"
#include "EnterClicksButton.h"
#include "Guard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <vector>

namespace tovarin::ui {

namespace {
// Watches which top-level window of the program becomes active, so that a
// screen can tell whether it takes over from one of the program's dialogs.
class ActivationWatch : public QObject {
public:
    static ActivationWatch* instance() {
        static ActivationWatch* watch = nullptr;
        if (!watch && QCoreApplication::instance()) {
            watch = new ActivationWatch(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
        return watch;
    }

    // Whether the window activated last took over from a dialog of the program.
    bool fromDialog() const { return m_fromDialog; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        // Coming back from outside the program to the same window is a new
        // activation; the dialog may be gone by now, so what it was is kept.
        m_fromDialog = m_current != window && m_currentIsDialog;
        m_current = window;
        m_currentIsDialog = isDialog(window);
        return false;
    }

private:
    using QObject::QObject;

    // A dialog of the program: a message box, the print dialog, or a window
    // owned by another (the preview); a screen is never one.
    static bool isDialog(QWidget* window) {
        if (qobject_cast<Screen*>(window))
            return false;
        return qobject_cast<QDialog*>(window) || window->parentWidget() != nullptr;
    }

    QPointer<QWidget> m_current;
    bool m_currentIsDialog = false;
    bool m_fromDialog = false;
};
} // namespace

Screen::Screen(QWidget* parent) : QWidget(parent) {
    setWindowFlag(Qt::Window);
    EnterClicksButton::install();
    ActivationWatch::instance();
}

void Screen::showEvent(QShowEvent* event) {
    if (!m_loaded) {
        m_loaded = true;
        guarded(this, [this] { Form_Load(); });
    }
    QWidget::showEvent(event);
}

bool Screen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        const ActivationWatch* watch = ActivationWatch::instance();
        if (!watch || !watch->fromDialog())
            guarded(this, [this] { Form_Activate(); });
    }
    return QWidget::event(event);
}

namespace {
// The data sources of a window: those of its grids, and those it owns.
std::vector<QPointer<Adodc>> sourcesOf(QWidget* window) {
    std::vector<QPointer<Adodc>> sources;
    auto add = [&](Adodc* source) {
        if (!source)
            return;
        for (const QPointer<Adodc>& s : sources)
            if (s == source)
                return;
        sources.emplace_back(source);
    };
    for (DataGrid* grid : window->findChildren<DataGrid*>())
        add(grid->dataSource());
    for (Adodc* source : window->findChildren<Adodc*>())
        add(source);
    return sources;
}
} // namespace

void Screen::storePendingEdits() {
    for (DataGrid* grid : findChildren<DataGrid*>())
        grid->commitOpenCell();
    for (const QPointer<Adodc>& source : sourcesOf(this))
        if (source)
            source->storePending();
}

void Screen::discardPendingEdits() {
    for (DataGrid* grid : findChildren<DataGrid*>())
        grid->discardOpenCell();
    for (const QPointer<Adodc>& source : sourcesOf(this))
        if (source)
            source->CancelUpdate();
}

void Screen::closeEvent(QCloseEvent* event) {
    if (m_closeDiscards) {
        discardPendingEdits();
    } else if (!guarded(this, [this] { storePendingEdits(); })) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace tovarin::ui
