/*
 * Seals a text with DPAPI under the current Windows user and keeps the blob as prefixed Base64;
 * unprotect takes the same steps backwards. Both calls forbid a prompt, so they fail with an error
 * text instead of waiting for someone to answer. The system allocates the output buffer, which is
 * copied into a Qt type and then has to be released with LocalFree.
 */
#include "platform/secrets.h"

#include <QByteArray>

// dpapi.h needs the declarations of windows.h first.
// clang-format off
#include <windows.h>
#include <dpapi.h>
// clang-format on

namespace mirvo::platform {

namespace {
constexpr char prefix[] = "dpapi:";
}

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
    QByteArray message = plain.toUtf8();
    // The blob only points at the bytes, so message must stay alive and unchanged until the call
    // returns.
    DATA_BLOB in{DWORD(message.size()), reinterpret_cast<BYTE*>(message.data())};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::unexpected(QStringLiteral("CryptProtectData failed (%1)").arg(GetLastError()));
    const QByteArray blob(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
    LocalFree(out.pbData);
    return QString::fromLatin1(prefix) + QString::fromLatin1(blob.toBase64());
}

std::expected<QString, QString> SecretProtector::unprotect(const QString& stored) const
{
    if (!isProtected(stored))
        return stored;
    QByteArray blob = QByteArray::fromBase64(stored.mid(qsizetype(strlen(prefix))).toLatin1());
    DATA_BLOB in{DWORD(blob.size()), reinterpret_cast<BYTE*>(blob.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::unexpected(QStringLiteral("CryptUnprotectData failed (%1)").arg(GetLastError()));
    const QString plain = QString::fromUtf8(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
    // Wipes the decrypted bytes before the buffer is released; a plain memset could be optimised
    // away here.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return plain;
}

} // namespace mirvo::platform
