#include "WaitNotice.h"

#include "data/Waiting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <memory>

namespace tovarin::ui {

namespace {

// Painting only: windows shown, uncovered or resized are drawn; no timer
// runs, and keys and clicks are taken in and dropped (eventFilter), so that
// none typed while the clerk waited acts afterwards (an Enter pressed again
// and again would answer the message that may follow unread).
constexpr QEventLoop::ProcessEventsFlags paintingOnly = QEventLoop::X11ExcludeTimers;

bool heldBack(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

class WaitNotice final : public QObject, public data::waiting::Observer {
public:
    void begin(const QString& what) override {
        if (!onWindowThread())
            return;
        m_waiting = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
        showNote(what);
        QCoreApplication::processEvents(paintingOnly);
    }

    void still() override {
        if (!onWindowThread() || !m_waiting)
            return;
        QCoreApplication::processEvents(paintingOnly);
    }

    void end() override {
        if (!onWindowThread() || !m_waiting)
            return;
        // What was typed since the last step is dropped too.
        QCoreApplication::processEvents(paintingOnly);
        m_waiting = false;
        qApp->removeEventFilter(this);
        m_note.reset();
        QApplication::restoreOverrideCursor();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_waiting)
            return false;
        if (event->type() == QEvent::Close && event->spontaneous() && watched->isWidgetType()) {
            // A window the clerk closes now would store its pending work
            // beside the waiting statement: it stays, and can be closed after
            // the wait.
            event->ignore();
            return true;
        }
        return heldBack(event->type());
    }

private:
    static bool onWindowThread() { return qApp && QThread::currentThread() == qApp->thread(); }

    void showNote(const QString& what) {
        QWidget* over = QApplication::activeWindow();
        m_note = std::make_unique<QLabel>(what, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_note->setObjectName(QStringLiteral("LblMenunggu"));
        m_note->setAttribute(Qt::WA_ShowWithoutActivating);
        m_note->setFrameShape(QFrame::Box);
        m_note->setMargin(10);
        m_note->setAutoFillBackground(true);
        m_note->setBackgroundRole(QPalette::ToolTipBase);
        m_note->setForegroundRole(QPalette::ToolTipText);
        m_note->adjustSize();
        const QRect area = over ? over->frameGeometry()
                                : (QApplication::primaryScreen()
                                       ? QApplication::primaryScreen()->availableGeometry()
                                       : QRect(0, 0, 800, 600));
        const QSize size = m_note->size();
        m_note->move(area.center().x() - size.width() / 2,
                     area.bottom() - size.height() - area.height() / 6);
        m_note->show();
    }

    bool m_waiting = false; // only ever read and written on the window's thread
    std::unique_ptr<QLabel> m_note;
};

} // namespace

void installWaitNotice() {
    static WaitNotice* notice = [] {
        auto* n = new WaitNotice;
        data::waiting::setObserver(n);
        return n;
    }();
    (void)notice;
}

} // namespace tovarin::ui
