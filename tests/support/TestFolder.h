#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tovarin::test {

// A fresh application folder in a temporary directory, with a new DBNILAI.mdb
// holding every table, made the program's application folder while it lives.
class TestFolder {
public:
    // `subfolder` lets a test put the folder below a path with blanks.
    explicit TestFolder(const QString& subfolder = QString(), bool withDatabase = true);
    ~TestFolder();

    QString path() const { return m_path; }
    QString databasePath() const;
    QString connectionString() const;
    // Runs statements on a connection of its own (for setting up rows).
    void exec(const QString& statement, const QVariantList& params = {}) const;
    void addOperator(const QString& name, const QString& password, const QString& status) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace tovarin::test
