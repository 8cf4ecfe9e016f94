#pragma once

#include <functional>

class QWidget;

namespace tovarin::ui {

// Runs one screen operation. An error of the database engine is shown in a
// message box (it names the file or statement and the engine's message) and
// the operation ends there; whatever transaction it had open is rolled back
// by its guard as the stack unwinds. Returns false when an error was shown.
bool guarded(QWidget* screen, const std::function<void()>& operation);

} // namespace tovarin::ui
