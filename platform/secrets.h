#pragma once

#include <expected>
#include <QString>
#include <QStringView>

namespace mirvo::platform {

// Protects secret settings at rest for the current user: DPAPI on Windows; on Linux a
// libsodium secretbox under a per-user key file (mode 0600) kept in `folder`. Protected
// values carry a prefix, so a plain value written by an earlier version reads unchanged.
class SecretProtector
{
public:
    explicit SecretProtector(QString folder);

    // The empty text stays empty: there is nothing to hide.
    [[nodiscard]] std::expected<QString, QString> protect(const QString& plain) const;
    [[nodiscard]] std::expected<QString, QString> unprotect(const QString& stored) const;

    [[nodiscard]] static bool isProtected(QStringView stored);

private:
    QString m_folder;
};

} // namespace mirvo::platform
