#pragma once

namespace tovarin::ui {

// Qt ships no Indonesian translation, so the texts Qt itself shows (the
// buttons of standard dialogs, the edit menu of text boxes, the scroll bar
// menu, the print preview's actions) are translated here. Installed once.
void installIndonesianTexts();

} // namespace tovarin::ui
