#include "RegisterScreens.h"

#include "remedial/DaftarHer.h"
#include "remedial/EntriNilaiHer.h"
#include "toolkit/ScreenRegistry.h"

// Each subsystem adds its screens here as it is built, by menu item name and
// with the modality the main window's table gives, e.g.
//   registry.add("mnpemakai", [] { return new Pemakai; }, true);
void registerScreens() {
    [[maybe_unused]] tovarin::ui::ScreenRegistry& registry =
        tovarin::ui::ScreenRegistry::instance();
    registry.add(QStringLiteral("mndaftarher"), [] { return new DaftarHer; }, false);
    registry.add(QStringLiteral("mnentrinilaiher"), [] { return new EntriNilaiHer; }, true);
}
