/*
 * Asks the host for a newer version, installs it and requests a restart, turning the answers into
 * the state that the update card shows. Both flows go through call(), and one signal, changed(),
 * announces state changes. While the install command is pending, the host's notices arrive over
 * the page's event bus and move the percentage. The flows are coroutines that may outlive this
 * object, so members are touched after a wait only once a QPointer guard has been tested.
 */
#include "main/settings/updates/updatestate.h"

#include "store/pagebound.h"

#include <buildsettings.h>
#include <QPointer>

namespace mirvo::ui {

using namespace Qt::StringLiterals;

namespace {

// The host's download notices (host/updates/updatecommands.h).
constexpr char progressEvent[] = "update-progress";

// A command's answer, or its failure as text.
QCoro::Task<CommandResult> call(QPointer<store::PageContext> page, QString name, Json args = Json::object())
{
    // The pointer is tested at each command, so a page destroyed between two steps of an install
    // becomes an ordinary failure.
    if (!page)
        co_return std::unexpected(u"the page is gone"_s);
    co_return co_await page->invoke(std::move(name), std::move(args));
}

// Gives nothing for a failed command, an answer that is not an object, or a version that is
// missing or not text.
std::optional<QString> offeredVersion(const CommandResult& result)
{
    if (!result || !result.value().is_object() || !result.value().contains("version")
        || !result.value().at("version").is_string())
        return std::nullopt;
    return QString::fromStdString(result.value().at("version").get<std::string>());
}

} // namespace

UpdateState::UpdateState(QObject* parent)
    : QObject(parent)
{ }

UpdateState::UpdateState(store::PageContext& page, QObject* parent)
    : QObject(parent)
    , m_page(&page)
{ }

QString UpdateState::currentVersion()
{
    return QString::fromLatin1(build::version);
}

store::PageContext* UpdateState::page()
{
    // Connects once, on the first call that finds a page; without one the flag stays unset and a
    // later call tries again. installAsync() comes through here before its first command, so
    // follow() is connected before the download begins.
    if (store::PageContext::findPage(this, m_page) && !std::exchange(m_listening, true))
        connect(&m_page->bus(), &store::EventBus::delivered, this, &UpdateState::follow);
    return m_page;
}

QCoro::Task<> UpdateState::checkAsync()
{
    const QPointer guard(this);
    const CommandResult result = co_await call(page(), u"check_update"_s);
    const std::optional<QString> version = offeredVersion(result);
    if (!guard || !version)
        co_return; // nothing newer, or the check failed: nothing is shown
    m_available = true;
    m_version = *version;
    emit changed();
}

QCoro::Task<> UpdateState::installAsync()
{
    if (m_downloading)
        co_return;
    const QPointer guard(this);
    const QPointer<store::PageContext> context = page();
    if (!m_error.isEmpty()) {
        m_error.clear();
        emit changed();
    }
    const CommandResult checked = co_await call(context, u"check_update"_s);
    if (!checked) {
        if (guard)
            fail(checked.error());
        co_return;
    }
    const std::optional<QString> version = offeredVersion(checked);
    if (!version || !guard)
        co_return; // nothing newer after all: the card stays as it was
    // Must be set before the install command is sent, because follow() drops notices while it is
    // false. The counters restart so that a retry does not add to an earlier attempt's bytes.
    m_downloading = true;
    m_progress = 0;
    m_total = 0;
    m_received = 0;
    emit changed();

    // The screen may close meanwhile: the install goes on and still restarts.
    Json args{{"version", version->toStdString()}};
    const CommandResult installed = co_await call(context, u"install_update"_s, std::move(args));
    if (!installed) {
        if (guard)
            fail(installed.error());
        co_return;
    }
    const CommandResult restarted = co_await call(context, u"restart_app"_s);
    if (!restarted && guard)
        fail(restarted.error());
}

void UpdateState::fail(const QString& error)
{
    m_downloading = false;
    m_error = error;
    emit changed();
}

void UpdateState::follow(const QString& name, const QVariantMap& payload)
{
    if (!m_downloading || name != QLatin1StringView(progressEvent))
        return;
    const QString kind = payload.value(u"kind"_s).toString();
    if (kind == u"start") {
        const qint64 total = payload.value(u"total"_s).toLongLong();
        if (total > 0)
            m_total = total;
    } else if (kind == u"chunk") {
        m_received += payload.value(u"length"_s).toLongLong();
        // With a total of 2000, 500 received bytes give 25. Without a positive total the figure
        // stays at 0 until "finish".
        if (m_total > 0)
            m_progress = int(std::min<qint64>(qRound64(double(m_received) / double(m_total) * 100.0), 100));
    } else if (kind == u"finish") {
        m_progress = 100;
    } else {
        return;
    }
    emit changed();
}

void UpdateState::check()
{
    store::runDetached(checkAsync(), u"checking for updates"_s);
}

void UpdateState::install()
{
    store::runDetached(installAsync(), u"installing the update"_s);
}

} // namespace mirvo::ui
