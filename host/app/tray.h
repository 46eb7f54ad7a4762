#pragma once

#include <QObject>

class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace mirvo::host {

// The tray icon and its menu: "Open Mirvo" (show), "Toggle Overlay" (toggle_overlay),
// a separator and "Quit" (quit). The menu opens on the secondary click only; a primary
// click asks for the main window.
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

private:
    QMenu* m_menu = nullptr;
    QSystemTrayIcon* m_icon = nullptr;
};

} // namespace mirvo::host
