#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace tovarin::ui {

// Long work of a screen, run to its end inside one handler, shows that it is
// working: a busy cursor for as long as the object lives, and a progress
// dialog (titled "Tovarin", with `label` and no cancel button) once the work
// looks like lasting longer than half a second. The work reports through
// progress(done, total), which the Progress callbacks of the work call.
class BusyWork {
public:
    BusyWork(QWidget* screen, const QString& label);
    ~BusyWork();
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;

    void progress(int done, int total);

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace tovarin::ui
