#include "Screen.h"

#include "Adodc.h"
#include "DataGrid.h"
#include "Guard.h"
#include "Keyboard.h"
#include "WaitNotice.h"
#include "data/DbError.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <vector>

namespace tovarin::ui {

namespace {
// Watches which top-level window of the program becomes active, so that a
// screen can tell whether activation is handed back to it by one of its own
// dialogs.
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

    // Whether the window activated last took over from a dialog of `screen`:
    // one it owns (directly or through another dialog, as the print dialog of
    // its preview), or one that has no owner at all.
    bool handedBackTo(const Screen* screen) const {
        return m_previous.dialog && (m_previous.ownerless || m_previous.owner == screen);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        // Coming back from outside the program to the same window is a new
        // activation. The dialog may be gone by now, so what it was is kept.
        m_previous = m_current == window ? Seen() : m_currentSeen;
        m_current = window;
        m_currentSeen = seen(window);
        return false;
    }

private:
    using QObject::QObject;

    struct Seen {
        bool dialog = false;
        bool ownerless = false;
        QPointer<QWidget> owner; // the screen the dialog belongs to
    };

    // A dialog of the program is a message box, the print dialog, a popup or
    // a window owned by another (the preview); a screen is never one.
    static Seen seen(QWidget* window) {
        Seen s;
        if (qobject_cast<Screen*>(window))
            return s;
        s.dialog = qobject_cast<QDialog*>(window) || window->parentWidget() != nullptr;
        s.ownerless = window->parentWidget() == nullptr;
        for (QWidget* w = window->parentWidget(); w && !s.owner;) {
            QWidget* top = w->window();
            if (qobject_cast<Screen*>(top))
                s.owner = top;
            w = top->parentWidget();
        }
        return s;
    }

    QPointer<QWidget> m_current;
    Seen m_currentSeen;
    Seen m_previous;
};
} // namespace

Screen::Screen(QWidget* parent) : QWidget(parent) {
    setWindowFlag(Qt::Window);
    installKeyboard();
    installWaitNotice();
    ActivationWatch::instance();
}

Screen::~Screen() {
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void Screen::showEvent(QShowEvent* event) {
    m_shown = true;
    if (!m_loaded) {
        m_loaded = true;
        guarded(this, [this] { Form_Load(); });
    }
    QWidget::showEvent(event);
}

bool Screen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // The first activation after the window is shown is always a new one.
        const ActivationWatch* watch = ActivationWatch::instance();
        const bool fresh = m_shown;
        m_shown = false;
        if (fresh || !watch || !watch->handedBackTo(this)) {
            ++m_activations;
            guarded(this, [this] { Form_Activate(); });
        }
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
    bool unreachable = false;
    if (m_closeDiscards) {
        discardPendingEdits();
    } else if (!guarded(this, [&] {
                   try {
                       storePendingEdits();
                   } catch (const data::DbError& e) {
                       unreachable = e.unreachable();
                       throw;
                   }
               })) {
        if (!unreachable) {
            event->ignore();
            return;
        }
        // The database is away: the window closes all the same, without
        // what could not be stored (the message has said so).
        discardPendingEdits();
    }
    QWidget::closeEvent(event);
}

} // namespace tovarin::ui
