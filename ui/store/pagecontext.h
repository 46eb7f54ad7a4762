#pragma once

#include "store/commandcall.h"
#include "store/databasebridge.h"
#include "store/eventbus.h"

#include <QObject>
#include <QString>

class QQmlEngine;

namespace mirvo::store {

// What one page (one QML engine) reaches of the process: the database bridge, the event
// bus and the host's commands. The host attaches one to each page's engine; the page's
// QML singletons find it there, so each page has its own handle and state.
class PageContext : public QObject
{
    Q_OBJECT

public:
    PageContext(QString label, DatabaseBridge& database, EventBus& bus, CommandInvoker invoke,
                QObject* parent = nullptr);

    // Makes this the context of the engine's page.
    void attachTo(QQmlEngine& engine);
    [[nodiscard]] static PageContext* of(const QQmlEngine* engine);

    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] DatabaseBridge& database() const { return m_database; }
    [[nodiscard]] EventBus& bus() const { return m_bus; }
    QCoro::Task<CommandResult> invoke(QString name, Json args = Json::object()) const;

private:
    QString m_label;
    DatabaseBridge& m_database;
    EventBus& m_bus;
    CommandInvoker m_invoke;
};

} // namespace mirvo::store
