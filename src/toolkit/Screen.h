#pragma once

#include <QWidget>

namespace tovarin::ui {

// A window of the program. Form_Load runs once, when the window is first
// shown; Form_Activate each time it becomes the active window from another
// window of the program or from outside it. Activation handed back by the
// window's own dialogs (message boxes, the preview and its print dialog,
// popups) when they close is not a new activation: a value just typed, or an
// error just shown, stays. Both run guarded: an engine error is shown in a message box
// (once per activation) and the window stays usable. The keyboard works as
// Keyboard.h says in every screen (Enter clicks a focused button, Alt+letter
// types nothing, a focus move by the program shows the focus).
// A statement that waits for another program's lock shows it as
// WaitNotice.h says.
//
// Closing the window stores what is pending in its grids, as leaving the row
// would: an open cell is committed (after-edit included) and each data source's
// changed row is stored (a new row nobody typed into is dropped). This runs
// guarded: on an engine error the error is shown and the window stays open,
// unless the database could not be reached at all (the server gone, the file
// locked): then the window closes all the same, without what was pending.
// A window whose close must drop pending edits instead calls
// setCloseDiscardsPendingEdits(true). A screen overriding closeEvent calls
// Screen::closeEvent and stops when the event was ignored.
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);
    // The window's own controls no longer reach it: what they signal while
    // they are taken down (a grid's open cell closing as the focus leaves)
    // finds no slot of a window that is gone already.
    ~Screen() override;

    void setCloseDiscardsPendingEdits(bool discard) { m_closeDiscards = discard; }
    bool closeDiscardsPendingEdits() const { return m_closeDiscards; }

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    // Inside Form_Activate: whether this is the window's first activation, the
    // one that follows its opening. Windows that prepare their grids only when
    // they open (and keep what was typed when the operator comes back) ask it.
    bool isFirstActivation() const { return m_activations == 1; }

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void storePendingEdits();
    void discardPendingEdits();

    bool m_loaded = false;
    bool m_shown = false; // shown and not yet activated since
    int m_activations = 0;
    bool m_closeDiscards = false;
};

} // namespace tovarin::ui
