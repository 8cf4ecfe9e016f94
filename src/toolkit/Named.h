#pragma once

#include <QString>

namespace tovarin::ui {

// Gives a newly made widget (or any QObject) its object name and hands it
// back, so that a screen can make, name and keep a control in one line.
template <typename T>
T* named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace tovarin::ui
