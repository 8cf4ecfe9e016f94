#include "Guard.h"

#include "MessageBox.h"
#include "data/DbError.h"

#include <QString>

#include <exception>

namespace tovarin::ui {

bool guarded(QWidget* screen, const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const data::DbError& e) {
        MessageBox::show(screen, e.message());
    } catch (const std::exception& e) {
        MessageBox::show(screen, QStringLiteral("Kesalahan:\r") + QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace tovarin::ui
