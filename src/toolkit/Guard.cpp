#include "Guard.h"

#include "MessageBox.h"
#include "data/DbError.h"
#include "data/Holds.h"

#include <QString>

#include <exception>

namespace tovarin::ui {

QString unexpectedFailure(const QString& detail) {
    return QStringLiteral("Pekerjaan ini tidak dapat diselesaikan karena terjadi kesalahan "
                          "pada program.") +
           data::DbError::forAdministrator(QString(), detail);
}

bool guarded(QWidget* screen, const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const data::holds::Refused& e) {
        // Work held on another PC: said as the screens say it.
        MessageBox::ok(screen, e.engineMessage());
    } catch (const data::DbError& e) {
        MessageBox::show(screen, e.message());
    } catch (const std::exception& e) {
        // Any other failure: what the operator reads is Indonesian; the
        // program's own detail (English as often as not) stands below it for
        // whoever looks into the fault.
        MessageBox::show(screen, unexpectedFailure(QString::fromUtf8(e.what())));
    }
    return false;
}

} // namespace tovarin::ui
