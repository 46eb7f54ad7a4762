/*
 * Runs host commands by name. invoke() passes the call to dispatch(), which finds the command,
 * checks its arguments and awaits its handler. An unknown name, a bad argument and a handler's own
 * error all come back as the same kind of result, so invoke() can log them in one place.
 */
#include "commands/commandbridge.h"

#include <QLoggingCategory>

// The host's category: a failed command is reported here once, whoever called it.
Q_LOGGING_CATEGORY(lcCommands, "mirvo.host")

namespace mirvo::host {

using namespace Qt::StringLiterals;

namespace {

// Integers and fractions both count as numbers. A JSON null has none of these types, so an
// argument given as null is reported as mistyped, not as missing.
bool hasType(const Json& value, ArgType type)
{
    switch (type) {
    case ArgType::Number:
        return value.is_number();
    case ArgType::String:
        return value.is_string();
    case ArgType::Boolean:
        return value.is_boolean();
    }
    return false;
}

QLatin1StringView typeName(ArgType type)
{
    switch (type) {
    case ArgType::Number:
        return QLatin1StringView("a number");
    case ArgType::String:
        return QLatin1StringView("a string");
    case ArgType::Boolean:
        return QLatin1StringView("a boolean");
    }
    return {};
}

} // namespace

void CommandBridge::add(Command command)
{
    // Copied first because command itself is moved into the map in the same call. Adding a name
    // again replaces the earlier command.
    std::string name = command.name;
    m_commands.insert_or_assign(std::move(name), std::move(command));
}

std::expected<void, QString> CommandBridge::checkArguments(const Command& command, const Json& args)
{
    const QString commandName = QString::fromStdString(command.name);
    // Null stands for no arguments: it passes if the command declares none and otherwise fails
    // below at the first declared one.
    if (!args.is_object() && !args.is_null()) {
        return std::unexpected(u"command "_s + commandName + u" expects an object of named arguments"_s);
    }
    for (const ArgSpec& declared : command.args) {
        const QString argName = QString::fromStdString(declared.name);
        if (args.is_null() || !args.contains(declared.name)) {
            return std::unexpected(u"command "_s + commandName + u" is missing the argument "_s + argName);
        }
        if (!hasType(args.at(declared.name), declared.type)) {
            return std::unexpected(u"command "_s + commandName + u": argument "_s + argName + u" must be "_s
                + typeName(declared.type));
        }
    }
    return {};
}

// Takes the name by value: this coroutine's frame keeps it alive while dispatch(), which holds
// only a reference, is suspended, and the log line needs it afterwards.
QCoro::Task<CommandResult> CommandBridge::invoke(QString name, Json args) const
{
    CommandResult result = co_await dispatch(name, std::move(args));
    // The arguments stay out of the log: some carry secrets.
    if (!result)
        qCWarning(lcCommands).noquote() << "command" << name << "failed:" << result.error();
    co_return result;
}

QCoro::Task<CommandResult> CommandBridge::dispatch(const QString& name, Json args) const
{
    const auto found = m_commands.find(name.toStdString());
    if (found == m_commands.end())
        co_return std::unexpected(u"command "_s + name + u" not found"_s);
    // The reference stays valid across the await even if other names are added, as std::map does
    // not move its entries.
    const Command& command = found->second;
    if (auto checked = checkArguments(command, args); !checked)
        co_return std::unexpected(checked.error());
    // Handlers can then call at() and find() on an object in every case.
    if (args.is_null())
        args = Json::object();
    co_return co_await command.run(std::move(args));
}

} // namespace mirvo::host
