#pragma once

class QWindow;

namespace mirvo::platform {

// Keeps a window out of the task bar and pager where the window flags alone do not.
// Call before the window is first shown.
void keepOutOfTaskbar(QWindow& window);

} // namespace mirvo::platform
