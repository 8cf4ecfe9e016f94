#pragma once

#include <QObject>

namespace tovarin::ui {

// The office works from the keyboard: a focused button is clicked by Enter as
// well as by Space. One filter serves the whole application.
class EnterClicksButton : public QObject {
public:
    // Installs the filter on the application once; later calls do nothing.
    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace tovarin::ui
