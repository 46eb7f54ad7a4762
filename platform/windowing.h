#pragma once

class QWindow;

namespace mirvo::platform {

// Keeps a window out of the task bar and pager where the window flags alone do not.
// Call before the window is first shown.
void keepOutOfTaskbar(QWindow& window);

// Sets the opacity the window system blends the whole window with, at once: on X11 the
// request is sent now, not when the next frame happens to be drawn.
void setWindowOpacity(QWindow& window, double opacity);

} // namespace mirvo::platform
