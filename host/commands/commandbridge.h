#pragma once

#include "store/commandcall.h"

#include <map>
#include <QCoro/QCoroTask>
#include <QString>
#include <string>
#include <vector>

namespace mirvo::host {

enum class ArgType { Number, String, Boolean };

struct ArgSpec
{
    std::string name;
    ArgType type;
};

// Handlers get the argument object after every declared argument was checked.
using CommandHandler = std::function<QCoro::Task<CommandResult>(Json args)>;

struct Command
{
    std::string name;
    std::vector<ArgSpec> args;
    CommandHandler run;
};

// The table of named host commands. A call names a command and passes one JSON object;
// unknown names and missing or mistyped arguments fail before any handler runs, keys the
// command does not declare are ignored, and every call gets exactly one answer. Every
// failure is logged once, with the command's name and the error text.
class CommandBridge
{
public:
    void add(Command command);
    [[nodiscard]] bool contains(const std::string& name) const { return m_commands.contains(name); }

    QCoro::Task<CommandResult> invoke(QString name, Json args) const;

    // Checks the arguments against the command's declaration; the error text names
    // the argument and the command.
    [[nodiscard]] static std::expected<void, QString> checkArguments(
        const Command& command, const Json& args);

private:
    QCoro::Task<CommandResult> dispatch(const QString& name, Json args) const;

    std::map<std::string, Command, std::less<>> m_commands;
};

// Wraps a synchronous handler so it can sit in the table.
template <typename F> CommandHandler immediate(F f)
{
    return [f = std::move(f)](Json args) -> QCoro::Task<CommandResult> {
        return [](CommandResult result) -> QCoro::Task<CommandResult> { co_return result; }(f(args));
    };
}

} // namespace mirvo::host
