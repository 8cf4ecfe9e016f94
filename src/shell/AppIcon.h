#pragma once

#include <QIcon>
#include <QPixmap>

// The program's window icon: a mortarboard on a blue tile, drawn at the sizes
// window managers ask for.
QIcon appIcon();
// The icon drawn at one size (the package's icon files are made from it).
QPixmap appIconPixmap(int size);
