/*
 * Connects the autostart, link and Steam profile commands to the operating system and the network.
 * Each registered handler starts a coroutine that pushes the blocking calls to the thread pool,
 * awaits the outcome and turns it into a JSON answer or an error text. The Steam command has a
 * second stage: only after the local account is known does it request the public profile.
 */
#include "commands/systemcommands.h"

#include "commands/steam.h"
#include "commands/systemplatform.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace mirvo::host {

namespace os {

std::expected<void, QString> startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The program outlives this call, so it gets the null device instead of sharing the host's
    // standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    // A detached process is not tied to the QProcess object, so destroying `process` on return
    // does not end it.
    if (!process.startDetached())
        return std::unexpected(process.errorString());
    return {};
}

} // namespace os

using namespace Qt::StringLiterals;

namespace {

// The OS work runs on the thread pool and the coroutines resume on the calling thread.
// Everything they await is a named local: GCC 12 may destroy temporaries in a co_await
// expression twice.

CommandResult done(const std::expected<void, QString>& outcome)
{
    if (!outcome)
        return std::unexpected(outcome.error());
    // Success carries no value, so the command answers JSON null.
    return CommandResult(nullptr);
}

QCoro::Task<CommandResult> getAutostart()
{
    QFuture<bool> work = QtConcurrent::run(&os::autostartEnabled);
    const bool enabled = co_await work;
    co_return Json(enabled);
}

// The parameters are by value so that they live in the coroutine frame for as long as it is
// suspended.
QCoro::Task<CommandResult> setAutostart(bool enabled, QString executable)
{
    QFuture<std::expected<void, QString>> work = QtConcurrent::run(&os::setAutostart, enabled, executable);
    const std::expected<void, QString> outcome = co_await work;
    co_return done(outcome);
}

std::expected<void, QString> openWith(const QString& url, const QString& handler)
{
    // The handler receives the address as a single list item, so spaces in it do not split it.
    return handler.isEmpty() ? os::openWithDefaultHandler(url) : os::startDetached(handler, {url});
}

QCoro::Task<CommandResult> openUrl(QString url, QString handler)
{
    // Refused here, before any pool work is queued or a program started.
    if (url.isEmpty())
        co_return std::unexpected(u"no address to open"_s);
    QFuture<std::expected<void, QString>> work = QtConcurrent::run(&openWith, url, handler);
    const std::expected<void, QString> outcome = co_await work;
    co_return done(outcome);
}

// The chosen account of the local Steam install; nothing when the file lists none.
std::expected<std::optional<SteamAccount>, QString> localSteamAccount()
{
    // The result has two levels: an error means that Steam or its file could not be read, while an
    // empty optional means the file was read but lists no account.
    const std::optional<QString> folder = os::steamFolder();
    if (!folder)
        return std::unexpected(u"Steam not found"_s);
    QFile file(*folder + u"/config/loginusers.vdf"_s);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(u"Cannot read loginusers.vdf"_s);
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure itself and may return only part of the file, so the error
    // state is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(u"Cannot read loginusers.vdf"_s);
    // A decoder is used because it reports invalid bytes; QString::fromUtf8 would silently put
    // replacement characters into the names.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::unexpected(u"Cannot read loginusers.vdf"_s);
    return chooseAccount(parseLoginUsers(text));
}

QCoro::Task<CommandResult> getSteamProfile(QNetworkAccessManager* network, SystemSettings settings)
{
    QFuture<std::expected<std::optional<SteamAccount>, QString>> work = QtConcurrent::run(&localSteamAccount);
    const std::expected<std::optional<SteamAccount>, QString> local = co_await work;
    if (!local)
        co_return std::unexpected(local.error());
    // Tests the inner optional: no account is a normal outcome and answers null, not an error.
    if (!*local)
        co_return CommandResult(nullptr);
    // Refers into `local`, which stays in the coroutine frame across the download below.
    const SteamAccount& account = **local;

    // A profile that cannot be fetched only leaves the avatar empty.
    const QNetworkRequest request(steamProfileUrl(settings.steamCommunity, account.steamId));
    const QByteArray verb = QByteArrayLiteral("GET");
    const QByteArray noBody;
    const platform::HttpResponse response
        = co_await platform::httpSend(*network, request, verb, noBody, settings.profileLimits);
    // An unsuccessful response and a page without the avatar markers both end as an empty string,
    // so the id and name are still answered.
    const QString avatar = response.ok() ? avatarFromProfile(QString::fromUtf8(response.body)) : QString();

    Json profile = Json::object();
    profile["steamid"] = account.steamId.toStdString();
    profile["persona_name"] = account.personaName.toStdString();
    profile["avatar_url"] = avatar.toStdString();
    co_return profile;
}

} // namespace

void addSystemCommands(CommandBridge& bridge, QNetworkAccessManager& network, SystemSettings settings)
{
    // `settings` ends with this function, so the handlers below capture copies of what they need.
    // The network manager is captured as a pointer and must stay alive while the commands can run.
    bridge.add({"get_autostart", {}, [](Json) { return getAutostart(); }});
    bridge.add(
        {"set_autostart", {{"enabled", ArgType::Boolean}}, [executable = settings.executable](Json args) {
             return setAutostart(args.at("enabled").get<bool>(), executable);
         }});
    bridge.add({"open_url", {{"url", ArgType::String}}, [handler = settings.urlHandler](Json args) {
                    return openUrl(QString::fromStdString(args.at("url").get<std::string>()), handler);
                }});
    bridge.add({"get_steam_profile", {},
        [network = &network, settings](Json) { return getSteamProfile(network, settings); }});
}

} // namespace mirvo::host
