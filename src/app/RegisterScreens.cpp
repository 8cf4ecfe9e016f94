/*
 * Fills one shared table that ties menu item names to the windows behind them. Each entry hands
 * over a key, a factory and a modal flag, and no window is built while the table is being filled:
 * a factory makes a fresh one each time it is called. main calls this once, after the QApplication
 * exists and before the first-start or login window is shown, so the entries are in place before
 * the user can act.
 */
#include "RegisterScreens.h"

#include "documents/CetakBerkas.h"
#include "documents/CetakDataHer.h"
#include "documents/CetakNilaiHer.h"
#include "documents/CetakNilaiSemester.h"
#include "documents/CetakNilaiTranskrip.h"
#include "grades/OlahNilai2.h"
#include "masterdata/Dosen.h"
#include "masterdata/Mahasiswa.h"
#include "masterdata/MataKuliah.h"
#include "masterdata/Pemakai.h"
#include "officetools/AkunWebDosen.h"
#include "officetools/AkunWebMahasiswa.h"
#include "officetools/Cadangan.h"
#include "officetools/DataOperator.h"
#include "officetools/ImporMahasiswa.h"
#include "officetools/ImporNilai.h"
#include "officetools/PengesahanNilai.h"
#include "officetools/PerbaikanNilai.h"
#include "officetools/PeriksaDatabase.h"
#include "officetools/PeriodeAkademik.h"
#include "officetools/RiwayatNilai.h"
#include "remedial/DaftarHer.h"
#include "remedial/EntriNilaiHer.h"
#include "semester/TransferMhs.h"
#include "semester/UpdateMaster.h"
#include "toolkit/ScreenRegistry.h"

// Every screen of the main window, by menu item name, and whether it is modal.
void registerScreens() {
    // Held by reference, so the entries go into the one shared registry and outlast this call.
    tovarin::ui::ScreenRegistry& registry = tovarin::ui::ScreenRegistry::instance();
    // The factory captures nothing and so stays valid after this function returns; the class it
    // names must be constructible without arguments.
    registry.add(
        "mnmtkl", [] { return new MataKuliah; }, true);
    registry.add(
        "mnmahasiswa", [] { return new Mahasiswa; }, true);
    registry.add(
        "mnpemakai", [] { return new Pemakai; }, true);
    registry.add(
        "mndosen", [] { return new Dosen; }, true);
    // The first entry with false: this window is registered as not modal, unlike the four above
    // it.
    registry.add(
        "mndaftarher", [] { return new DaftarHer; }, false);
    registry.add(
        "mnentrinilaiher", [] { return new EntriNilaiHer; }, true);
    registry.add(
        "mnawal", [] { return new CetakBerkas; }, true);
    registry.add(
        "mnnilaismt", [] { return new CetakNilaiSemester; }, false);
    // This key alone begins with a capital M; the others begin with "mn". Keys are plain strings,
    // so the compiler does not notice a changed spelling.
    registry.add(
        "Mncetaknilai", [] { return new CetakNilaiTranskrip; }, true);
    registry.add(
        "mncetakberkasher", [] { return new CetakDataHer; }, false);
    registry.add(
        "mncetaknilaiher", [] { return new CetakNilaiHer; }, false);
    registry.add(
        "mnupdatemaster", [] { return new UpdateMaster; }, false);
    registry.add(
        "mntransmhs", [] { return new TransferMhs; }, true);
    registry.add(
        "mnolahnilai", [] { return new OlahNilai2; }, true);
    registry.add(
        "mnimpormhs", [] { return new ImporMahasiswa; }, true);
    registry.add(
        "mnimpornilai", [] { return new ImporNilai; }, true);
    registry.add(
        "mncadangan", [] { return new Cadangan; }, true);
    registry.add(
        "mnperiksadb", [] { return new PeriksaDatabase; }, false);
    registry.add(
        "mnriwayatnilai", [] { return new RiwayatNilai; }, false);
    registry.add(
        "mnoperator", [] { return new DataOperator; }, true);
    registry.add(
        "mnakunweb", [] { return new AkunWebDosen; }, true);
    registry.add(
        "mnakunwebmhs", [] { return new AkunWebMahasiswa; }, true);
    registry.add(
        "mnperiode", [] { return new PeriodeAkademik; }, true);
    registry.add(
        "mnpengesahan", [] { return new PengesahanNilai; }, false);
    registry.add(
        "mnperbaikan", [] { return new PerbaikanNilai; }, true);
}
