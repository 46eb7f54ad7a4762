#pragma once

#include "platform/secrets.h"
#include "store/commandcall.h"
#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pronunciation.h"
#include "store/translations.h"

#include <QCoro/QCoroQmlTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QNetworkAccessManager;
class QQmlEngine;

namespace mirvo::store {

// What one page (one QML engine) reaches of the process: the database bridge, the event
// bus and the host's commands, plus the page's own database handle and translation maps.
// The host attaches one to each page's engine; QML reaches it as the engine's singleton
// PageContext, and the page's C++ types find it through their engine.
class PageContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    // The main page creates and seeds the schema when it opens the store and reports it
    // ready; the overlay page only reads: it waits for that report, then turns foreign
    // keys on.
    enum class OpenMode { Initialise, ReadOnly };

    struct Services
    {
        DatabaseBridge& database;
        EventBus& bus;
        CommandInvoker invoke;
        QString dataFolder; // where the secret key lives
    };

    PageContext(QString label, OpenMode mode, Services services, QObject* parent = nullptr);

    // Makes this the context of the engine's page; the engine owns it from then on.
    void attachTo(QQmlEngine& engine);
    [[nodiscard]] static PageContext* of(const QQmlEngine* engine);
    // The page `object` is part of: `known` when set (a page passed in), else its QML
    // engine's context, then kept in `known`. Every type finds its page this way. Throws
    // DatabaseError "not part of a page" when there is none; `findPage` answers none
    // instead, for the callers that must cope (a destructor, a page that may be gone).
    [[nodiscard]] static PageContext& pageOf(const QObject* object, PageContext*& known);
    [[nodiscard]] static PageContext* findPage(const QObject* object, PageContext*& known);
    // The singleton of an engine: its attached context, or none.
    static PageContext* create(QQmlEngine* engine, QJSEngine* js);

    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] EventBus& bus() const { return m_services.bus; }
    [[nodiscard]] const platform::SecretProtector& secrets() const { return m_secrets; }
    [[nodiscard]] TranslationLookup& translations() { return m_translations; }
    [[nodiscard]] PronunciationPlayer& pronunciation();
    // The page's one network manager, made on first use.
    [[nodiscard]] QNetworkAccessManager& network();

    // The page's one database handle. The first request opens it; every later request,
    // also one made while the open runs, gets the same outcome. A failure is kept for
    // the page's life and thrown as DatabaseError to every caller.
    QCoro::Task<DatabaseBridge*> openDatabase();

    QCoro::Task<CommandResult> invoke(QString name, Json args = Json::object()) const;

    // For QML.
    Q_INVOKABLE [[nodiscard]] QString displayTranslation(
        const QString& en, const QString& wordRu, const QString& code);
    Q_INVOKABLE QCoro::QmlTask playPronunciation(const QString& word);
    // A host command's answer, or undefined when it fails (failures are not shown).
    Q_INVOKABLE QCoro::QmlTask invokeCommand(const QString& name, const QVariantMap& args = {});

private:
    QCoro::Task<> open(std::shared_ptr<QPromise<std::expected<void, QString>>> promise);
    // The stored speech_voice; empty when the store cannot be read.
    QCoro::Task<QString> readSpeechVoice();

    QString m_label;
    OpenMode m_mode;
    Services m_services;
    platform::SecretProtector m_secrets;
    TranslationLookup m_translations;
    std::unique_ptr<PronunciationPlayer> m_pronunciation;
    QNetworkAccessManager* m_network = nullptr; // a child, made on first use
    QFuture<std::expected<void, QString>> m_opened;
};

} // namespace mirvo::store
