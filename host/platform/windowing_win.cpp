#include "platform/windowing.h"

namespace mirvo::platform {

// Qt::Tool windows have no task bar button on Windows.
void keepOutOfTaskbar(QWindow&) { }

} // namespace mirvo::platform
