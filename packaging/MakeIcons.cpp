// Writes the program's icon as PNG files for the desktop's icon theme:
// MakeIcons FOLDER SIZE... writes FOLDER/SIZE.png for each size.

#include "shell/AppIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: MakeIcons FOLDER SIZE...\n");
        return 2;
    }
    QDir().mkpath(args[1]);
    for (const QString& size : args.mid(2)) {
        const QString file = QDir(args[1]).filePath(size + QStringLiteral(".png"));
        if (!appIconPixmap(size.toInt()).save(file, "PNG")) {
            std::fprintf(stderr, "MakeIcons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
