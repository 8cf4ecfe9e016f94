#include "TestFolder.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/Password.h"
#include "data/Schema.h"

#include <QDir>

namespace tovarin::test {

TestFolder::TestFolder(const QString& subfolder, bool withDatabase) {
    m_path = m_dir.path();
    if (!subfolder.isEmpty()) {
        QDir(m_path).mkpath(subfolder);
        m_path = QDir(m_path).filePath(subfolder);
    }
    if (withDatabase)
        data::createDatabase(databasePath());
    data::setApplicationFolder(m_path);
}

TestFolder::~TestFolder() {
    data::setApplicationFolder(QString());
}

QString TestFolder::databasePath() const {
    return QDir(m_path).filePath(QStringLiteral("DBNILAI.mdb"));
}

QString TestFolder::connectionString() const {
    return data::connectionStringFor(m_path);
}

void TestFolder::exec(const QString& statement, const QVariantList& params) const {
    data::Connection c;
    c.Open(connectionString());
    c.Execute(statement, params);
}

void TestFolder::addOperator(const QString& name, const QString& password,
                             const QString& status) const {
    exec(QStringLiteral("insert into Operator (NamaOpr, PasswordOpr, Status) values (?, ?, ?)"),
         {name, data::hashPassword(password), status});
}

} // namespace tovarin::test
