/*
 * Plays the operator of a print window. One function builds and shows the window whose class name
 * it gets; the other splits textual steps into verb, control and text, finds the control among the
 * window's children by object name, and sends it simulated keys or clicks. Faults travel back as
 * text, and the first one ends the run with the earlier steps still in effect.
 */
#include "Drive.h"

#include "documents/CetakBerkas.h"
#include "documents/CetakDataHer.h"
#include "documents/CetakNilaiHer.h"
#include "documents/CetakNilaiSemester.h"
#include "documents/CetakNilaiTranskrip.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace tovarin::test {

QWidget* openPrintWindow(const QString& name) {
    QWidget* w = nullptr;
    if (name == QLatin1String("CetakBerkas"))
        w = new CetakBerkas;
    else if (name == QLatin1String("CetakNilaiSemester"))
        w = new CetakNilaiSemester;
    else if (name == QLatin1String("CetakNilaiTranskrip"))
        w = new CetakNilaiTranskrip;
    else if (name == QLatin1String("CetakDataHer"))
        w = new CetakDataHer;
    else if (name == QLatin1String("CetakNilaiHer"))
        w = new CetakNilaiHer;
    // An unknown name gives a null pointer, which the caller must check.
    if (!w)
        return nullptr;
    // The window frees itself when closed, so a caller that keeps the pointer needs one that
    // notices the deletion.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("%s did not become active", qPrintable(name));
    return w;
}

namespace {
QString pick(QComboBox* box, const QString& text) {
    const int target = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (target < 0)
        return QStringLiteral("no entry '%1' in %2").arg(text, box->objectName());
    // Open the list (Alt+Down), move to the entry, Enter.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* list = box->view();
    if (!list->isVisible())
        return QStringLiteral("the list of %1 did not open").arg(box->objectName());
    // This moves only the highlight in the open list; the box takes the entry over when Return
    // reaches the list.
    list->setCurrentIndex(box->model()->index(target, 0));
    QTest::keyClick(list, Qt::Key_Return);
    if (list->isVisible())
        return QStringLiteral("the list of %1 stayed open").arg(box->objectName());
    return box->currentIndex() == target ? QString()
                                         : QStringLiteral("could not pick '%1'").arg(text);
}

// With the whole text selected, the next key replaces it: typed text overwrites it, Backspace
// empties the box.
void selectAll(QComboBox* box) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
}
} // namespace

QString runSteps(QWidget* window, const QStringList& steps) {
    for (const QString& step : steps) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString control = step.section(QLatin1Char(' '), 1, 1);
        // Takes everything from the third word on, so entries may hold spaces: "pick CboKTM
        // KOMPUTER AKUNTANSI" gives the text "KOMPUTER AKUNTANSI".
        const QString text = step.section(QLatin1Char(' '), 2);
        if (verb == QLatin1String("click")) {
            auto* button = window->findChild<QPushButton*>(control);
            if (!button)
                return QStringLiteral("no button ") + control;
            QTest::mouseClick(button, Qt::LeftButton);
            continue;
        }
        if (verb == QLatin1String("check")) {
            auto* box = window->findChild<QCheckBox*>(control);
            if (!box)
                return QStringLiteral("no check box ") + control;
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            continue;
        }
        // The remaining verbs all act on a combo box, so a misspelt verb is reported as such only
        // if its control is one.
        auto* box = window->findChild<QComboBox*>(control);
        if (!box)
            return QStringLiteral("no combo box ") + control;
        if (verb == QLatin1String("pick")) {
            const QString fault = pick(box, text);
            if (!fault.isEmpty())
                return fault;
        } else if (verb == QLatin1String("type")) {
            selectAll(box);
            QTest::keyClicks(box, text);
        } else if (verb == QLatin1String("clear")) {
            selectAll(box);
            QTest::keyClick(box, Qt::Key_Backspace);
        } else {
            return QStringLiteral("unknown step ") + step;
        }
    }
    return QString();
}

} // namespace tovarin::test
