/*
 * Keeps a selection formula, a report file name and a window state and hands them back unchanged;
 * setting one starts nothing. setAction() ignores its argument, shows a message for the owner
 * widget and returns false.
 */
#include "ReportControl.h"

#include "shell/toolkit/MessageBox.h"

#include <QWidget>

namespace tovarin::printing {

struct ReportControl::Private {
    QWidget* owner;
    QString formula;
    QString file;
    int state = Normal;
};

// The owner doubles as QObject parent, so Qt deletes the control together with it.
ReportControl::ReportControl(QWidget* owner) : QObject(owner), d(new Private{owner, {}, {}, Normal}) {}
ReportControl::~ReportControl() { delete d; }

void ReportControl::setSelectionFormula(const QString& formula) { d->formula = formula; }
QString ReportControl::selectionFormula() const { return d->formula; }
void ReportControl::setReportFileName(const QString& path) { d->file = path; }
QString ReportControl::reportFileName() const { return d->file; }
void ReportControl::setWindowState(int state) { d->state = state; }
int ReportControl::windowState() const { return d->state; }
void ReportControl::refreshDataLocations() {}

bool ReportControl::setAction(int) {
    ui::MessageBox::show(d->owner, QStringLiteral("Mesin laporan belum tersedia."));
    return false;
}

} // namespace tovarin::printing
