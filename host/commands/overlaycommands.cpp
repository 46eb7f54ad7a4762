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

} // namespace

void showOverlayWindow(QWindow& window)
{
    window.show();
    // Without a window manager keeping it on top, raising is what puts it there.
    window.raise();
}

QRect virtualDesktop()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    constexpr int far = 1 << 20; // no screen: only keep the numbers sane
    return screen ? screen->virtualGeometry() : QRect(-far, -far, 2 * far, 2 * far);
}

bool placeOnPrimaryMonitor(QWindow& window, const QString& position, QSizeF logicalSize)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const double scale = screen->devicePixelRatio();
    const QSizeF monitor = toLogical(QSizeF(screen->geometry().size()) * scale, scale);
    const QPointF corner
        = QPointF(screen->geometry().topLeft()) + placeOverlay(position, monitor, logicalSize);
    window.setPosition(keepInside(corner, logicalSize.toSize(), screen->virtualGeometry()));
    return true;
}

void addWindowCommands(CommandBridge& bridge, const WindowSet& windows)
{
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
            const double width = args.at("width").get<double>();
            const double height = args.at("height").get<double>();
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
                placeOnPrimaryMonitor(*w->overlay, name, w->overlay->frameGeometry().size());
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
