#include "Controls.h"

#include "ComboBox.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tovarin::ui {

QLabel* newLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = named(new QLabel(text, parent), name);
    // Set here so that labels built on this one also show markup such as "<b>" literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* newFieldLabel(QWidget* parent, const char* name, const QString& text) {
    QLabel* label = newLabel(parent, name, text);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setBackgroundRole(QPalette::Base);
    label->setAutoFillBackground(true);
    label->setMinimumHeight(24);
    label->setIndent(4);
    return label;
}

QLabel* newValueLabel(QWidget* parent, const char* name) {
    QLabel* label = newLabel(parent, name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumHeight(label->fontMetrics().height() + 8);
    return label;
}

QFrame* newSunkenPanel(QWidget* parent, const char* name) {
    auto* panel = named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

QLineEdit* newTextBox(QWidget* parent, const char* name) {
    return named(new QLineEdit(parent), name);
}

QLineEdit* newCodeBox(QWidget* parent, const char* name, int digits) {
    QLineEdit* box = newTextBox(parent, name);
    // Measures a run of zeros, "0000" for four digits, plus 24 pixels.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) +
                       24);
    return box;
}

QComboBox* newComboBox(QWidget* parent, const char* name) {
    return named(new QComboBox(parent), name);
}

QComboBox* newListBox(QWidget* parent, const char* name, int characters,
                      std::function<void()> onPick) {
    QComboBox* box = newComboBox(parent, name);
    setupCombo(box, std::move(onPick), nullptr);
    box->setMaxVisibleItems(12);
    const QFontMetrics metrics(box->font());
    // Counts a character as three quarters of an M: with an M of 12 pixels, 20 characters give 180
    // + 40 = 220.
    box->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('M')) * characters * 3 / 4 + 40);
    return box;
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption) {
    return named(new QPushButton(caption, parent), name);
}

QPushButton* newRoomyButton(QWidget* parent, const char* name, const QString& caption, int room) {
    QPushButton* button = newButton(parent, name, caption);
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(caption) + room);
    return button;
}

QPushButton* newCommandButton(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* button = newRoomyButton(parent, name, caption, 36);
    button->setAutoDefault(false);
    return button;
}

} // namespace tovarin::ui
