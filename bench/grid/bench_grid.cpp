// Opens a grid on 10,000 students, as the student screen does, and prints the
// time from Refresh to the first rows painted (on a server too:
// support/BenchDatabase.h).
#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Schema.h"
#include "support/BenchDatabase.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path();
    tovarin::bench::makeDatabase(folder);
    const QString connection = tovarin::data::connectionStringFor(folder);
    {
        // This connection lives only inside the block, so the filling is over before the data
        // source is set up, and none of it falls in the timed part.
        tovarin::data::Connection c;
        c.Open(connection);
        // One statement makes all the students: n counts from 1 and stops at 10000, so the NIMs
        // run from 2400001 to 2410000 without repeats.
        c.Execute(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
            "insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1) "
            "select 2400000 + i, 'MAHASISWA ' || i, 'MANAJEMEN INFORMATIKA', 'MI1A', 1 from n"));
    }

    tovarin::ui::Adodc source;
    source.setConnectionString(connection);
    source.setRecordSource(QStringLiteral("select * from Mahasiswa order by NIM"));
    tovarin::ui::DataGrid grid;
    grid.setDataSource(&source);
    grid.setColumns({{QStringLiteral("NIM"), QStringLiteral("NIM"), true, 80},
                     {QStringLiteral("Nama"), QStringLiteral("NamaMhs"), false, 200},
                     {QStringLiteral("Jurusan"), QStringLiteral("Jurusan"), false, 200},
                     {QStringLiteral("Kelas"), QStringLiteral("Kelas"), false, 60}});
    grid.resize(640, 480);

    // Source, columns and window size are set before the clock starts, so the figure holds the
    // query, the showing and the first painting. A setup step moved below this line would count as
    // grid time.
    QElapsedTimer timer;
    timer.start();
    source.Refresh();
    grid.show();
    grid.grab(); // paints the visible rows
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // A wrong row count ends the run with exit code 1 before a figure is printed, so no time is
    // reported for an incomplete list.
    if (source.RecordCount() != 10000)
        return 1;
    std::printf("bench: grid_open_10000%s %.1f ms\n", tovarin::bench::suffix(), ms);
    return 0;
}
