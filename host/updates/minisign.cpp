/*
 * Parses minisign public keys and verifies signature files with libsodium. Key and signature share
 * one layout, a two-byte algorithm tag and a key id followed by the payload, so both are decoded
 * strictly and checked for exact length before any offset is used. Verification first checks the
 * package and then the second signature, which covers the first one and the trusted comment.
 */
#include "updates/minisign.h"

#include <QList>
#include <sodium.h>

namespace mirvo::host {

namespace {

constexpr qsizetype idSize = 8;
constexpr qsizetype signatureSize = crypto_sign_BYTES;

std::optional<QByteArray> strictBase64(const QByteArray& text)
{
    // Aborting on errors makes a stray character fail the decoding instead of being skipped.
    const auto decoded
        = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

const unsigned char* bytes(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

} // namespace

std::expected<MinisignKey, QString> parseMinisignKey(const QString& text)
{
    // Accepts a bare key line or a whole key file; with several candidates the last one wins. If
    // none is found, the line stays empty and fails the length check.
    QByteArray line;
    for (const QByteArray& candidate : text.toLatin1().split('\n')) {
        if (!candidate.trimmed().isEmpty() && !candidate.startsWith("untrusted comment:"))
            line = candidate.trimmed();
    }
    const std::optional<QByteArray> decoded = strictBase64(line);
    // 2 + 8 + 32 = 42 bytes: the id starts at byte 2 and the key at byte 10.
    if (!decoded || decoded->size() != 2 + idSize + qsizetype(crypto_sign_PUBLICKEYBYTES)
        || !decoded->startsWith("Ed"))
        return std::unexpected(QStringLiteral("the update public key is not a minisign public key"));
    MinisignKey key;
    std::copy_n(bytes(*decoded) + 2, idSize, key.id.begin());
    std::copy_n(bytes(*decoded) + 2 + idSize, key.key.size(), key.key.begin());
    return key;
}

std::expected<void, QString> verifyMinisign(
    const QByteArray& data, const QByteArray& signatureFile, const MinisignKey& key)
{
    // A repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0)
        return std::unexpected(QStringLiteral("libsodium is not available"));
    const auto refused = [](const char* why) {
        return std::unexpected(
            QStringLiteral("the update package's signature %1").arg(QLatin1StringView(why)));
    };
    QList<QByteArray> lines = signatureFile.split('\n');
    for (QByteArray& line : lines) {
        // Without this, a file with Windows line ends would carry a '\r' into the trusted comment
        // and fail its check.
        if (line.endsWith('\r'))
            line.chop(1);
    }
    constexpr char trustedPrefix[] = "trusted comment: ";
    // A final newline adds an empty fifth line, so more than four are accepted and the rest
    // ignored.
    if (lines.size() < 4 || !lines[0].startsWith("untrusted comment:") || !lines[2].startsWith(trustedPrefix))
        return refused("is not a minisign signature");
    const std::optional<QByteArray> signature = strictBase64(lines[1]);
    const std::optional<QByteArray> global = strictBase64(lines[3]);
    if (!signature || signature->size() != 2 + idSize + signatureSize || !global
        || global->size() != signatureSize)
        return refused("is not a minisign signature");
    // The id only tells which key the file claims; the two signature checks below are the proof.
    if (!std::equal(key.id.begin(), key.id.end(), bytes(*signature) + 2))
        return refused("was made with another key");

    const QByteArray algorithm = signature->left(2);
    const unsigned char* sig = bytes(*signature) + 2 + idSize;
    QByteArray signedData;
    // "ED" signs the 64-byte BLAKE2b hash of the package, "Ed" the package itself.
    if (algorithm == "ED") {
        signedData.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash(reinterpret_cast<unsigned char*>(signedData.data()), size_t(signedData.size()),
            bytes(data), size_t(data.size()), nullptr, 0);
    } else if (algorithm == "Ed") {
        signedData = data;
    } else {
        return refused("uses an unknown algorithm");
    }
    if (crypto_sign_verify_detached(sig, bytes(signedData), size_t(signedData.size()), key.key.data()) != 0)
        return refused("does not match the package");

    // The trusted comment is signed together with the signature.
    const QByteArray trusted = QByteArray(reinterpret_cast<const char*>(sig), signatureSize)
        + lines[2].mid(qsizetype(sizeof(trustedPrefix)) - 1);
    // The signed bytes are the 64 of the first signature and the comment text after its
    // 17-character prefix; sizeof gives 18 because it counts the closing null.
    if (crypto_sign_verify_detached(bytes(*global), bytes(trusted), size_t(trusted.size()), key.key.data())
        != 0)
        return refused("has a forged trusted comment");
    return {};
}

} // namespace mirvo::host
