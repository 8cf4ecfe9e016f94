#include "QtTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

namespace tovarin::ui {

namespace {
using Table = QHash<QString, QString>; // "context|source" -> text

const Table& table() {
    static const Table t = [] {
        Table t;
        const auto add = [&t](const char* context,
                              std::initializer_list<std::pair<const char*, const char*>> texts) {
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
        add("QAbstractSpinBox",
            {{"&Select All", "&Pilih Semua"}, {"&Step up", "&Naik"}, {"Step &down", "T&urun"}});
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
        add("QPrintDialog", {{"Print", "Cetak"},
                             {"&Print", "&Cetak"},
                             {"Print all", "Cetak semua"},
                             {"Print range", "Rentang cetak"},
                             {"Print current page", "Cetak halaman ini"},
                             {"Print selection", "Cetak pilihan"},
                             {"&Options >>", "&Pilihan >>"},
                             {"&Options <<", "&Pilihan <<"}});
        return t;
    }();
    return t;
}

class IndonesianTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override {
        if (!context || !sourceText)
            return QString();
        return table().value(QString::fromLatin1(context) + QLatin1Char('|') +
                             QString::fromLatin1(sourceText));
    }
};
} // namespace

void installIndonesianTexts() {
    static IndonesianTexts* translator = nullptr;
    if (translator || !QCoreApplication::instance())
        return;
    translator = new IndonesianTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}

} // namespace tovarin::ui
