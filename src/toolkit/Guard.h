#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tovarin::ui {

// Runs one screen operation. An error of the database engine is shown in a
// message box (it names the file or statement and the engine's message) and
// the operation ends there; whatever transaction it had open is rolled back
// by its guard as the stack unwinds. Any other exception is shown as
// unexpectedFailure(its what()). Returns false when an error was shown.
bool guarded(QWidget* screen, const std::function<void()>& operation);

// The message of a failure that is not the database's: an Indonesian
// sentence, and below it, for the administrator, the program's `detail`.
QString unexpectedFailure(const QString& detail);

} // namespace tovarin::ui
