#pragma once

#include "app/singleinstance.h"
#include "app/tray.h"
#include "commands/commandbridge.h"
#include "commands/windowset.h"
#include "store/databasebridge.h"
#include "store/eventbus.h"

#include <expected>
#include <memory>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QQmlEngine;
class QQuickView;

namespace mirvo::store {
class PageContext;
}

namespace mirvo::host {

struct PageUrls
{
    QUrl main;
    QUrl overlay;
};

// The host shell: store bridge, command table, both windows, tray, window events.
class Application : public QObject
{
    Q_OBJECT

public:
    explicit Application(QObject* parent = nullptr);
    ~Application() override;

    enum class Started { Running, HandedOver };

    // Runs the start-up sequence. HandedOver: Mirvo already runs for this user and was
    // asked to show itself; this process ends. An error means start-up is abandoned.
    [[nodiscard]] std::expected<Started, QString> start(const PageUrls& pages);

    [[nodiscard]] CommandBridge& commands() { return m_commands; }
    [[nodiscard]] const WindowSet& windows() const { return m_windows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page
    {
        std::unique_ptr<QQmlEngine> engine;
        std::unique_ptr<QQuickView> view; // after the engine: the window goes first
    };

    // A page's context outlives its engine: the main page is built when its window is first
    // shown and dropped again when it is hidden, while its store handle stays open.
    store::PageContext* createContext(const QString& label, bool overlay);
    Page createPage(store::PageContext& context, const QUrl& url, bool overlay);
    QCoro::Task<> initialiseStore();
    void releaseMainWhenHidden();
    // Whether the store held overlay settings to place it by.
    bool placeOverlayAtStart(const QString& databasePath);
    QCoro::Task<> placeOverlayWhenReady(QString databasePath);
    void showMain();
    void toggleOverlay();
    void keepOverlayOnTop();

    QString m_dataFolder;
    std::unique_ptr<SingleInstance> m_instance;
    store::DatabaseBridge m_database;
    store::EventBus m_bus;
    CommandBridge m_commands;
    QNetworkAccessManager m_network;
    WindowSet m_windows;
    QUrl m_mainUrl;
    QPointer<store::PageContext> m_mainContext; // a child of the main engine while it exists
    Page m_main; // empty while the main window is hidden
    Page m_overlay;
    Tray m_tray;
    QElapsedTimer m_overlayRaised;
};

} // namespace mirvo::host
