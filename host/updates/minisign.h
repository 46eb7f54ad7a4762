#pragma once

#include <array>
#include <expected>
#include <QByteArray>
#include <QString>

namespace mirvo::host {

// A minisign (Ed25519) public key.
struct MinisignKey
{
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, 32> key{};
};

// The key from a public key file's text, or from its Base64 line alone.
[[nodiscard]] std::expected<MinisignKey, QString> parseMinisignKey(const QString& text);

// Checks a minisign signature file's text against `data`: the signature (plain or over
// the BLAKE2b-512 hash of the data) and the global signature over its trusted comment.
[[nodiscard]] std::expected<void, QString> verifyMinisign(
    const QByteArray& data, const QByteArray& signatureFile, const MinisignKey& key);

} // namespace mirvo::host
