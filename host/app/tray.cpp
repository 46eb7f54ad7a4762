#include "app/tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace mirvo::host {

using namespace Qt::StringLiterals;

Tray::Tray(QObject* parent)
    : QObject(parent)
{ }

Tray::~Tray()
{
    delete m_icon;
    delete m_menu;
}

bool Tray::create(const QIcon& icon, const QString& toolTip)
{
    if (icon.isNull())
        return false;

    m_menu = new QMenu;
    const auto addItem = [this](const QString& id, const QString& text) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(id);
        connect(action, &QAction::triggered, this, [this, id] { choose(id); });
    };
    addItem(u"show"_s, u"Open Mirvo"_s);
    addItem(u"toggle_overlay"_s, u"Toggle Overlay"_s);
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

void Tray::choose(const QString& itemId)
{
    if (itemId == u"show")
        emit showRequested();
    else if (itemId == u"toggle_overlay")
        emit toggleOverlayRequested();
    else if (itemId == u"quit")
        emit quitRequested();
}

} // namespace mirvo::host
