#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

namespace tovarin::ui {

// A status bar of text panels, numbered from 1 as the screens name them.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    StatusBar(int panels, QWidget* parent = nullptr);

    int panelCount() const { return int(m_panels.size()); }
    QLabel* panel(int number) const; // nullptr outside 1..panelCount()
    QString panelText(int number) const;
    void setPanelText(int number, const QString& text);

private:
    QList<QLabel*> m_panels;
};

} // namespace tovarin::ui
