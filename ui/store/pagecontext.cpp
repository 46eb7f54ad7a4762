/*
 * Ties a page to its QML engine and gives it one shared database open, network manager and
 * pronunciation player, each made on first request. pageOf() and findPage() reach the context
 * through the engine. openDatabase() starts open() once and lets its callers wait on one future;
 * readSpeechVoice() goes the same way when the player asks for its setting. invokeCommand() wraps
 * invoke() with the conversion between QML values and JSON.
 */
#include "store/pagecontext.h"

#include "store/schema.h"
#include "store/settingsstore.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QQmlEngine>

namespace mirvo::store {

using namespace Qt::StringLiterals;

// The folder is read from m_services because the parameter has been moved from by then; this
// relies on m_services being declared before m_secrets.
PageContext::PageContext(QString label, OpenMode mode, Services services, QObject* parent)
    : QObject(parent)
    , m_label(std::move(label))
    , m_mode(mode)
    , m_services(std::move(services))
    , m_secrets(m_services.dataFolder)
{ }

void PageContext::attachTo(QQmlEngine& engine)
{
    // Being a direct child is also what lets of() find the context; CppOwnership keeps the
    // JavaScript garbage collector from deleting it.
    setParent(&engine);
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

PageContext* PageContext::of(const QQmlEngine* engine)
{
    return engine ? engine->findChild<PageContext*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

PageContext* PageContext::findPage(const QObject* object, PageContext*& known)
{
    // Only a successful lookup sticks: while the object has no engine or the engine no context,
    // known stays null and the next call searches again.
    if (!known)
        known = of(qmlEngine(object));
    return known;
}

PageContext& PageContext::pageOf(const QObject* object, PageContext*& known)
{
    if (PageContext* page = findPage(object, known))
        return *page;
    throw DatabaseError(QStringLiteral("not part of a page"));
}

QNetworkAccessManager& PageContext::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return *m_network;
}

PageContext* PageContext::create(QQmlEngine* engine, QJSEngine*)
{
    return of(engine);
}

QCoro::Task<DatabaseBridge*> PageContext::openDatabase()
{
    // A default-constructed future is invalid, which marks the first request. m_opened is set
    // before open() runs, so a request made during the open waits on it instead of starting
    // another.
    if (!m_opened.isValid()) {
        auto promise = std::make_shared<QPromise<std::expected<void, QString>>>();
        m_opened = promise->future();
        promise->start();
        open(promise); // runs on by itself; the promise carries the outcome
    }
    const auto opened = m_opened;
    const auto outcome = co_await opened;
    if (!outcome)
        throw DatabaseError(outcome.error());
    co_return &m_services.database;
}

QCoro::Task<> PageContext::open(std::shared_ptr<QPromise<std::expected<void, QString>>> promise)
{
    std::expected<void, QString> outcome;
    DatabaseBridge& db = m_services.database;
    try {
        if (m_mode == OpenMode::Initialise) {
            co_await db.opened();
            co_await initialiseDatabase(db);
        } else {
            // Reading before the main page has made the schema finds no tables.
            co_await db.ready();
            co_await db.execute(u"PRAGMA foreign_keys = ON"_s);
        }
    } catch (const DatabaseError& error) {
        outcome = std::unexpected(error.message());
    }
    // Reported after a failed open as well, with the error inside outcome.
    if (m_mode == OpenMode::Initialise)
        db.reportReady(outcome);
    promise->addResult(outcome);
    promise->finish();
}

PronunciationPlayer& PageContext::pronunciation()
{
    if (!m_pronunciation)
        m_pronunciation
            = std::make_unique<PronunciationPlayer>(m_services.invoke, [this] { return readSpeechVoice(); });
    return *m_pronunciation;
}

QCoro::Task<QString> PageContext::readSpeechVoice()
{
    try {
        QList<SettingKey> keys{SettingKey::SpeechVoice};
        DatabaseBridge* db = co_await openDatabase();
        const SettingRows rows = co_await readSettingRows(*db, std::move(keys));
        co_return rows.text(SettingKey::SpeechVoice, {});
    } catch (const DatabaseError&) {
        // speechVoiceFrom() maps everything but "system" to Online, so an empty text selects the
        // online voice.
        co_return QString();
    }
}

QCoro::Task<CommandResult> PageContext::invoke(QString name, Json args) const
{
    // Calling an empty std::function would throw; this way a missing bridge reaches the caller as
    // an ordinary failed result.
    if (!m_services.invoke)
        co_return std::unexpected(u"no command bridge"_s);
    co_return co_await m_services.invoke(std::move(name), std::move(args));
}

QString PageContext::displayTranslation(const QString& en, const QString& wordRu, const QString& code)
{
    return m_translations.displayTranslation(en, wordRu, code);
}

QCoro::QmlTask PageContext::playPronunciation(const QString& word)
{
    return pronunciation().playPronunciationAsync(word);
}

QCoro::QmlTask PageContext::invokeCommand(const QString& name, const QVariantMap& args)
{
    return [](QPointer<PageContext> self, QString name, QVariantMap args) -> QCoro::Task<QVariant> {
        const Json json
            = Json::parse(QJsonDocument(QJsonObject::fromVariantMap(args)).toJson().toStdString());
        const CommandResult result = co_await self->invoke(std::move(name), json);
        if (!result)
            co_return QVariant();
        // QJsonDocument parses only an array or object at the top level, so the answer travels in
        // a one-element array: "abc" becomes ["abc"] and first() takes it out again.
        co_return QJsonDocument::fromJson(QByteArray::fromStdString(Json::array({*result}).dump()))
            .array()
            .first()
            .toVariant();
    }(this, name, args);
}

} // namespace mirvo::store
