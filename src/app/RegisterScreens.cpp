#include "RegisterScreens.h"

#include "grades/OlahNilai2.h"
#include "semester/TransferMhs.h"
#include "semester/UpdateMaster.h"
#include "toolkit/ScreenRegistry.h"

// Each subsystem adds its screens here as it is built, by menu item name and
// with the modality the main window's table gives, e.g.
//   registry.add("mnpemakai", [] { return new Pemakai; }, true);
void registerScreens() {
    [[maybe_unused]] tovarin::ui::ScreenRegistry& registry =
        tovarin::ui::ScreenRegistry::instance();
    registry.add("mnupdatemaster", [] { return new UpdateMaster; }, false);
    registry.add("mntransmhs", [] { return new TransferMhs; }, true);
    registry.add("mnolahnilai", [] { return new OlahNilai2; }, true);
}
