/*
 * Wires update checking, installing and restarting to the command bridge. The handlers share one
 * UpdateCommands through a shared_ptr, which keeps it alive after registration and while a
 * coroutine is suspended. A check records its offer there, and an install must name that same
 * version, so a check has to come first. Download notices become bus events on the way.
 */
#include "updates/updatecommands.h"

#include "store/eventbus.h"
#include "updates/updater.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcUpdates, "mirvo.updates")

namespace mirvo::host {

using namespace Qt::StringLiterals;

namespace {

struct UpdateCommands
{
    std::shared_ptr<Updater> updater;
    // Becomes null when the bus is destroyed. An install may outlast the bus, so publish tests
    // this before each event.
    QPointer<store::EventBus> bus;
    std::optional<Update> found; // what the last check offered
    bool installing = false;
};

QCoro::Task<CommandResult> check(std::shared_ptr<UpdateCommands> state)
{
    CheckResult result = co_await state->updater->check();
    if (!result.error.isEmpty())
        co_return std::unexpected(result.error); // the bridge logs it
    // A check that finds nothing clears an earlier offer, while one that failed has returned above
    // and left the offer in place.
    state->found = result.update;
    if (!result.update)
        co_return CommandResult(nullptr);
    co_return Json{{"version", result.update->version.toStdString()}};
}

QCoro::Task<CommandResult> install(std::shared_ptr<UpdateCommands> state, QString version)
{
    // The package comes from the stored offer, not from the caller: with 1.3.0 on offer, a request
    // for 1.2.0 ends here.
    if (!state->found || state->found->version != version)
        co_return std::unexpected(u"version %1 is not on offer"_s.arg(version));
    // Sets the flag and reads its old value before the first co_await, so a second call made
    // during the download is refused.
    if (std::exchange(state->installing, true))
        co_return std::unexpected(u"an update is already being installed"_s);
    const auto publish = [bus = state->bus](const char* kind, const char* key = nullptr, qint64 length = 0) {
        QVariantMap payload{{u"kind"_s, QString::fromLatin1(kind)}};
        if (key)
            payload.insert(QString::fromLatin1(key), length);
        if (bus)
            bus->publish(QString::fromLatin1(updateProgressEvent), payload);
    };
    // Named, not a temporary inside co_await (GCC 12 may destroy such a temporary twice).
    const ProgressHandler onProgress = [publish](const DownloadNotice& notice) {
        switch (notice.kind) {
        case DownloadNotice::Kind::Started:
            publish("start", "total", notice.length);
            break;
        case DownloadNotice::Kind::Chunk:
            publish("chunk", "length", notice.length);
            break;
        case DownloadNotice::Kind::Finished:
            publish("finish");
            break;
        }
    };
    // A copy, because a check that runs during the download may replace or clear state->found.
    const Update update = *state->found;
    const QString error = co_await state->updater->downloadAndInstall(update, onProgress);
    // Reset before the error test, so that a failed install can be tried again.
    state->installing = false;
    if (!error.isEmpty())
        co_return std::unexpected(error); // the bridge logs it
    qCInfo(lcUpdates).noquote() << "update" << version << "installed";
    co_return CommandResult(nullptr);
}

} // namespace

void addUpdateCommands(CommandBridge& bridge, std::shared_ptr<Updater> updater, store::EventBus& bus)
{
    auto state = std::make_shared<UpdateCommands>(UpdateCommands{std::move(updater), &bus});
    bridge.add({"check_update", {}, [state](Json) { return check(state); }});
    bridge.add({"install_update", {{"version", ArgType::String}}, [state](Json args) {
                    return install(state, QString::fromStdString(args.at("version").get<std::string>()));
                }});
    bridge.add({"restart_app", {}, immediate([](const Json&) {
                    restartApplication();
                    return CommandResult(nullptr);
                })});
}

} // namespace mirvo::host
