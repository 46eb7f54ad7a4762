/*
 * Turns a text into a prefixed Base64 string sealed with the key from the key file, and back.
 * protect loads or creates the key, seals the UTF-8 text under a fresh nonce and stores nonce, tag
 * and ciphertext together, so unprotect needs only that string and the key. The key is read from
 * disk on each call, not cached. unprotect does not create a key, since a new one could not open
 * an old value.
 */
#include "platform/secrets.h"

#include <fcntl.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSecrets, "mirvo.platform.secrets")

namespace mirvo::platform {

namespace {

constexpr char prefix[] = "sodium:";
constexpr char keyFileName[] = "secret.key";

std::expected<QByteArray, QString> readKey(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(
            QStringLiteral("cannot open the secret key file: ") + QString::fromLocal8Bit(strerror(errno)));
    // One byte more than a key, so that an overlong file shows: with keys of 32 bytes, a read of
    // 33 or 31 is refused and only 32 passes.
    QByteArray key(crypto_secretbox_KEYBYTES + 1, Qt::Uninitialized);
    const ssize_t got = ::read(fd, key.data(), size_t(key.size()));
    ::close(fd);
    if (got != crypto_secretbox_KEYBYTES)
        return std::unexpected(QStringLiteral("the secret key file is damaged"));
    key.chop(1);
    return key;
}

// A new random key, written next to `path` (readable by the user only) and then moved
// over it, so no reader ever sees half a key.
std::expected<QByteArray, QString> writeNewKey(const QByteArray& path)
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    const QByteArray temporary = path + ".new";
    ::unlink(temporary.constData());
    // O_EXCL insists on a new file, so the mode 0600 takes effect. A leftover from an interrupted
    // run would make this fail, hence the unlink before it.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(
            QStringLiteral("cannot write the secret key file: ") + QString::fromLocal8Bit(strerror(errno)));
    // The fsync comes before the rename: otherwise a crash could leave the final name on a file
    // whose bytes never reached the disk.
    const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        return std::unexpected(QStringLiteral("cannot write the secret key file"));
    }
    return key;
}

// Reads the key. For writing (`create`), a missing key file is made, and one that is
// damaged or unreadable is replaced: what it protected cannot be read anyway, and every
// later secret would otherwise fail to be stored.
std::expected<QByteArray, QString> loadKey(const QString& folder, bool create)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(keyFileName)));
    auto key = readKey(path);
    if (key || !create)
        return key;
    // Warns only when a file exists. A missing one is the ordinary first use, and nothing is lost.
    if (::access(path.constData(), F_OK) == 0)
        qCWarning(lcSecrets).noquote() << "replacing the secret key file:" << key.error()
                                       << "- values protected with it can no longer be read";
    return writeNewKey(path);
}

bool sodiumReady()
{
    // sodium_init answers 0 the first time and 1 when it was done before, so both count as ready.
    // The static runs it once, even with several threads calling.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

SecretProtector::SecretProtector(QString folder)
    : m_folder(std::move(folder))
{ }

bool SecretProtector::isProtected(QStringView stored)
{
    return stored.startsWith(QLatin1StringView(prefix));
}

std::expected<QString, QString> SecretProtector::protect(const QString& plain) const
{
    if (plain.isEmpty())
        return QString();
    if (!sodiumReady())
        return std::unexpected(QStringLiteral("libsodium is not available"));
    const auto key = loadKey(m_folder, true);
    if (!key)
        return std::unexpected(key.error());
    const QByteArray message = plain.toUtf8();
    // Nonce (24 bytes), tag (16), then ciphertext as long as the message: "abc" makes 43 bytes, or
    // 60 Base64 characters after the prefix.
    QByteArray box(
        crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under one key. Random ones of this length need no stored counter,
    // and the same text protected twice gives two different strings.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()), nonce,
        reinterpret_cast<const unsigned char*>(key->constData()));
    return QString::fromLatin1(prefix) + QString::fromLatin1(box.toBase64());
}

std::expected<QString, QString> SecretProtector::unprotect(const QString& stored) const
{
    if (!isProtected(stored))
        return stored; // written before values were protected
    if (!sodiumReady())
        return std::unexpected(QStringLiteral("libsodium is not available"));
    const auto key = loadKey(m_folder, false);
    if (!key)
        return std::unexpected(key.error());
    const QByteArray box = QByteArray::fromBase64(stored.mid(qsizetype(strlen(prefix))).toLatin1());
    // Keeps the sizes below from going negative: 39 bytes are refused, while 40 would be an empty
    // message.
    if (box.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::unexpected(QStringLiteral("a protected value is damaged"));
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype cipherSize = box.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray message(cipherSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // The tag is verified first, so a changed value or one sealed with another key ends here
    // instead of coming back as garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()), cipher,
            size_t(cipherSize), nonce, reinterpret_cast<const unsigned char*>(key->constData()))
        != 0)
        return std::unexpected(QStringLiteral("a protected value cannot be read with this user's key"));
    return QString::fromUtf8(message);
}

} // namespace mirvo::platform
