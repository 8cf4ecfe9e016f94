/*
 * Hashes and verifies passwords and draws random ones with libsodium, which each function that
 * calls it first readies through ensureSodium.
 */
#include "Password.h"

#include <sodium.h>

#include <stdexcept>

namespace tovarin::data {

namespace {
void ensureSodium() {
    // sodium_init gives 0 the first time, 1 when already done and -1 on failure; the static keeps
    // the answer, so a failure is not tried again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString hashPassword(const QString& password) {
    ensureSodium();
    const QByteArray plain = password.toUpper().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The text carries its own salt and cost settings, so verifyPassword needs nothing else
    // stored.
    return QString::fromLatin1(out);
}

QString readableRandom(int length) {
    ensureSodium();
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString text;
    // sizeof counts the closing null, so 33 - 1 gives indexes 0 to 31.
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(letters[randombytes_uniform(sizeof letters - 1)]);
    return text;
}

bool looksLikePasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verifyPassword(const QString& storedHash, const QString& typed) {
    // Anything stored that is not a hash matches no password.
    if (!looksLikePasswordHash(storedHash))
        return false;
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray plain = typed.toUpper().toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(), plain.size()) == 0;
}

} // namespace tovarin::data
