/*
 * Drives a modal progress dialog whose range starts as 0 to 0, a bar without a known end, until
 * progress() supplies a total.
 */
#include "BusyWork.h"

#include "MessageBox.h"
#include "Window.h"

#include <QApplication>
#include <QProgressDialog>

namespace tovarin::ui {

BusyWork::BusyWork(QWidget* screen, const QString& label)
    : m_dialog(std::make_unique<QProgressDialog>(label, QString(), 0, 0, screen)) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_dialog->setWindowTitle(MessageBox::applicationTitle());
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    // Without this, reaching the maximum would reset and hide the dialog before the object ends.
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumWidth(360);
    m_dialog->adjustSize();
    centerOnScreen(m_dialog.get());
    m_dialog->setValue(0);
}

BusyWork::~BusyWork() {
    m_dialog->hide();
    m_dialog.reset();
    QApplication::restoreOverrideCursor();
}

void BusyWork::progress(int done, int total) {
    if (total <= 0)
        return;
    if (m_dialog->maximum() != total)
        m_dialog->setMaximum(total);
    // Capped because a value past the maximum is ignored: progress(12, 10) shows 10.
    m_dialog->setValue(std::min(done, total));
}

} // namespace tovarin::ui
