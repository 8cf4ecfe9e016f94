// tovarin-admin: creates the database file, keeps its operators, makes and
// restores copies, checks it, and shows the history of grade changes.

#include "Commands.h"
#include "GradeCommands.h"
#include "HoldsCommand.h"
#include "ImportMarks.h"
#include "ImportStudents.h"

#include "data/AppFolder.h"
#include "data/History.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <map>

namespace {

// Printed to standard output when asked for with --help, and to standard error after a wrong call.
// It repeats the options, exit statuses and rules by hand, so a change to a command needs its line
// here changed too.
const char* usage =
    "Pemakaian:\n"
    "  tovarin-admin init [--dir FOLDER]\n"
    "  tovarin-admin init --server [--dir FOLDER]   (server yang disebut FOLDER/DBNILAI.server)\n"
    "  tovarin-admin upgrade [--dir FOLDER]   (database yang dibuat versi sebelumnya)\n"
    "  tovarin-admin demo [--dir FOLDER]\n"
    "  tovarin-admin operator add NAMA --status STATUS [--dir FOLDER]\n"
    "  tovarin-admin operator passwd NAMA [--dir FOLDER]\n"
    "  tovarin-admin operator remove NAMA [--dir FOLDER]\n"
    "  tovarin-admin operator list [--dir FOLDER]\n"
    "  tovarin-admin import-students BERKAS.csv|BERKAS.xlsx [--check] [--dir FOLDER]\n"
    "  tovarin-admin import-marks BERKAS.csv|BERKAS.xlsx --kodemk KODE --kelas KELAS "
    "[--operator NAMA]\n"
    "                             [--check] [--dir FOLDER]\n"
    "  tovarin-admin backup BERKAS.mdb [--dir FOLDER]   (di server: BERKAS.dump)\n"
    "  tovarin-admin backup --auto [--dir FOLDER]   (FOLDER/backup/DBNILAI-TANGGAL.mdb atau "
    ".dump)\n"
    "  tovarin-admin restore BERKAS [--dir FOLDER]\n"
    "  tovarin-admin kop [--set kop.txt] [--dir FOLDER]   (kop laporan; di server sama untuk "
    "semua PC)\n"
    "  tovarin-admin check [--dir FOLDER]\n"
    "  tovarin-admin migrate BERKAS.mdb [--dir FOLDER]   (ke server yang disebut "
    "FOLDER/DBNILAI.server)\n"
    "  tovarin-admin history [--nim NIM] [--kodemk KODE] [--dir FOLDER]\n"
    "  tovarin-admin holds [--clear NOMOR|lock] [--dir FOLDER]\n"
    "  tovarin-admin period [add KODE NAMA MULAI SELESAI | set KODE] [--dir FOLDER]\n"
    "  tovarin-admin submit|validate --kodemk KODE --kelas KELAS [--operator NAMA] [--dir FOLDER]\n"
    "  tovarin-admin validate --all --operator NAMA [--dir FOLDER]   (semua yang diajukan)\n"
    "  tovarin-admin reopen --kodemk KODE --kelas KELAS --reason ALASAN --operator NAMA\n"
    "  tovarin-admin correct --nim NIM --kodemk KODE --marks ABSEN,TUGAS,UTS,UAS\n"
    "                        --reason ALASAN --operator NAMA [--dir FOLDER]\n"
    "  tovarin-admin --version\n"
    "FOLDER adalah folder aplikasi: bawaan folder alat ini sendiri, atau, bila\n"
    "terpasang dari paket, folder data ($TOVARIN_DATA_DIR, DataFolder= di\n"
    "/etc/tovarin/tovarin.conf, atau ~/.local/share/tovarin).\n"
    "Perubahan nilai oleh import-marks dicatat atas nama operator NAMA, atau\n"
    "tanpa --operator atas nama login komputer bertanda \"(login komputer)\".\n"
    "backup menulis berkas bernama *.mdb (database di server: *.dump), tidak\n"
    "pernah menimpa berkas laporan, kop surat, atau berkas yang bukan salinan\n"
    "database. Impor, backup dan restore menunggu kunci program lain sampai\n"
    "satu menit, check tiga detik.\n"
    "Status keluar: 0 selesai (check: tidak ada temuan), 1 gagal (check: ada\n"
    "temuan), 2 pemakaian salah, 3 database sedang sibuk: program lain memegang\n"
    "kuncinya atau server sedang dipulihkan, tidak ada yang dikerjakan atau\n"
    "diperiksa; coba lagi nanti. Kunci tidak pernah dianggap kerusakan.\n"
    "Di server, check menjalankan pemeriksaan penyimpanan server itu sendiri\n"
    "(amcheck) bila perannya boleh, dan bila tidak, menyebutkan dalam satu baris\n"
    "cara memasangnya.\n"
    "upgrade menambahkan yang belum ada pada database versi sebelumnya (tabel\n"
    "KunciKerja, indeks unik NIM), dalam satu transaksi, di server sebagai peran\n"
    "yang disebut owner_user; NIM yang dipakai dua mahasiswa disebutkan, dan\n"
    "indeksnya baru dibuat setelah itu diperbaiki.\n"
    "Di folder bersama (folder jaringan, atau DBNILAI.shared di samping\n"
    "database) berkasnya dipakai satu program pada satu waktu: demo, impor,\n"
    "restore, operator add/passwd dan holds --clear memegang kuncinya\n"
    "DBNILAI.lock, dan ditolak (status 3) selama program yang aktif\n"
    "memegangnya; holds menampilkannya, dan holds --clear lock menghapus kunci\n"
    "yang usang (detak programnya berhenti).\n"
    "Password dibaca dari terminal tanpa ditampilkan, atau dari masukan standar.\n"
    "period, submit, validate, reopen dan correct: periode akademik dan nilai\n"
    "final pada periode berjalan. validate, reopen dan correct hanya untuk\n"
    "--operator ADMINISTRATOR; di server hanya untuk login dalam peran\n"
    "tovarin_registrar. validate ditolak selama ada nilai yang kosong\n"
    "(mahasiswanya disebutkan); reopen dan correct wajib dengan --reason.\n";

// Status 2 is kept for a wrong call, apart from the 1 of a command that failed and the 3 of a busy
// database.
int badUsage(const QString& why) {
    QTextStream(stderr) << "tovarin-admin: " << why << "\n" << usage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList words;
    // The default folder, which --dir overwrites during the loop below.
    QString folder = tovarin::data::applicationFolder();
    // An option that was not given stays empty. Whether that is allowed is left to the command, as
    // classState does for --kodemk and --kelas.
    QString status, nim, kodemk, kelas, operatorName, clear, letterheadFile, reason, marks;
    // Maps each option that takes a value to the variable receiving it, so the loop needs no
    // branch per option. A new option of this kind needs its variable and an entry here; without
    // the entry it is refused as unknown.
    const std::map<QString, QString*> options{
        {QStringLiteral("--dir"), &folder},    {QStringLiteral("--status"), &status},
        {QStringLiteral("--nim"), &nim},       {QStringLiteral("--kodemk"), &kodemk},
        {QStringLiteral("--kelas"), &kelas},   {QStringLiteral("--operator"), &operatorName},
        {QStringLiteral("--clear"), &clear},   {QStringLiteral("--set"), &letterheadFile},
        {QStringLiteral("--reason"), &reason}, {QStringLiteral("--marks"), &marks}};
    bool check = false;
    bool server = false;
    bool automatic = false;
    bool all = false;
    // Drops the program's own name, so index 0 is the first real argument.
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (const auto option = options.find(a); option != options.end()) {
            // The argument after the option is its value, whatever it looks like, and ++i steps
            // over it so that it is not read again as a word. An option given twice keeps the
            // later value: "--kelas A --kelas B" leaves B.
            if (i + 1 >= args.size())
                return badUsage(a + QStringLiteral(" memerlukan nilai"));
            *option->second = args[++i];
        } else if (a == QLatin1String("--check")) {
            check = true;
        } else if (a == QLatin1String("--server")) {
            server = true;
        } else if (a == QLatin1String("--auto")) {
            automatic = true;
        } else if (a == QLatin1String("--all")) {
            all = true;
        } else if (a == QLatin1String("--version")) {
            // Answers at once, before the folder is used or a lock is taken; arguments after it
            // are not looked at.
            QTextStream(stdout) << "tovarin-admin " << tovarin::data::programVersion() << "\n";
            return 0;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            QTextStream(stdout) << usage;
            return 0;
        } else if (a.startsWith(QLatin1String("--"))) {
            // Refused instead of being passed over, so a mistyped "--chek" cannot turn a trial
            // import into a real one.
            return badUsage(QStringLiteral("pilihan tidak dikenal: ") + a);
        } else {
            // Whatever is not an option is collected in order, so options may stand anywhere:
            // "operator --dir X list" and "--dir X operator list" both leave the words "operator"
            // and "list".
            words << a;
        }
    }
    // A relative --dir is resolved against the current directory once, and the commands below get
    // the absolute path.
    folder = QDir(folder).absolutePath();
    // Grades this tool writes are recorded under its command.
    tovarin::data::history::setOperation(QStringLiteral("tovarin-admin ") + words.value(0));
    // On a network share, the commands that write the file hold it as the
    // program does, and are refused while another program has it.
    const QString command = words.value(0);
    // Decided from the words alone, before their number is checked: "operator" with anything but
    // "list" takes the lock, even if it then ends as a wrong call. The imports take it with
    // --check too, as they run their statements all the same. "holds --clear lock" is left out
    // because it has to deal with the very file that taking the lock would need.
    const bool writes =
        (command == QLatin1String("demo") || command == QLatin1String("import-students") ||
         command == QLatin1String("import-marks") || command == QLatin1String("restore") ||
         (command == QLatin1String("operator") && words.value(1) != QLatin1String("list")) ||
         (command == QLatin1String("holds") && !clear.isEmpty() &&
          clear.compare(QLatin1String("lock"), Qt::CaseInsensitive) != 0)) &&
        !server;
    // Declared outside the if so that it lives until main returns. Inside the block it would be
    // destroyed before the command below had run.
    tovarin::data::sharelock::ShareLock share;
    if (writes) {
        // The message has been written by holdShare, so its status is passed on as it is, for
        // example 3 while another program has the database.
        if (const int status = admin::holdShare(share, folder, command); status != 0)
            return status;
    }
    // Comparing the whole list demands exactly these words. "init extra" matches nothing here or
    // below and ends in badUsage.
    if (words == QStringList{QStringLiteral("init")})
        return server ? admin::initServer(folder) : admin::init(folder);
    if (words == QStringList{QStringLiteral("upgrade")})
        return admin::upgrade(folder);
    if (words == QStringList{QStringLiteral("demo")})
        return admin::demo(folder);
    // The size is tested first, which makes the indexing below valid. "operator add" without a
    // name has two words, matches no branch and is reported at the end as an unknown command.
    if (words.size() == 3 && words[0] == QLatin1String("operator") &&
        words[1] == QLatin1String("add"))
        return admin::operatorAdd(folder, words[2], status);
    if (words.size() == 3 && words[0] == QLatin1String("operator") &&
        words[1] == QLatin1String("passwd"))
        return admin::operatorPasswd(folder, words[2]);
    if (words.size() == 3 && words[0] == QLatin1String("operator") &&
        words[1] == QLatin1String("remove"))
        return admin::operatorRemove(folder, words[2]);
    if (words == QStringList{QStringLiteral("operator"), QStringLiteral("list")})
        return admin::operatorList(folder);
    if (words.size() == 2 && words[0] == QLatin1String("import-students"))
        return admin::importStudents(folder, words[1], check);
    if (words.size() == 2 && words[0] == QLatin1String("import-marks"))
        return admin::importMarks(folder, words[1], kodemk, kelas, operatorName, check);
    // The two forms of backup exclude each other: the bare word needs --auto, and a file name
    // needs its absence. "backup x.mdb --auto" fits neither and gets the usage text.
    if (words == QStringList{QStringLiteral("backup")} && automatic)
        return admin::scheduledBackup(folder);
    if (words.size() == 2 && words[0] == QLatin1String("backup") && !automatic)
        return admin::backup(folder, words[1]);
    // Without --set the file name passed on is empty.
    if (words == QStringList{QStringLiteral("kop")})
        return admin::letterhead(folder, letterheadFile);
    if (words.size() == 2 && words[0] == QLatin1String("restore"))
        return admin::restore(folder, words[1]);
    if (words.size() == 2 && words[0] == QLatin1String("migrate"))
        return admin::migrate(folder, words[1]);
    if (words == QStringList{QStringLiteral("check")})
        return admin::check(folder);
    // Both filters go along as they are, empty when not given.
    if (words == QStringList{QStringLiteral("history")})
        return admin::history(folder, nim, kodemk);
    if (words == QStringList{QStringLiteral("holds")})
        return admin::holds(folder, clear);
    // Matched by its first word alone, because period has forms of its own. "period set G1" passes
    // on "set" and "G1", and the function checks their number itself.
    if (command == QLatin1String("period"))
        return admin::period(folder, words.mid(1));
    // Filled by position, in the order the fields have in GradeOptions. Six of the seven are
    // strings, so a field moved there without the same change here would still compile and put,
    // say, the reason in place of the marks.
    const admin::GradeOptions grade{kodemk, kelas, nim, operatorName, reason, marks, all};
    // The command word itself is the act. This test is what limits it to three values, and
    // classState relies on that: it treats whatever is neither submit nor validate as reopen.
    if (words.size() == 1 &&
        (command == QLatin1String("submit") || command == QLatin1String("validate") ||
         command == QLatin1String("reopen")))
        return admin::classState(folder, command, grade);
    if (words == QStringList{QStringLiteral("correct")})
        return admin::correct(folder, grade);
    // Reached when no branch took the words, be it an unknown command or a known one with the
    // wrong number of words. The words are repeated in the message so that the user sees how the
    // call was read.
    return badUsage(words.isEmpty() ? QStringLiteral("perintah belum diberikan")
                                    : QStringLiteral("perintah tidak dikenal: ") + words.join(' '));
}
