#pragma once

#include "platform/http.h"
#include "store/pagebound.h"
#include "store/settingsstore.h"

#include <chrono>
#include <memory>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

class QNetworkAccessManager;

namespace mirvo::ui {

// What a login gave: the service's `ok` and `error` as sent.
struct LoginResult
{
    bool ok = false;
    QString error;
};

// Where the account service and the product web site answer: the build's origins, or
// loopback ones in tests.
struct AccountOrigins
{
    QUrl service;
    QUrl site;

    static AccountOrigins fromBuild();
};

inline constexpr platform::HttpLimits loginLimits{
    .idle = std::chrono::seconds(15), .total = std::chrono::seconds(30), .maxBody = 64 * 1024};

// POST /api/auth/login. Any reply body that is JSON counts, whatever its status; no
// answer, or a body that is not JSON, is "Connection error". Also gives the token and the
// e-mail of the reply, when it has them.
struct LoginReply
{
    LoginResult result;
    QString token;
    QString email;
};
QCoro::Task<LoginReply> requestLogin(QNetworkAccessManager& network, QUrl service, QString email,
    QString password, platform::HttpLimits limits = loginLimits);

// The signed-in account, following the settings store, and the sign-in form's state:
// its error banner, a prompt for one field, and whether a login is on its way.
class AccountSession : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mirvo::store::SettingsStore* settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY accountChanged)
    Q_PROPERTY(QString error READ error NOTIFY formChanged)
    // The form's own check of one field: "email" or "password", or empty.
    Q_PROPERTY(QString promptField READ promptField NOTIFY formChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY formChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY formChanged)

public:
    explicit AccountSession(QObject* parent = nullptr);
    explicit AccountSession(store::PageContext& page, QObject* parent = nullptr);
    ~AccountSession() override;

    [[nodiscard]] store::SettingsStore* settings() const { return m_settings; }
    void setSettings(store::SettingsStore* settings);

    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] QString email() const;
    [[nodiscard]] QString initial() const;
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] const QString& promptField() const { return m_promptField; }
    [[nodiscard]] const QString& prompt() const { return m_prompt; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // Tests: other origins, another network than the page's and other limits.
    void setOrigins(AccountOrigins origins) { m_origins = std::move(origins); }
    void setNetwork(QNetworkAccessManager* network);
    void setLimits(platform::HttpLimits limits) { m_limits = limits; }

    // Stores the token and the e-mail when the reply carries a token.
    QCoro::Task<LoginResult> loginAsync(QString email, QString password);
    // Empties the token, then the e-mail. Nothing is sent to the service.
    QCoro::Task<> logoutAsync();
    // The form's checks in order, then the login; closeRequested() when it succeeds.
    QCoro::Task<> submitAsync(QString email, QString password);

    // A fresh form: no error, no prompt.
    Q_INVOKABLE void startForm();
    Q_INVOKABLE void submit(const QString& email, const QString& password);
    Q_INVOKABLE void logout();
    Q_INVOKABLE void openForgotPassword();
    Q_INVOKABLE void openRegister();

    // An e-mail text as a browser's e-mail input accepts it.
    [[nodiscard]] static bool wellFormedEmail(const QString& text);

signals:
    void settingsChanged();
    void accountChanged();
    void formChanged();
    void closeRequested();

protected:
    void start() override { }

private:
    void setForm(QString error, QString promptField, QString prompt);
    void setBusy(bool busy);
    void openSitePage(const QString& path);

    QPointer<store::SettingsStore> m_settings;
    QMetaObject::Connection m_settingsConnection;
    QString m_error;
    QString m_promptField;
    QString m_prompt;
    bool m_busy = false;
    AccountOrigins m_origins = AccountOrigins::fromBuild();
    platform::HttpLimits m_limits = loginLimits;
    QPointer<QNetworkAccessManager> m_network; // none: the page's
};

} // namespace mirvo::ui
