/*
 * Adapts GlobalHotkeys to the command bridge: the commands read the accelerator argument, call the
 * matching method and turn its outcome into a command result. The closures share ownership of the
 * hotkeys but hold the bus by plain pointer, so the bus must outlive them.
 */
#include "hotkey/hotkeycommands.h"

#include "hotkey/globalhotkeys.h"
#include "store/eventbus.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHotkey, "mirvo.hotkey")

namespace mirvo::host {

namespace {

QString acceleratorOf(const Json& args)
{
    return QString::fromStdString(args.at("accelerator").get<std::string>());
}

CommandResult answer(const std::expected<void, QString>& outcome)
{
    if (!outcome)
        return std::unexpected(outcome.error());
    // Success has no value to report, so the result is a JSON null.
    return nullptr;
}

} // namespace

void addHotkeyCommands(CommandBridge& bridge, std::shared_ptr<GlobalHotkeys> hotkeys, store::EventBus& bus)
{
    const std::vector<ArgSpec> args{{"accelerator", ArgType::String}};
    bridge.add({"register_hotkey", args, immediate([hotkeys, bus = &bus](const Json& call) {
                    const QString accelerator = acceleratorOf(call);
                    // The handler outlives this call, so it keeps its own copy of the text.
                    return answer(hotkeys->add(accelerator, [bus, accelerator] {
                        qCInfo(lcHotkey).noquote() << accelerator << "pressed";
                        bus->publish(QString::fromLatin1(store::events::speakCurrentWord));
                    }));
                })});
    bridge.add({"unregister_hotkey", args,
        immediate([hotkeys](const Json& call) { return answer(hotkeys->remove(acceleratorOf(call))); })});
    bridge.add({"is_hotkey_registered", args, immediate([hotkeys](const Json& call) {
                    return CommandResult(Json(hotkeys->contains(acceleratorOf(call))));
                })});
}

} // namespace mirvo::host
