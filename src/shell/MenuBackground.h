#pragma once

#include <QWidget>

// The picture behind the main window's menus: a calm gradient with a grade
// sheet and the program's name, drawn to the window's size.
class MenuBackground : public QWidget {
public:
    explicit MenuBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
