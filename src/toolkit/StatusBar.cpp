/*
 * Builds a row of sunken labels once, in the constructor, and reads or writes them by number
 * through panel(), which does the range check for the text methods.
 */
#include "StatusBar.h"

#include <QLabel>

namespace tovarin::ui {

StatusBar::StatusBar(int panels, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    for (int i = 1; i <= panels; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(160);
        label->setContentsMargins(4, 0, 4, 0);
        // The first panel takes the spare width.
        addWidget(label, i == 1 ? 1 : 0);
        m_panels << label;
    }
}

// Panel 1 is m_panels[0]; with 3 panels, 0 and 4 both give nullptr, so reading gives an empty text
// and writing does nothing.
QLabel* StatusBar::panel(int number) const {
    return number >= 1 && number <= m_panels.size() ? m_panels[number - 1] : nullptr;
}

QString StatusBar::panelText(int number) const {
    QLabel* label = panel(number);
    return label ? label->text() : QString();
}

void StatusBar::setPanelText(int number, const QString& text) {
    if (QLabel* label = panel(number))
        label->setText(text);
}

} // namespace tovarin::ui
