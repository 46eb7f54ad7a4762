#pragma once

#include "store/clock.h"
#include "store/overlayquiet.h"

#include <QObject>

class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace mirvo::store {
class DatabaseBridge;
class EventBus;
} // namespace mirvo::store

namespace mirvo::host {

// The tray icon and its menu: "Open Mirvo" (show), "Toggle Overlay" (toggle_overlay); the
// card's "Next word" (next_word) and "Speak word" (speak_word); "Pause for 1 hour"
// (pause_hour), "Pause until tomorrow" (pause_tomorrow) and "Resume" (resume); "Quit" (quit). The menu opens
// on the secondary click only; a primary click asks for the main window.
class Tray : public QObject
{
    Q_OBJECT

public:
    explicit Tray(QObject* parent = nullptr);
    ~Tray() override;

    // Builds the menu and shows the icon. Fails without an icon.
    [[nodiscard]] bool create(const QIcon& icon, const QString& toolTip);

    [[nodiscard]] QMenu* menu() const { return m_menu; }
    [[nodiscard]] QSystemTrayIcon* icon() const { return m_icon; }

    // Acts on a menu item by its id; other ids are ignored.
    void choose(const QString& itemId);

signals:
    void showRequested();
    void toggleOverlayRequested();
    void quitRequested();
    void nextWordRequested();
    void speakWordRequested();
    void pauseRequested(mirvo::store::PauseLength length);
    void resumeRequested();

private:
    QMenu* m_menu = nullptr;
    QSystemTrayIcon* m_icon = nullptr;
};

// The card's items act through the store and the event bus: a pause is stored with its end
// (read from `clock`), so the card and a later start both see it.
void wireCardItems(Tray& tray, store::DatabaseBridge& db, store::EventBus& bus, const store::Clock& clock);

} // namespace mirvo::host
