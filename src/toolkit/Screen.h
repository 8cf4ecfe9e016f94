#pragma once

#include <QWidget>

namespace tovarin::ui {

// A window of the program. Form_Load runs once, when the window is first
// shown; Form_Activate each time it becomes the active window. Both run
// guarded: an engine error is shown in a message box and the window stays
// usable. Enter clicks a focused button in every screen.
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_loaded = false;
};

} // namespace tovarin::ui
