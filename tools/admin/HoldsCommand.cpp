#include "HoldsCommand.h"

#include "ToolOutput.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Holds.h"

#include <QTextStream>

namespace admin {

using namespace tovarin::data;

int holds(const QString& folder, const QString& clear) {
    try {
        Connection c;
        c.Open(connectionStringFor(folder));
        if (!holds::available(c))
            return fail(QStringLiteral("this database has no table of holds (KunciKerja): the "
                                       "program holds nothing on it"));
        if (!clear.isEmpty()) {
            bool number = false;
            const qlonglong nomor = clear.toLongLong(&number);
            if (!number)
                return fail(QStringLiteral("--clear needs the number of a hold"));
            if (!holds::clear(c, nomor))
                return fail(QStringLiteral("no hold number %1").arg(clear));
            out() << "hold " << nomor << " cleared" << Qt::endl;
            return 0;
        }
        const QList<holds::Hold> all = holds::all(c);
        if (all.isEmpty()) {
            out() << "nothing is held" << Qt::endl;
            return 0;
        }
        for (const holds::Hold& h : all)
            out() << h.nomor << "  " << h.what << "  " << h.operatorName << "  " << h.computer
                  << "  since "
                  << h.since.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  << "  last heartbeat "
                  << h.beat.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  << (h.stale() ? "  stale" : "  live") << Qt::endl;
        return 0;
    } catch (const DbError& e) {
        return fail(e);
    }
}

} // namespace admin
