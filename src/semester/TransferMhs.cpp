/*
 * Supplies the captions, messages and work for the student transfer; the base window does the
 * rest.
 */
#include "TransferMhs.h"

TransferMhs::TransferMhs(QWidget* parent)
    : PreparationWindow(
          {QStringLiteral("TransferMhs"), QStringLiteral("Transfer Data Mahasiswa"),
           QStringLiteral("Transfer Data Mahasiswa"),
           QStringLiteral("Sedang mentransfer data mahasiswa..."),
           QStringLiteral("Transfer Data Mahasiswa sukses")},
          [](tovarin::data::Connection& c, const tovarin::data::Progress& p) {
              // The returned row count is dropped; an exception passes on to the base's guard.
              tovarin::semester::transferMahasiswa(c, p);
          },
          parent) {}
