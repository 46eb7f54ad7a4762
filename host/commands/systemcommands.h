#pragma once

#include "commands/commandbridge.h"
#include "platform/http.h"

#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace mirvo::host {

struct SystemSettings
{
    QUrl steamCommunity; // origin of the public Steam profiles
    // A profile page is a few kilobytes; a stalled site only leaves the avatar empty.
    platform::HttpLimits profileLimits{
        .idle = std::chrono::seconds(10), .total = std::chrono::seconds(20), .maxBody = 10 * 1024 * 1024};
    // The program that gets the URL as its one argument; empty: the desktop's default handler.
    QString urlHandler;
    // The program the autostart entry starts; empty: the running executable.
    QString executable;
};

// get_autostart, set_autostart, open_url and get_steam_profile. Their OS work runs on the
// thread pool and the profile request is asynchronous: none holds up the UI thread.
void addSystemCommands(CommandBridge& bridge, QNetworkAccessManager& network, SystemSettings settings);

} // namespace mirvo::host
