#pragma once

#include <QString>

namespace tovarin::data {

// Passwords are stored as salted argon2id hashes (libsodium). The screens turn
// typed letters into upper case and the office expects passwords to match
// without regard to case, so the text is upper-cased before hashing and before
// verifying.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& storedHash, const QString& typed);
bool looksLikePasswordHash(const QString& stored);

// `length` letters and digits from the kernel's random source (libsodium),
// without the look-alikes 0/O and 1/I: what a person is handed to type.
QString readableRandom(int length);

} // namespace tovarin::data
