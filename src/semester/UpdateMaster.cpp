/*
 * Hands the base window its five texts and the one action, a call to rebuildMaster with the
 * connection and progress it is given.
 */
#include "UpdateMaster.h"

UpdateMaster::UpdateMaster(QWidget* parent)
    : PreparationWindow(
          {QStringLiteral("UpdateMaster"), QStringLiteral("Updating Tabel Master"),
           QStringLiteral("Update Tabel Master"), QStringLiteral("Sedang mengisi tabel Master..."),
           QStringLiteral("Updating Berhasil")},
          [](tovarin::data::Connection& c, const tovarin::data::Progress& p) {
              tovarin::semester::rebuildMaster(c, p);
          },
          parent) {}
