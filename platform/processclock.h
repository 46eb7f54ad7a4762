#pragma once

#include <QtGlobal>

namespace mirvo::platform {

// Milliseconds since this process was started by the system, for start-up figures.
[[nodiscard]] qint64 millisecondsSinceProcessStart();

} // namespace mirvo::platform
