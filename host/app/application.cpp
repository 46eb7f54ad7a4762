#include "app/application.h"

#include "app/identity.h"
#include "app/importcommand.h"
#include "app/startupsettings.h"
#include "app/windows.h"
#include "commands/overlaycommands.h"
#include "commands/placement.h"
#include "commands/speakword.h"
#include "commands/systemcommands.h"
#include "hotkey/globalhotkeys.h"
#include "hotkey/hotkeycommands.h"
#include "platform/datafolder.h"
#include "shared/iconprovider.h"
#include "store/pagebound.h"
#include "store/pagecontext.h"
#include "updates/updatecommands.h"
#include "updates/updater.h"

#include <buildsettings.h>
#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>
#include <QSystemTrayIcon>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_LOGGING_CATEGORY(lcHost, "mirvo.host")

namespace mirvo::host {

using namespace Qt::StringLiterals;

namespace {
// Nothing keeps an unmanaged window above windows mapped after it: it is raised when it
// draws (each change of the card), at most this often, so an idle app wakes for nothing else.
constexpr qint64 overlayRaiseGapMs = 1000;
constexpr int startupTrimDelayMs = 3000;
constexpr int releaseTrimDelayMs = 1000;

// Hands the heap's free pages back to the system: freed memory otherwise stays with the
// process, and a closed window would keep the footprint of the largest screen shown.
void returnFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
} // namespace

Application::Application(QObject* parent)
    : QObject(parent)
{ }

Application::~Application()
{
    // The main page, then its context, before the store bridge they use.
    m_main.view.reset();
    m_main.engine.reset();
    delete m_mainContext;
}

store::PageContext* Application::createContext(const QString& label, bool overlay)
{
    return new store::PageContext(label,
        overlay ? store::PageContext::OpenMode::ReadOnly : store::PageContext::OpenMode::Initialise,
        {m_database, m_bus,
            [this](QString name, Json args) { return m_commands.invoke(std::move(name), std::move(args)); },
            m_dataFolder},
        this);
}

Application::Page Application::createPage(store::PageContext& context, const QUrl& url, bool overlay)
{
    Page page;
    page.engine = std::make_unique<QQmlEngine>();
    page.engine->addImportPath(u"qrc:/"_s);
    page.engine->addImageProvider(u"icon"_s, new ui::IconProvider); // the engine owns it
    context.attachTo(*page.engine);
    page.view.reset(overlay ? createOverlayWindow(*page.engine, url) : createMainWindow(*page.engine, url));
    for (const QQmlError& error : page.view->errors())
        qCWarning(lcHost).noquote() << context.label() << "page:" << error.toString();
    return page;
}

std::expected<Application::Started, QString> Application::start(const PageUrls& pages)
{
    m_dataFolder = platform::ensureDataFolder();
    if (m_dataFolder.isEmpty())
        m_dataFolder = platform::dataFolder(); // the open then fails and the main page says why

    m_instance = std::make_unique<SingleInstance>(m_dataFolder);
    switch (m_instance->claim()) {
    case SingleInstance::Claim::Primary:
        break;
    case SingleInstance::Claim::HandedOver:
        return Started::HandedOver;
    case SingleInstance::Claim::NoAnswer:
        return std::unexpected(u"Mirvo is already running for this user but does not answer"_s);
    }
    connect(m_instance.get(), &SingleInstance::activationRequested, this, &Application::showMain);
    m_instance->setImportHandler(
        [this](ImportRequest request) { return answerImportRequest(m_database, m_bus, std::move(request)); });
    const QString databasePath = QDir(m_dataFolder).filePath(QString::fromLatin1(platform::storeFileName));
    m_database.open(databasePath);

    addWindowCommands(m_commands, m_windows);
    addSpeakCommand(m_commands, m_network, {QUrl(QString::fromLatin1(build::ttsOrigin))});
    addSystemCommands(m_commands, m_network, {QUrl(QString::fromLatin1(build::steamCommunityOrigin))});
    addHotkeyCommands(m_commands, std::make_shared<GlobalHotkeys>(), m_bus);
    addUpdateCommands(m_commands,
        std::make_shared<Updater>(
            UpdaterSettings{.manifestUrl = QUrl(QString::fromLatin1(build::updateManifestUrl)),
                .publicKey = QString::fromLatin1(build::updatePublicKey),
                .currentVersion = QString::fromLatin1(build::version)}),
        m_bus);

    // The main page's context makes the store now, for the overlay and the commands; the
    // page itself is built when its window is first shown.
    m_mainUrl = pages.main;
    m_mainContext = createContext(u"main"_s, false);
    store::runDetached(initialiseStore(), u"store initialisation"_s);
    m_overlay = createPage(*createContext(u"overlay"_s, true), pages.overlay, true);
    m_windows.overlay = m_overlay.view.get();

    if (!m_tray.create(QApplication::windowIcon(), QString::fromUtf8(windowTitle)))
        return std::unexpected(u"cannot create the tray icon: the application has no window icon"_s);
    connect(&m_tray, &Tray::showRequested, this, &Application::showMain);
    connect(&m_tray, &Tray::toggleOverlayRequested, this, &Application::toggleOverlay);
    connect(&m_tray, &Tray::quitRequested, this, [] { QCoreApplication::exit(0); });
    wireCardItems(m_tray, m_database, m_bus, store::systemClock());

    // On a first start the defaults exist only once the main page has made the store.
    if (!placeOverlayAtStart(databasePath))
        store::runDetached(placeOverlayWhenReady(databasePath), u"overlay placement"_s);

    // Some desktops have no tray at all: never leave the user without a window.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCInfo(lcHost) << "no system tray: showing the main window";
        showMain();
    }

    connect(m_overlay.view.get(), &QQuickWindow::frameSwapped, this, &Application::keepOverlayOnTop,
        Qt::QueuedConnection);
    return Started::Running;
}

bool Application::placeOverlayAtStart(const QString& databasePath)
{
    QWindow* overlay = m_windows.overlay;
    if (!overlay)
        return true;
    const store::SettingRows rows = readOverlaySettingRows(databasePath);
    const OverlayStartSettings settings = overlayStartSettings(rows);
    overlay->setFlag(Qt::WindowTransparentForInput, true);
    overlay->resize(clampOverlaySize({settings.width, settings.height}));
    placeCardWindow(*overlay, settings.screen, settings.position);
    return !rows.isEmpty();
}

QCoro::Task<> Application::placeOverlayWhenReady(QString databasePath)
{
    const QPointer guard(this);
    try {
        co_await m_database.ready();
    } catch (const store::DatabaseError&) {
        co_return; // the main page shows why
    }
    if (guard)
        placeOverlayAtStart(databasePath);
}

void Application::keepOverlayOnTop()
{
    QWindow* overlay = m_windows.overlay;
    if (!overlay || !overlay->isVisible()
        || (m_overlayRaised.isValid() && m_overlayRaised.elapsed() < overlayRaiseGapMs))
        return;
    m_overlayRaised.start();
    overlay->raise();
}

QCoro::Task<> Application::initialiseStore()
{
    const QPointer guard(this);
    try {
        co_await m_mainContext->openDatabase();
    } catch (const store::DatabaseError&) {
        co_return; // the main page shows why
    }
    if (!guard)
        co_return;
    // What start-up allocated and dropped (the seed, parsed data, the first pages) goes
    // back to the system once the card has its first word.
    QTimer::singleShot(startupTrimDelayMs, this, [] { returnFreeMemory(); });
}

void Application::showMain()
{
    if (!m_main.view) {
        m_main = createPage(*m_mainContext, m_mainUrl, false);
        m_windows.main = m_main.view.get();
        m_main.view->installEventFilter(this);
        connect(
            m_main.view.get(), &QWindow::visibleChanged, this,
            [this](bool visible) {
                if (!visible)
                    releaseMainWhenHidden();
            },
            Qt::QueuedConnection);
    }
    QWindow* main = m_windows.main;
    main->show();
    main->raise();
    main->requestActivate();
}

void Application::releaseMainWhenHidden()
{
    // A show since the hide keeps the page.
    if (!m_main.view || m_main.view->isVisible())
        return;
    // The context stays for the next page: its store handle and its outcome are the store's.
    m_mainContext->setParent(this);
    Page page = std::exchange(m_main, {});
    page.view.reset();
    page.engine.reset();
    m_database.releaseMemory();
    // Objects the page handed to deleteLater go first.
    QTimer::singleShot(releaseTrimDelayMs, this, [] { returnFreeMemory(); });
}

void Application::toggleOverlay()
{
    QWindow* overlay = m_windows.overlay;
    if (!overlay)
        return;
    if (overlay->isVisible())
        overlay->hide();
    else
        showOverlayWindow(*overlay);
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_windows.main && event->type() == QEvent::Close) {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            QCoreApplication::exit(0); // no tray to come back from
            return false;
        }
        event->ignore();
        m_windows.main->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mirvo::host
