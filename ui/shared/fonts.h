#pragma once

#include <QStringList>

namespace mirvo::ui {

// Loads the embedded interface faces (every family of APP_FONTS, one file per weight)
// into the process's font database. The families Qt reports for them, sorted and unique.
QStringList loadInterfaceFonts();

} // namespace mirvo::ui
