#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tovarin::test {

// Opens one of the print windows by its class name, shown and active, its
// lists read.
QWidget* openPrintWindow(const QString& name);

// Runs steps on an open window, as the operator would with the keyboard and
// the mouse. Each step is "VERB CONTROL [TEXT]":
//   pick CONTROL TEXT   picks the entry TEXT from the box's list (arrow keys)
//   type CONTROL TEXT   selects the box's text and types TEXT over it
//   clear CONTROL       selects the box's text and deletes it
//   click CONTROL       clicks the button
//   check CONTROL       turns the check box over with the space bar
// Returns an empty string, or what went wrong.
QString runSteps(QWidget* window, const QStringList& steps);

} // namespace tovarin::test
