#pragma once

#include <QIcon>

// The program's window icon: a mortarboard on a blue tile, drawn at the sizes
// window managers ask for.
QIcon appIcon();
