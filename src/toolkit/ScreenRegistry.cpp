/*
 * Keeps one factory and at most one tracked window per menu item, and builds a screen only when
 * its item is opened. open() reuses a visible window and otherwise calls the factory; window()
 * answers from the same entry.
 */
#include "ScreenRegistry.h"

namespace tovarin::ui {

ScreenRegistry& ScreenRegistry::instance() {
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::add(const QString& item, Factory factory, bool modal) {
    m_entries.insert(item, Entry{std::move(factory), modal, {}});
}

bool ScreenRegistry::isModal(const QString& item) const {
    const auto it = m_entries.constFind(item);
    return it != m_entries.constEnd() && it->modal;
}

void ScreenRegistry::clear() {
    m_entries.clear();
}

QWidget* ScreenRegistry::window(const QString& item) const {
    const auto it = m_entries.constFind(item);
    // A window hidden but not yet deleted counts as closed here, as it does in open().
    if (it == m_entries.constEnd() || !it->window || !it->window->isVisible())
        return nullptr;
    return it->window;
}

QWidget* ScreenRegistry::open(const QString& item) {
    const auto it = m_entries.find(item);
    if (it == m_entries.end()) {
        qWarning("ScreenRegistry: no screen is registered for menu item \"%s\"", qPrintable(item));
        return nullptr;
    }
    QWidget* w = it->window;
    if (!w || !w->isVisible()) {
        if (w)
            w->deleteLater();
        w = it->factory();
        if (!w)
            return nullptr;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowFlag(Qt::Window);
        if (it->modal)
            w->setWindowModality(Qt::ApplicationModal);
        // The QPointer turns null once the closed window is deleted, so the next open() builds
        // afresh.
        it->window = w;
    }
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace tovarin::ui
