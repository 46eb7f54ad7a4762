#pragma once

#include <QString>
#include <QStringList>

namespace mirvo::ui {

// Loads the embedded faces of one interface family (one file per weight) into the
// process's font database, once; the families Qt reports for them. Families are loaded
// when first used, so only the interface font in use costs memory.
QStringList loadFontFamily(const QString& family);

} // namespace mirvo::ui
