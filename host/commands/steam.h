#pragma once

#include <optional>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <vector>

namespace mirvo::host {

struct SteamAccount
{
    QString steamId; // 17 decimal digits
    QString personaName;
    bool mostRecent = false;
};

// The accounts of Steam's loginusers.vdf, in file order. A block opens with a line that
// holds a 17-digit id (quoted or not) and ends at the next "}" line; inside it only the
// "PersonaName" and "MostRecent" keys (any case) are read.
[[nodiscard]] std::vector<SteamAccount> parseLoginUsers(QStringView text);

// The first account marked most recent, else the first one.
[[nodiscard]] std::optional<SteamAccount> chooseAccount(const std::vector<SteamAccount>& accounts);

// <origin>/profiles/<steam id>/?xml=1
[[nodiscard]] QUrl steamProfileUrl(const QUrl& origin, const QString& steamId);

// The text inside the profile's <avatarMedium><![CDATA[...]]></avatarMedium>; empty when
// either marker is missing.
[[nodiscard]] QString avatarFromProfile(QStringView profile);

} // namespace mirvo::host
