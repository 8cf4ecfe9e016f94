#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tovarin::data {

// The college's four study programmes. `courseDigit` begins the course codes
// of a department; "KARANTINA HEWAN DAN TUMBUHAN" has none.
struct Department {
    QString fullName;    // stored in Mahasiswa.Jurusan
    QString code;        // two letters, begins the class code ("MI1A")
    QString nimCode;     // two digits, positions 3-4 of the NIM
    QString courseDigit; // first digit of KodeMK, or empty
};

const std::array<Department, 4>& departments();

std::optional<Department> departmentByCode(const QString& code);
std::optional<Department> departmentByFullName(const QString& fullName);
std::optional<Department> departmentByCourseDigit(const QString& digit);
// Position 4 of a NIM, the department digit "1" to "4".
std::optional<Department> departmentByNimDigit(const QString& digit);

} // namespace tovarin::data
