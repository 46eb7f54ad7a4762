#include "platform/windowing.h"

#include <QWindow>

namespace mirvo::platform {

// Qt::Tool windows have no task bar button on Windows.
void keepOutOfTaskbar(QWindow&) { }

// A layered window's alpha is applied by the system at once.
void setWindowOpacity(QWindow& window, double opacity)
{
    window.setOpacity(opacity);
}

} // namespace mirvo::platform
