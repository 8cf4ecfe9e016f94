/*
 * Answers Qt's translation requests from a table compiled into the program, with no translation
 * file to load. installIndonesianTexts attaches one translator to the application; from then on Qt
 * hands it a context and an English source text, translate joins them into a key, and the hash
 * gives the Indonesian text or a null string. The table is built once, at its first use, and only
 * read afterwards. A caption changes only if context and source match Qt's own strings character
 * for character, so the English column is a key and not wording to polish.
 */
#include "QtTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

namespace tovarin::ui {

namespace {
using Table = QHash<QString, QString>; // "context|source" -> text

// The table is filled by a lambda that runs once, on the first call; later calls return a
// reference to the same hash without copying it.
const Table& table() {
    static const Table t = [] {
        // This t belongs to the lambda and hides the static of the same name, which is still being
        // initialised and must not be touched here.
        Table t;
        // Adds the texts of one context, so that "QMessageBox" with "Show Details..." is stored
        // under "QMessageBox|Show Details...". A context may be added in several calls, as
        // QPrintDialog is; the entries add up, and a repeated key would take the later text.
        const auto add = [&t](const char* context,
                              std::initializer_list<std::pair<const char*, const char*>> texts) {
            // Keys are read as Latin-1, the same way translate reads them, so both sides build
            // equal strings. The Indonesian side is read as UTF-8 and may hold any character.
            for (const auto& [source, text] : texts)
                t.insert(QString::fromLatin1(context) + QLatin1Char('|') +
                             QString::fromLatin1(source),
                         QString::fromUtf8(text));
        };
        add("QPlatformTheme", {{"OK", "OK"},
                               {"Save", "Simpan"},
                               {"Save All", "Simpan Semua"},
                               {"Open", "Buka"},
                               {"&Yes", "&Ya"},
                               {"Yes to &All", "Ya untuk &Semua"},
                               {"&No", "&Tidak"},
                               {"N&o to All", "T&idak untuk Semua"},
                               {"Abort", "Batalkan"},
                               {"Retry", "Ulangi"},
                               {"Ignore", "Abaikan"},
                               {"Close", "Tutup"},
                               {"Cancel", "Batal"},
                               {"Discard", "Buang"},
                               {"Help", "Bantuan"},
                               {"Apply", "Terapkan"},
                               {"Reset", "Atur Ulang"},
                               {"Restore Defaults", "Kembalikan Bawaan"}});
        // Two captions of the same button, which changes between them as the details open and
        // close; translating only one would make it switch language when clicked.
        add("QMessageBox", {{"Show Details...", "Tampilkan Rincian..."},
                            {"Hide Details...", "Sembunyikan Rincian..."}});
        for (const char* context : {"QLineEdit", "QWidgetTextControl"})
            add(context, {{"&Undo", "&Urungkan"},
                          {"&Redo", "U&langi"},
                          {"Cu&t", "Po&tong"},
                          {"&Copy", "&Salin"},
                          {"Copy &Link Location", "Salin &Alamat Tautan"},
                          {"&Paste", "T&empel"},
                          {"Delete", "Hapus"},
                          {"Select All", "Pilih Semua"}});
        // "Select All" carries an "&" here but not in the text box menu above, so the two are
        // different keys even apart from their contexts. The letters P, N and U are distinct
        // within this menu.
        add("QAbstractSpinBox",
            {{"&Select All", "&Pilih Semua"}, {"&Step up", "&Naik"}, {"Step &down", "T&urun"}});
        // A horizontal bar uses the left and right wordings and a vertical one the top, bottom, up
        // and down wordings, so both sets are needed; "Scroll here" serves both.
        add("QScrollBar", {{"Scroll here", "Gulir ke sini"},
                           {"Left edge", "Tepi kiri"},
                           {"Top", "Atas"},
                           {"Right edge", "Tepi kanan"},
                           {"Bottom", "Bawah"},
                           {"Page left", "Halaman kiri"},
                           {"Page up", "Halaman atas"},
                           {"Page right", "Halaman kanan"},
                           {"Page down", "Halaman bawah"},
                           {"Scroll left", "Gulir kiri"},
                           {"Scroll up", "Gulir atas"},
                           {"Scroll right", "Gulir kanan"},
                           {"Scroll down", "Gulir bawah"}});
        // "Page Setup" and "Page setup" are separate entries because the comparison is case
        // sensitive; dropping either would leave one of them in English.
        add("QPrintPreviewDialog", {{"Page Setup", "Pengaturan Halaman"},
                                    {"Print Preview", "Pratinjau Cetak"},
                                    {"Next page", "Halaman berikutnya"},
                                    {"Previous page", "Halaman sebelumnya"},
                                    {"First page", "Halaman pertama"},
                                    {"Last page", "Halaman terakhir"},
                                    {"Fit width", "Sesuaikan lebar"},
                                    {"Fit page", "Sesuaikan halaman"},
                                    {"Zoom in", "Perbesar"},
                                    {"Zoom out", "Perkecil"},
                                    {"Portrait", "Tegak"},
                                    {"Landscape", "Mendatar"},
                                    {"Show single page", "Tampilkan satu halaman"},
                                    {"Show facing pages", "Tampilkan halaman berhadapan"},
                                    {"Show overview of all pages", "Tampilkan semua halaman"},
                                    {"Print", "Cetak"},
                                    {"Page setup", "Pengaturan halaman"},
                                    {"Export to PDF", "Ekspor ke PDF"}});
        // "%1" is filled in by Qt after the lookup, so it must survive in the translation, or the
        // file name would vanish from the message. Line breaks inside a source are part of the
        // key, and so are the spaces where a long literal is split over two lines. The message
        // about 'Pages Per Sheet' and 'Page Set' quotes the captions given below under
        // QPageSetupWidget and QPrintSettingsOutput; change them together, so that the user can
        // find the option named.
        add("QPrintDialog",
            {{"Print", "Cetak"},
             {"&Print", "&Cetak"},
             {"Print all", "Cetak semua"},
             {"Print range", "Rentang cetak"},
             {"Print current page", "Cetak halaman ini"},
             {"Print selection", "Cetak pilihan"},
             {"&Options >>", "&Pilihan >>"},
             {"&Options <<", "&Pilihan <<"},
             {"All Pages", "Semua halaman"},
             {"Odd Pages", "Halaman ganjil"},
             {"Even Pages", "Halaman genap"},
             {"Print to File (PDF)", "Cetak ke Berkas (PDF)"},
             {"Local file", "Berkas di komputer ini"},
             {"Write PDF file", "Menulis berkas PDF"},
             {"Print To File ...", "Cetak ke Berkas ..."},
             {"%1 is a directory.\nPlease choose a different file name.",
              "%1 adalah folder.\nPilih nama berkas yang lain."},
             {"%1 already exists.\nDo you want to overwrite it?",
              "%1 sudah ada.\nTimpa berkas itu?"},
             {"File %1 is not writable.\nPlease choose a different file name.",
              "Berkas %1 tidak dapat ditulis.\nPilih nama berkas yang lain."},
             {"The 'From' value cannot be greater than the 'To' value.",
              "Halaman awal tidak boleh lebih besar dari halaman akhir."},
             {"Invalid Pages Definition", "Halaman Tidak Sah"},
             {"%1 does not follow the correct syntax. Please use ',' to separate ranges and "
              "pages, '-' to define ranges and make sure ranges do not intersect with each other.",
              "%1 tidak ditulis dengan benar. Pisahkan halaman dan rentang dengan ',', tulis "
              "rentang dengan '-', dan jangan biarkan rentang saling bertumpang."},
             {"Duplex Settings Conflicts", "Pengaturan Dua Sisi Bertentangan"},
             {"There are conflicts in duplex settings. Do you want to fix them?",
              "Pengaturan cetak dua sisi saling bertentangan. Perbaiki?"},
             {"Options 'Pages Per Sheet' and 'Page Set' cannot be used together.\nPlease turn "
              "one of those options off.",
              "Pilihan 'Halaman per lembar' dan 'Halaman yang dicetak' tidak dapat dipakai "
              "bersama.\nMatikan salah satunya."},
             {"Left to Right, Top to Bottom", "Kiri ke kanan, atas ke bawah"},
             {"Left to Right, Bottom to Top", "Kiri ke kanan, bawah ke atas"},
             {"Right to Left, Bottom to Top", "Kanan ke kiri, bawah ke atas"},
             {"Right to Left, Top to Bottom", "Kanan ke kiri, atas ke bawah"},
             {"Bottom to Top, Left to Right", "Bawah ke atas, kiri ke kanan"},
             {"Bottom to Top, Right to Left", "Bawah ke atas, kanan ke kiri"},
             {"Top to Bottom, Left to Right", "Atas ke bawah, kiri ke kanan"},
             {"Top to Bottom, Right to Left", "Atas ke bawah, kanan ke kiri"},
             {"Automatic", "Otomatis"}});
        // The print dialog's own page: printer, file, range, copies, colour, sides.
        add("QPrintWidget", {{"Printer", "Pencetak"},
                             {"&Name:", "&Nama:"},
                             {"P&roperties", "P&roperti"},
                             {"Location:", "Lokasi:"},
                             {"Preview", "Pratinjau"},
                             {"Type:", "Jenis:"},
                             {"Output &file:", "&Berkas keluaran:"}});
        // The hint on page ranges keeps the example and the signs of the English one, since only
        // the wording is translated and not the syntax the dialog accepts: "3,5-7,9" still means
        // the five pages 3, 5, 6, 7 and 9. "Copies:" and "Copies" differ by the colon and need an
        // entry each. "Options" can read differently here than on the button of QPrintDialog
        // because the context is part of the key.
        add("QPrintSettingsOutput",
            {{"Print range", "Rentang cetak"},
             {"Print all", "Cetak semua"},
             {"Pages from", "Halaman dari"},
             {"to", "sampai"},
             {"Pages", "Halaman"},
             {"Specify pages or ranges separated by commas. Ranges are specified by two numbers "
              "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
              "Tulis halaman atau rentang halaman dipisah koma; rentang ditulis dua angka "
              "dengan tanda hubung. Mis.: 3,5-7,9 mencetak halaman 3, 5, 6, 7 dan 9."},
             {"Current Page", "Halaman ini"},
             {"Selection", "Bagian terpilih"},
             {"Page Set:", "Halaman yang dicetak:"},
             {"Output Settings", "Pengaturan Hasil Cetak"},
             {"Copies:", "Salinan:"},
             {"Collate", "Susun per salinan"},
             {"Reverse", "Urutan terbalik"},
             {"Copies", "Salinan"},
             {"Color Mode", "Warna"},
             {"Color", "Berwarna"},
             {"Grayscale", "Hitam putih"},
             {"Double Sided Printing", "Cetak Bolak-balik"},
             {"Off", "Tidak"},
             {"Long side binding", "Jilid di sisi panjang"},
             {"Short side binding", "Jilid di sisi pendek"},
             {"Options", "Pilihan Lain"}});
        // The printer's properties: paper, orientation, margins, layout, job.
        for (const char* context : {"QPrintPropertiesDialog", "QPrintDialog"})
            add(context, {{"Printer Properties", "Properti Pencetak"},
                          {"Job Options", "Pilihan Pekerjaan"},
                          {"Page Setup Conflicts", "Pengaturan Halaman Bertentangan"},
                          {"There are conflicts in page setup options. Do you want to fix them?",
                           "Pengaturan halaman saling bertentangan. Perbaiki?"},
                          {"Advanced Option Conflicts", "Pilihan Lanjutan Bertentangan"},
                          {"There are conflicts in some advanced options. Do you want to fix them?",
                           "Beberapa pilihan lanjutan saling bertentangan. Perbaiki?"}});
        // Here the user is asked to correct the conflict, while the similar texts just above are
        // questions that offer to do it; the translations keep that difference.
        add("QPrintPropertiesWidget", {{"Page", "Halaman"},
                                       {"Advanced", "Lanjutan"},
                                       {"There are conflicts in some options. Please fix them.",
                                        "Beberapa pilihan saling bertentangan. Harap perbaiki."}});
        // "Portrait" and "Landscape" repeat the words used for the print preview, so that both
        // places name an orientation alike. The margin entries must stay in lower case on the
        // English side to be found.
        add("QPageSetupWidget", {{"Paper", "Kertas"},
                                 {"Page size:", "Ukuran kertas:"},
                                 {"Width:", "Lebar:"},
                                 {"Height:", "Tinggi:"},
                                 {"Paper source:", "Sumber kertas:"},
                                 {"Orientation", "Orientasi"},
                                 {"Portrait", "Tegak"},
                                 {"Landscape", "Mendatar"},
                                 {"Reverse landscape", "Mendatar terbalik"},
                                 {"Reverse portrait", "Tegak terbalik"},
                                 {"Margins", "Margin"},
                                 {"top margin", "margin atas"},
                                 {"left margin", "margin kiri"},
                                 {"right margin", "margin kanan"},
                                 {"bottom margin", "margin bawah"},
                                 {"Page Layout", "Tata Letak Halaman"},
                                 {"Page order:", "Urutan halaman:"},
                                 {"Pages per sheet:", "Halaman per lembar:"},
                                 {"Millimeters (mm)", "Milimeter (mm)"},
                                 {"Inches (in)", "Inci (in)"},
                                 {"Points (pt)", "Poin (pt)"},
                                 {"Custom", "Ukuran lain"}});
        // The same word as in the page setup above, but under another context, which the lookup
        // treats as a different key.
        add("QPageSize", {{"Custom", "Ukuran lain"}});
        // Column headings of a table of options; "Name" appears again for the file list below, as
        // each context needs its own entry.
        add("QPPDOptionsModel", {{"Name", "Nama"}, {"Value", "Nilai"}});
        // Qt's own file dialog: the print dialog's "..." and "Simpan sebagai PDF".
        add("QFileDialog",
            {{"Look in:", "Cari di:"},
             {"Back", "Kembali"},
             {"Go back", "Kembali"},
             {"Forward", "Maju"},
             {"Go forward", "Maju"},
             {"Parent Directory", "Folder Induk"},
             {"Go to the parent directory", "Ke folder induk"},
             {"Create New Folder", "Buat Folder Baru"},
             {"Create a New Folder", "Buat folder baru"},
             {"List View", "Daftar"},
             {"Change to list view mode", "Tampilkan sebagai daftar"},
             {"Detail View", "Rincian"},
             {"Change to detail view mode", "Tampilkan dengan rincian"},
             {"Sidebar", "Panel samping"},
             {"List of places and bookmarks", "Daftar tempat dan penanda"},
             {"Files", "Berkas"},
             {"Files of type:", "Jenis berkas:"},
             {"File &name:", "&Nama berkas:"},
             {"Directory:", "Folder:"},
             {"&Open", "&Buka"},
             {"&Save", "&Simpan"},
             {"&Choose", "&Pilih"},
             {"Open", "Buka"},
             {"Save As", "Simpan Sebagai"},
             {"All Files (*)", "Semua Berkas (*)"},
             {"Show ", "Tampilkan "},
             {"&Rename", "&Ganti Nama"},
             {"&Delete", "&Hapus"},
             {"Show &hidden files", "Tampilkan berkas &tersembunyi"},
             {"&New Folder", "Folder &Baru"},
             {"New Folder", "Folder Baru"},
             {"Find Directory", "Cari Folder"},
             {"Recent Places", "Tempat Terakhir"},
             {"Directories", "Folder"},
             {"Delete", "Hapus"},
             {"%1 already exists.\nDo you want to replace it?", "%1 sudah ada.\nGanti berkas itu?"},
             {"'%1' is write protected.\nDo you want to delete it anyway?",
              "'%1' dilindungi dari penulisan.\nTetap hapus?"},
             {"Are you sure you want to delete '%1'?", "Yakin menghapus '%1'?"},
             {"Could not delete directory.", "Folder tidak dapat dihapus."},
             {"%1\nDirectory not found.\nPlease verify the correct directory name was given.",
              "%1\nFolder tidak ditemukan.\nPeriksa nama folder yang ditulis."},
             {"%1\nFile not found.\nPlease verify the correct file name was given.",
              "%1\nBerkas tidak ditemukan.\nPeriksa nama berkas yang ditulis."}});
        // Two sources may share one text, as "Computer" and "My Computer" do, because the lookup
        // only goes from source to translation.
        add("QFileSystemModel", {{"Name", "Nama"},
                                 {"Size", "Ukuran"},
                                 {"Type", "Jenis"},
                                 {"Date Modified", "Tanggal Diubah"},
                                 {"Computer", "Komputer"},
                                 {"My Computer", "Komputer"},
                                 {"Invalid filename", "Nama berkas tidak sah"}});
        // The hours belong to the key as well as to the caption, so both columns must give the
        // same times, such as 18:00 to 05:59 for the night. The secrecy levels have to stay
        // distinguishable: "Classified" already takes "Rahasia", so "Secret" and "Top Secret" are
        // each worded a step stronger.
        add("QCupsJobWidget",
            {{"Job", "Pekerjaan"},
             {"Job Control", "Pengaturan Pekerjaan"},
             {"Scheduled printing:", "Jadwal cetak:"},
             {"Billing information:", "Keterangan tagihan:"},
             {"Job priority:", "Prioritas:"},
             {"Banner Pages", "Halaman Sampul"},
             {"Start:", "Awal:"},
             {"End:", "Akhir:"},
             {"Print Immediately", "Cetak sekarang"},
             {"Hold Indefinitely", "Tahan dulu"},
             {"Day (06:00 to 17:59)", "Siang (06:00 sampai 17:59)"},
             {"Night (18:00 to 05:59)", "Malam (18:00 sampai 05:59)"},
             {"Second Shift (16:00 to 23:59)", "Giliran kedua (16:00 sampai 23:59)"},
             {"Third Shift (00:00 to 07:59)", "Giliran ketiga (00:00 sampai 07:59)"},
             {"Weekend (Saturday to Sunday)", "Akhir pekan (Sabtu sampai Minggu)"},
             {"Specific Time", "Waktu tertentu"},
             {"None", "Tidak ada"},
             {"Standard", "Standar"},
             {"Unclassified", "Biasa"},
             {"Confidential", "Terbatas"},
             {"Classified", "Rahasia"},
             {"Secret", "Sangat rahasia"},
             {"Top Secret", "Amat sangat rahasia"}});
        return t;
    }();
    return t;
}

// A translator that overrides the lookup itself and so never needs load(). It holds no data of its
// own; the texts are in table().
class IndonesianTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // With no file loaded the base class would report itself empty, and Qt announces a newly
    // installed translator to the widgets only when it is not empty.
    bool isEmpty() const override { return false; }
    // The disambiguation and the plural count are left unnamed and ignored: the same source in the
    // same context gives the same text, whatever the caller adds to tell uses apart.
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override {
        // A null string tells Qt that there is no translation here. A null context or source
        // cannot form a key, so it gets that answer at once.
        if (!context || !sourceText)
            return QString();
        // A missing key yields a default QString, which is null too; Qt then asks any other
        // translator and in the end shows the English source. An untranslated text therefore
        // appears in English and not blank.
        return table().value(QString::fromLatin1(context) + QLatin1Char('|') +
                             QString::fromLatin1(sourceText));
    }
};
} // namespace

// Needs the application object, so it has to be called after that is constructed. Qt asks the
// translator installed last first, which puts these texts ahead of those of translators installed
// earlier.
void installIndonesianTexts() {
    // Remembers the installation, so that a second call does not stack another translator on the
    // first.
    static IndonesianTexts* translator = nullptr;
    // A call made before the application exists leaves the pointer null, so a later call can still
    // install the texts.
    if (translator || !QCoreApplication::instance())
        return;
    // The application is the parent and deletes the translator; installTranslator itself does not
    // take ownership.
    translator = new IndonesianTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}

} // namespace tovarin::ui
