/*
 * Registers the overlay's window commands and keeps the card in its place on the monitors. A named
 * position goes through placeCardWindow() to a CardFollower, which lives as a child of the window,
 * remembers monitor and position and applies them again when the monitors change. The commands for
 * plain coordinates and sizes act on the window directly and leave that memory alone, so with a
 * follower present a later monitor change brings back the named place.
 */
#include "commands/overlaycommands.h"

#include "commands/placement.h"

#include <cmath>
#include <QGuiApplication>
#include <QScreen>

namespace mirvo::host {

using namespace Qt::StringLiterals;

namespace {

bool finite(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

// The card's chosen monitor and position, a child of the card window; places the card
// again whenever the monitors change.
class CardFollower : public QObject
{
    Q_OBJECT

public:
    // As a child of the window it is destroyed with it, and the connections below end then too,
    // because the follower is their context object.
    explicit CardFollower(QWindow& card)
        : QObject(&card)
        , m_card(card)
    {
        // Queued: a monitor going away is still listed while its signal is delivered.
        const auto again = [this] { place(); };
        connect(qGuiApp, &QGuiApplication::screenAdded, this, again, Qt::QueuedConnection);
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, again, Qt::QueuedConnection);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, again, Qt::QueuedConnection);
        // A monitor may come with its final geometry later, or change resolution.
        const auto watch = [this, again](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, again, Qt::QueuedConnection);
        };
        // Direct, unlike the placing: the new screen's pointer is valid during its signal, and a
        // geometry change that follows at once is already being watched.
        connect(qGuiApp, &QGuiApplication::screenAdded, this, watch);
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
    }

    static CardFollower& of(QWindow& card)
    {
        // An empty name matches any child, so the type alone decides; that works because the class
        // has Q_OBJECT. This keeps it to one follower for each window.
        auto* follower = card.findChild<CardFollower*>(QString(), Qt::FindDirectChildrenOnly);
        return follower ? *follower : *new CardFollower(card);
    }

    // Empty until placeCardWindow() is given a monitor; place() passes it to placeCard() as it is.
    QString screen;
    QString position = store::settingDefault(store::SettingKey::OverlayPosition);

    bool place()
    {
        const QList<Monitor> monitors = currentMonitors();
        // Placed by the outer size; a card shrunk to a small monitor keeps its frame.
        const QSize outer = m_card.frameGeometry().size();
        const std::optional<CardPlacement> placed = placeCard(monitors, screen, position, QSizeF(outer));
        // With no placement the window keeps its size and position, and the next monitor change
        // tries again.
        if (!placed)
            return false;
        // resize() takes the size without the frame, while the placement includes it, so the
        // frame's share is taken off. With 200 x 100 inside, 210 x 130 outside and a placed size
        // of 190 x 110, the new inner size is 180 x 80.
        if (placed->geometry.size() != outer)
            m_card.resize(m_card.size() - outer + placed->geometry.size());
        m_card.setPosition(placed->geometry.topLeft());
        return true;
    }

private:
    QWindow& m_card;
};

} // namespace

// The list is empty when there is no screen. The primary one is recognised by its pointer, not by
// its name.
QList<Monitor> currentMonitors()
{
    QList<Monitor> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.append({screen->name(), screen->geometry(), screen->devicePixelRatio(), screen == primary});
    return monitors;
}

bool placeCardWindow(QWindow& card, const std::optional<QString>& screen, const QString& position)
{
    CardFollower& follower = CardFollower::of(card);
    // No value keeps the monitor chosen earlier, while the position is replaced on each call. Both
    // are stored before placing, so a choice that cannot be applied now is still used at the next
    // monitor change.
    if (screen)
        follower.screen = *screen;
    follower.position = position;
    return follower.place();
}

void showOverlayWindow(QWindow& window)
{
    window.show();
    // Without a window manager keeping it on top, raising is what puts it there.
    window.raise();
}

QRect virtualDesktop()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Gives a range of -1048576 to 1048575 on both axes.
    constexpr int far = 1 << 20; // no screen: only keep the numbers sane
    return screen ? screen->virtualGeometry() : QRect(-far, -far, 2 * far, 2 * far);
}

void addWindowCommands(CommandBridge& bridge, const WindowSet& windows)
{
    // The handlers keep this pointer and read the windows from it at each call, so windows must
    // outlive the bridge's commands. A null overlay or main window makes a command succeed without
    // doing anything.
    const WindowSet* w = &windows;

    bridge.add({"show_overlay", {}, immediate([w](const Json&) -> CommandResult {
                    if (w->overlay)
                        showOverlayWindow(*w->overlay);
                    return nullptr;
                })});

    bridge.add({"hide_overlay", {}, immediate([w](const Json&) -> CommandResult {
                    if (w->overlay)
                        w->overlay->hide();
                    return nullptr;
                })});

    bridge.add({"set_overlay_size", {{"width", ArgType::Number}, {"height", ArgType::Number}},
        immediate([w](const Json& args) -> CommandResult {
            // Reading needs no checks here, because the bridge has already verified that both
            // arguments exist and are numbers.
            const double width = args.at("width").get<double>();
            const double height = args.at("height").get<double>();
            // Tested before looking for the overlay, so a bad size is an error even when there is
            // no window. A positive size out of range is no error; it is clamped.
            if (!finite(width, height) || width <= 0 || height <= 0)
                return std::unexpected(u"invalid overlay size"_s);
            if (w->overlay)
                w->overlay->resize(clampOverlaySize({width, height}));
            return nullptr;
        })});

    bridge.add({"set_overlay_position", {{"x", ArgType::Number}, {"y", ArgType::Number}},
        immediate([w](const Json& args) -> CommandResult {
            const double x = args.at("x").get<double>();
            const double y = args.at("y").get<double>();
            if (!finite(x, y))
                return std::unexpected(u"invalid overlay position"_s);
            if (w->overlay)
                w->overlay->setPosition(
                    keepInside({x, y}, w->overlay->frameGeometry().size(), virtualDesktop()));
            return nullptr;
        })});

    bridge.add({"set_overlay_position_by_name", {{"position", ArgType::String}},
        immediate([w](const Json& args) -> CommandResult {
            if (w->overlay) {
                const QString name = QString::fromStdString(args.at("position").get<std::string>());
                // Optional, and therefore not declared above: the bridge would refuse a call
                // without it. Its type is checked here instead, and a value that is not a string
                // counts as absent, which keeps the monitor chosen before.
                const auto screen = args.find("screen");
                std::optional<QString> chosen;
                if (screen != args.end() && screen->is_string())
                    chosen = QString::fromStdString(screen->get<std::string>());
                placeCardWindow(*w->overlay, chosen, name);
            }
            return nullptr;
        })});

    bridge.add({"quit_app", {}, immediate([w](const Json&) -> CommandResult {
                    // Only hides the main window; ending the process is the tray's job.
                    if (w->main)
                        w->main->hide();
                    return nullptr;
                })});
}

} // namespace mirvo::host

#include "overlaycommands.moc"
