/*
 * Shows a tray icon with a menu and turns each pick into a signal. An action carries only its id,
 * and choose() maps the id to the signal, so a menu click and a direct call take the same path.
 * wireCardItems() connects the word and pause signals to the event bus and the store; show, toggle
 * and quit are left to other receivers. menu() and icon() are null until create() has succeeded.
 */
#include "app/tray.h"

#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pagebound.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace mirvo::host {

using namespace Qt::StringLiterals;

Tray::Tray(QObject* parent)
    : QObject(parent)
{ }

Tray::~Tray()
{
    // The icon goes first because it refers to the menu without owning it. Both are null if
    // create() did not succeed, and deleting null does nothing.
    delete m_icon;
    delete m_menu;
}

bool Tray::create(const QIcon& icon, const QString& toolTip)
{
    if (icon.isNull())
        return false;

    // No parent, since a menu can only have a widget as one; the destructor deletes it. Call
    // create() once per object, as the pointers are simply assigned.
    m_menu = new QMenu;
    const auto addItem = [this](const QString& id, const QString& text) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(id);
        // The id is captured by value because the connection outlives this call.
        connect(action, &QAction::triggered, this, [this, id] { choose(id); });
    };
    addItem(u"show"_s, u"Open Mirvo"_s);
    addItem(u"toggle_overlay"_s, u"Toggle Overlay"_s);
    m_menu->addSeparator();
    addItem(u"next_word"_s, u"Next word"_s);
    addItem(u"speak_word"_s, u"Speak word"_s);
    m_menu->addSeparator();
    addItem(u"pause_hour"_s, u"Pause for 1 hour"_s);
    addItem(u"pause_tomorrow"_s, u"Pause until tomorrow"_s);
    addItem(u"resume"_s, u"Resume"_s);
    m_menu->addSeparator();
    addItem(u"quit"_s, u"Quit"_s);

    m_icon = new QSystemTrayIcon(icon);
    m_icon->setToolTip(toolTip);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit showRequested();
    });
    m_icon->show();
    return true;
}

// The ids must match those given to addItem() in create(); a new menu item does nothing until it
// has a branch here.
void Tray::choose(const QString& itemId)
{
    if (itemId == u"show")
        emit showRequested();
    else if (itemId == u"toggle_overlay")
        emit toggleOverlayRequested();
    else if (itemId == u"quit")
        emit quitRequested();
    else if (itemId == u"next_word")
        emit nextWordRequested();
    else if (itemId == u"speak_word")
        emit speakWordRequested();
    else if (itemId == u"pause_hour")
        emit pauseRequested(store::PauseLength::OneHour);
    else if (itemId == u"pause_tomorrow")
        emit pauseRequested(store::PauseLength::UntilTomorrow);
    else if (itemId == u"resume")
        emit resumeRequested();
}

// The connections keep references to db, bus and clock, so all three must live as long as picks
// can arrive. With bus as the context object, they end when the tray or the bus is destroyed.
void wireCardItems(Tray& tray, store::DatabaseBridge& db, store::EventBus& bus, const store::Clock& clock)
{
    QObject::connect(&tray, &Tray::nextWordRequested, &bus,
        [&bus] { bus.publish(QString::fromLatin1(store::events::showNextWord)); });
    QObject::connect(&tray, &Tray::speakWordRequested, &bus,
        [&bus] { bus.publish(QString::fromLatin1(store::events::speakCurrentWord)); });
    QObject::connect(&tray, &Tray::pauseRequested, &bus, [&db, &bus, &clock](store::PauseLength length) {
        // The clock is read at the pick, not at the wiring, so an hour counts from the click.
        store::runDetached(
            store::storeOverlayPause(db, bus, store::pauseEnd(length, clock.now())), u"pause"_s);
    });
    // Resuming takes the same path as pausing, with an empty end.
    QObject::connect(&tray, &Tray::resumeRequested, &bus,
        [&db, &bus] { store::runDetached(store::storeOverlayPause(db, bus, {}), u"resume"_s); });
}

} // namespace mirvo::host
