/*
 * Runs sign-in and sign-out for the account whose token and e-mail live in the settings store.
 * submitAsync() checks the form, then awaits loginAsync(), which posts through requestLogin() and
 * writes the reply's token and address to the store. The account getters read the store each time
 * instead of keeping copies, so a change in the store reaches bindings through accountChanged. The
 * form's error, prompt and busy flag are separate state, announced together by formChanged. Login
 * coroutines can outlast the object, so they hold guarded pointers across each wait.
 */
#include "main/settings/account/accountsession.h"

#include "buildsettings.h"
#include "store/settingskeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAccount, "mirvo.account")

namespace mirvo::ui {

namespace {

LoginResult connectionError()
{
    return {false, u"Connection error"_s};
}

} // namespace

AccountOrigins AccountOrigins::fromBuild()
{
    return {QUrl(QString::fromUtf8(build::accountOrigin)), QUrl(QString::fromUtf8(build::siteOrigin))};
}

// The texts and the URL are taken by value so that they live in the coroutine frame across the
// wait. The network manager is a reference, so the caller must keep it alive until the reply is
// in.
QCoro::Task<LoginReply> requestLogin(QNetworkAccessManager& network, QUrl service, QString email,
    QString password, platform::HttpLimits limits)
{
    QNetworkRequest request(platform::serviceUrl(service, u"/api/auth/login"));
    request.setRawHeader("Content-Type", "application/json");
    const QJsonObject body{{u"email"_s, email}, {u"password"_s, password}};
    const platform::HttpResponse response = co_await platform::httpSend(
        network, request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), limits);
    // Status 0 means no HTTP answer came. An error status such as 401 goes on to the parser, so
    // the service's own error text can reach the form.
    if (response.status == 0) {
        qCInfo(lcAccount).noquote() << "login request failed:" << response.error;
        co_return LoginReply{connectionError()};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCInfo(lcAccount) << "login answer is not JSON, status" << response.status;
        co_return LoginReply{connectionError()};
    }
    // JSON that is not an object has no members: not ok, no error.
    const QJsonObject answer = document.object();
    // QJson does not convert between types: "ok": 1 or "ok": "true" reads as false, and a token
    // that is not a string reads as empty.
    const QJsonValue user = answer.value(u"user"_s);
    co_return LoginReply{
        {answer.value(u"ok"_s).toBool(), answer.value(u"error"_s).toString()},
        answer.value(u"token"_s).toString(),
        user.isObject() ? user.toObject().value(u"email"_s).toString() : QString(),
    };
}

AccountSession::AccountSession(QObject* parent)
    : PageBound(parent)
{ }

AccountSession::AccountSession(store::PageContext& page, QObject* parent)
    : PageBound(page, parent)
{ }

AccountSession::~AccountSession() = default;

void AccountSession::setSettings(store::SettingsStore* settings)
{
    if (settings == m_settings)
        return;
    // Without this the previous store, if still alive, would go on raising accountChanged here.
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (settings)
        m_settingsConnection = connect(
            settings, &store::SettingsStore::settingsChanged, this, &AccountSession::accountChanged);
    emit settingsChanged();
    emit accountChanged();
}

// The token alone decides; a stored e-mail without a token still counts as signed out.
bool AccountSession::signedIn() const
{
    return m_settings && !m_settings->getSetting(store::settingName(store::SettingKey::AuthToken)).isEmpty();
}

QString AccountSession::email() const
{
    return m_settings ? m_settings->getSetting(store::settingName(store::SettingKey::AuthEmail)) : QString();
}

QString AccountSession::initial() const
{
    const QString address = email();
    if (address.isEmpty())
        return {};
    // A character outside the basic plane takes two code units.
    const qsizetype length = address.at(0).isHighSurrogate() && address.size() > 1 ? 2 : 1;
    return address.left(length).toUpper();
}

// Null goes back to the page's manager at the next login. A manager destroyed elsewhere has the
// same effect, because m_network is a QPointer.
void AccountSession::setNetwork(QNetworkAccessManager* network)
{
    m_network = network;
}

QCoro::Task<LoginResult> AccountSession::loginAsync(QString email, QString password)
{
    // The page's manager outlives this object, and so does the request in flight.
    QNetworkAccessManager& network = m_network ? *m_network : page().network();
    // Copied before the wait because this object may be gone afterwards; from the reply on, only
    // locals and parameters are used.
    const QPointer<store::SettingsStore> settings = m_settings;
    const LoginReply reply = co_await requestLogin(network, m_origins.service, email, password, m_limits);
    if (!reply.result.ok || reply.token.isEmpty())
        co_return reply.result;
    // Stored also when the form has gone in the meantime.
    if (!settings)
        throw store::DatabaseError(u"no settings to store the sign-in in"_s);
    // The store can also vanish during this write, hence the second check before the e-mail is
    // written.
    co_await settings->setSettingAsync(store::SettingKey::AuthToken, reply.token);
    if (settings)
        co_await settings->setSettingAsync(
            store::SettingKey::AuthEmail, reply.email.isEmpty() ? email : reply.email);
    co_return reply.result;
}

QCoro::Task<> AccountSession::logoutAsync()
{
    if (!m_settings)
        throw store::DatabaseError(u"no settings to sign out of"_s);
    const QPointer<store::SettingsStore> settings = m_settings;
    co_await settings->setSettingAsync(store::SettingKey::AuthToken, QString());
    if (settings)
        co_await settings->setSettingAsync(store::SettingKey::AuthEmail, QString());
}

// Each domain label has 1 to 63 characters and neither starts nor ends with a hyphen. A dot is not
// required: "a@b" passes, "a@-b" does not.
bool AccountSession::wellFormedEmail(const QString& text)
{
    // The address form that browsers check e-mail inputs against.
    static const QRegularExpression pattern(
        uR"(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)"
        uR"((?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)"_s);
    return pattern.match(text).hasMatch();
}

QCoro::Task<> AccountSession::submitAsync(QString email, QString password)
{
    if (m_busy)
        co_return;
    email = email.trimmed(); // as an e-mail input hands its value over
    // The input's own checks: the banner stays as it is.
    if (email.isEmpty()) {
        setForm(m_error, u"email"_s, u"Please fill out this field."_s);
        co_return;
    }
    // Only text with an @ is judged here. "anna@" gets this prompt, while "anna" passes on and,
    // once a password is typed, gets the banner below.
    if (email.contains(u'@') && !wellFormedEmail(email)) {
        setForm(m_error, u"email"_s, u"Please enter an email address."_s);
        co_return;
    }
    if (password.isEmpty()) {
        setForm(m_error, u"password"_s, u"Please fill out this field."_s);
        co_return;
    }
    setForm({}, {}, {});
    if (!email.contains(u'@')) {
        setForm(u"Please enter a valid email"_s, {}, {});
        co_return;
    }
    // Counts UTF-16 code units: 7 are refused, 8 go through.
    if (password.size() < 8) {
        setForm(u"Password must be at least 8 characters"_s, {}, {});
        co_return;
    }

    // Nothing is awaited between the busy check at the top and setBusy(), so a second submit on
    // the same thread cannot slip in between.
    const QPointer guard(this);
    setBusy(true);
    LoginResult result;
    try {
        result = co_await loginAsync(email, password);
    } catch (const std::exception& failure) {
        qCWarning(lcAccount).noquote() << "storing the sign-in failed:" << QString::fromUtf8(failure.what());
        // The empty error makes the last line show "Something went wrong".
        result = {false, {}};
    }
    // Must come before any member is touched, since the form may have been destroyed during the
    // login.
    if (!guard)
        co_return;
    setBusy(false);
    if (result.ok) {
        emit closeRequested();
        co_return;
    }
    setForm(result.error.isEmpty() ? u"Something went wrong"_s : result.error, {}, {});
}

void AccountSession::startForm()
{
    setForm({}, {}, {});
}

void AccountSession::submit(const QString& email, const QString& password)
{
    store::runDetached(submitAsync(email, password), u"signing in"_s);
}

void AccountSession::logout()
{
    store::runDetached(logoutAsync(), u"signing out"_s);
}

void AccountSession::openForgotPassword()
{
    openSitePage(u"/forgot-password.html"_s);
}

void AccountSession::openRegister()
{
    openSitePage(u"/register.html"_s);
}

void AccountSession::openSitePage(const QString& path)
{
    Json args = Json::object();
    args["url"] = platform::serviceUrl(m_origins.site, path).toString().toStdString();
    // Captures nothing and takes its values as parameters, which are kept in the coroutine frame;
    // captures would die with the lambda when this function returns.
    auto open = [](AccountSession* self, Json args) -> QCoro::Task<> {
        // A failure is logged by the command bridge.
        co_await self->page().invoke(u"open_url"_s, std::move(args));
    };
    store::runDetached(open(this, std::move(args)), u"opening a site page"_s);
}

void AccountSession::setForm(QString error, QString promptField, QString prompt)
{
    if (error == m_error && promptField == m_promptField && prompt == m_prompt)
        return;
    m_error = std::move(error);
    m_promptField = std::move(promptField);
    m_prompt = std::move(prompt);
    emit formChanged();
}

void AccountSession::setBusy(bool busy)
{
    // std::exchange gives the old value, so the signal goes out only on a real change.
    if (std::exchange(m_busy, busy) != busy)
        emit formChanged();
}

} // namespace mirvo::ui
