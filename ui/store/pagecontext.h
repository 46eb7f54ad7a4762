#pragma once

#include "platform/secrets.h"
#include "store/commandcall.h"
#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pronunciation.h"
#include "store/translations.h"

#include <QFuture>
#include <QPromise>
#include <QObject>
#include <QString>

class QQmlEngine;

namespace mirvo::store {

// What one page (one QML engine) reaches of the process: the database bridge, the event
// bus and the host's commands, plus the page's own database handle and translation maps.
// The host attaches one to each page's engine; the page's QML types find it there.
class PageContext : public QObject
{
    Q_OBJECT

public:
    // The main page creates and seeds the schema when it opens the store; the overlay
    // page only reads and just turns foreign keys on.
    enum class OpenMode { Initialise, ReadOnly };

    struct Services
    {
        DatabaseBridge& database;
        EventBus& bus;
        CommandInvoker invoke;
        QString dataFolder; // where the secret key lives
    };

    PageContext(QString label, OpenMode mode, Services services, QObject* parent = nullptr);

    // Makes this the context of the engine's page.
    void attachTo(QQmlEngine& engine);
    [[nodiscard]] static PageContext* of(const QQmlEngine* engine);

    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] EventBus& bus() const { return m_services.bus; }
    [[nodiscard]] const platform::SecretProtector& secrets() const { return m_secrets; }
    [[nodiscard]] TranslationLookup& translations() { return m_translations; }
    [[nodiscard]] PronunciationPlayer& pronunciation();

    // The page's one database handle. The first request opens it; every later request,
    // also one made while the open runs, gets the same outcome. A failure is kept for
    // the page's life and thrown as DatabaseError to every caller.
    QCoro::Task<DatabaseBridge*> openDatabase();

    QCoro::Task<CommandResult> invoke(QString name, Json args = Json::object()) const;

private:
    QCoro::Task<> open(std::shared_ptr<QPromise<std::expected<void, QString>>> promise);

    QString m_label;
    OpenMode m_mode;
    Services m_services;
    platform::SecretProtector m_secrets;
    TranslationLookup m_translations;
    std::unique_ptr<PronunciationPlayer> m_pronunciation;
    QFuture<std::expected<void, QString>> m_opened;
};

} // namespace mirvo::store
