#include "store/pagecontext.h"

#include <QQmlEngine>

namespace mirvo::store {

namespace {
constexpr char enginePropertyName[] = "mirvoPageContext";
}

PageContext::PageContext(QString label, DatabaseBridge& database, EventBus& bus, CommandInvoker invoke,
                         QObject* parent)
    : QObject(parent)
    , m_label(std::move(label))
    , m_database(database)
    , m_bus(bus)
    , m_invoke(std::move(invoke))
{
}

void PageContext::attachTo(QQmlEngine& engine)
{
    engine.setProperty(enginePropertyName, QVariant::fromValue<QObject*>(this));
}

PageContext* PageContext::of(const QQmlEngine* engine)
{
    return engine ? qobject_cast<PageContext*>(engine->property(enginePropertyName).value<QObject*>())
                  : nullptr;
}

QCoro::Task<CommandResult> PageContext::invoke(QString name, Json args) const
{
    if (!m_invoke)
        co_return std::unexpected(QStringLiteral("no command bridge"));
    co_return co_await m_invoke(std::move(name), std::move(args));
}

} // namespace mirvo::store
