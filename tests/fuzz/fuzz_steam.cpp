// Fuzz target: any bytes as loginusers.vdf and as a Steam profile page. The parsers must
// neither crash nor read out of bounds, whatever the text.
#include "commands/steam.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto accounts = mirvo::host::parseLoginUsers(text);
    if (const auto chosen = mirvo::host::chooseAccount(accounts))
        (void)mirvo::host::steamProfileUrl(
            QUrl(QStringLiteral("https://steamcommunity.com")), chosen->steamId);
    (void)mirvo::host::avatarFromProfile(text);
    return 0;
}
