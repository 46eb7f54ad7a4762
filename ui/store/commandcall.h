#pragma once

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <QCoro/QCoroTask>
#include <QString>

namespace mirvo {

using Json = nlohmann::ordered_json;

// A host command answers a JSON value or a plain error text. (Not std::expected: Json
// converts from anything, which sends expected's comparison operators into a loop when
// the type appears in a coroutine's promise.)
class CommandResult
{
public:
    CommandResult() = default;
    CommandResult(Json value)
        : m_value(std::move(value))
    { }
    CommandResult(std::nullptr_t)
        : m_value(nullptr)
    { }
    CommandResult(std::unexpected<QString> error)
        : m_error(std::move(error).error())
        , m_failed(true)
    { }

    [[nodiscard]] bool has_value() const { return !m_failed; }
    explicit operator bool() const { return !m_failed; }
    [[nodiscard]] const Json& value() const { return m_value; }
    [[nodiscard]] const Json& operator*() const { return m_value; }
    [[nodiscard]] const QString& error() const { return m_error; }

private:
    Json m_value;
    QString m_error;
    bool m_failed = false;
};

// How a page calls a host command by name with one object of named arguments.
using CommandInvoker = std::function<QCoro::Task<CommandResult>(QString name, Json args)>;

} // namespace mirvo
