#include "Commands.h"

#include "DemoCollege.h"
#include "PasswordPrompt.h"
#include "ToolOutput.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/ConnectionString.h"
#include "data/Password.h"
#include "data/Recordset.h"
#include "data/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace tovarin::data;

namespace admin {

namespace {
QString databaseIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("DBNILAI.mdb"));
}

// The login box takes at most 10 characters, so longer passwords could never be typed.
constexpr int maxPasswordLength = 10;

bool askNewPassword(QString& password) {
    if (!readPassword(QStringLiteral("Password: "), password)) {
        fail(QStringLiteral("no password given"));
        return false;
    }
    if (password.isEmpty() || password.size() > maxPasswordLength) {
        fail(QStringLiteral("the password must have 1 to %1 characters").arg(maxPasswordLength));
        return false;
    }
    return true;
}

// Runs `work` on a connection to the folder's database; an engine error
// becomes a message and exit code 1.
template <typename Work> int withDatabase(const QString& folder, Work work) {
    try {
        Connection c;
        c.Open(connectionStringFor(folder));
        return work(c);
    } catch (const DbError& e) {
        return fail(e);
    }
}

bool operatorExists(Connection& c, const QString& name) {
    Recordset rs;
    rs.Open(QStringLiteral("select NamaOpr from Operator where NamaOpr = ?"), c, {name});
    return !rs.Eof();
}
} // namespace

int init(const QString& folder) {
    const QString path = databaseIn(folder);
    if (QFileInfo::exists(findFileIgnoringCase(folder, QStringLiteral("DBNILAI.mdb"))))
        return fail(QStringLiteral("%1 already exists; it is left as it is").arg(path));
    if (!QDir(folder).exists())
        return fail(QStringLiteral("folder %1 does not exist").arg(folder));
    try {
        createDatabase(path);
    } catch (const DbError& e) {
        return fail(e);
    }
    out() << "created " << path << " with " << tableNames().size() << " tables" << Qt::endl;
    return 0;
}

int operatorAdd(const QString& folder, const QString& name, const QString& status) {
    const QString upperName = name.toUpper();
    if (upperName.isEmpty() || upperName.size() > 30)
        return fail(QStringLiteral("the operator name must have 1 to 30 characters"));
    if (status.isEmpty())
        return fail(QStringLiteral("--status is required"));
    return withDatabase(folder, [&](Connection& c) {
        if (operatorExists(c, upperName))
            return fail(QStringLiteral("operator %1 already exists").arg(upperName));
        QString password;
        if (!askNewPassword(password))
            return 1;
        c.Execute(
            QStringLiteral("insert into Operator (NamaOpr, PasswordOpr, Status) values (?, ?, ?)"),
            {upperName, hashPassword(password), status});
        out() << "operator " << upperName << " (" << status << ") added" << Qt::endl;
        return 0;
    });
}

int operatorPasswd(const QString& folder, const QString& name) {
    return withDatabase(folder, [&](Connection& c) {
        if (!operatorExists(c, name))
            return fail(QStringLiteral("operator %1 not found").arg(name));
        QString password;
        if (!askNewPassword(password))
            return 1;
        c.Execute(QStringLiteral("update Operator set PasswordOpr = ? where NamaOpr = ?"),
                  {hashPassword(password), name});
        out() << "password of " << name.toUpper() << " changed" << Qt::endl;
        return 0;
    });
}

int operatorList(const QString& folder) {
    return withDatabase(folder, [&](Connection& c) {
        Recordset rs;
        rs.Open(QStringLiteral("select NamaOpr, Status from Operator order by NamaOpr"), c);
        for (; !rs.Eof(); rs.MoveNext())
            out() << rs.Text(QStringLiteral("NamaOpr")) << "\t" << rs.Text(QStringLiteral("Status"))
                  << Qt::endl;
        return 0;
    });
}

int demo(const QString& folder) {
    return withDatabase(folder, [&](Connection& c) {
        Recordset rs;
        rs.Open(QStringLiteral("select count(*) as N from Mahasiswa"), c);
        if (rs.Field(QStringLiteral("N")).toInt() > 0)
            return fail(
                QStringLiteral("the database already holds students; demo needs an empty one"));
        const DemoSummary summary = fillDemoCollege(c);
        out() << "demo college: " << summary.students << " students, " << summary.courses
              << " courses, " << summary.lecturers << " lecturers, " << summary.grades
              << " stored grades (" << summary.failed << " below 60), " << summary.remedial
              << " remedial registrations" << Qt::endl;
        return 0;
    });
}

} // namespace admin
