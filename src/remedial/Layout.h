#pragma once

class QLabel;
class QString;
class QWidget;

// Small pieces of the remedial windows' look.
namespace tovarin::remedial {

// A label that shows a value the program writes: sunken, as wide as needed.
QLabel* valueLabel(const QString& objectName, QWidget* parent);
// A caption label with the given text.
QLabel* captionLabel(const QString& objectName, const QString& text, QWidget* parent);

} // namespace tovarin::remedial
