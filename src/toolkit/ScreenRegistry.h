#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tovarin::ui {

// The screens the main window opens, by the name of their menu item
// ("mnpemakai", "mnupdatemaster", ...). Each subsystem registers its screens
// at start-up; opening a menu item without a registered screen opens nothing
// and is reported as a warning, naming the item.
//
// A screen is a top-level window of its own, deleted when closed. A modal one
// blocks the other windows until it is closed; one that is not modal can stay
// open beside them. Either way a screen exists once: opening it while its
// window is open brings that window to the front.
class ScreenRegistry {
public:
    using Factory = std::function<QWidget*()>;

    static ScreenRegistry& instance();

    void add(const QString& item, Factory factory, bool modal);
    bool contains(const QString& item) const { return m_entries.contains(item); }
    bool isModal(const QString& item) const;
    void clear();

    // Opens (or brings to the front) the screen of `item`; nullptr, with a
    // warning, when none is registered.
    QWidget* open(const QString& item);
    // The open window of `item`, or nullptr.
    QWidget* window(const QString& item) const;

private:
    struct Entry {
        Factory factory;
        bool modal = false;
        QPointer<QWidget> window;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace tovarin::ui
