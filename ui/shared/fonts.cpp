#include "shared/fonts.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFonts, "mirvo.ui.fonts")

namespace mirvo::ui {

QStringList loadInterfaceFonts()
{
    QStringList families;
    QDirIterator faces(QStringLiteral(":/fonts"), {QStringLiteral("*.woff2")}, QDir::Files);
    while (faces.hasNext()) {
        QFile file(faces.next());
        const int id
            = file.open(QIODevice::ReadOnly) ? QFontDatabase::addApplicationFontFromData(file.readAll()) : -1;
        if (id < 0) {
            qCWarning(lcFonts).noquote() << "cannot load the font" << file.fileName();
            continue;
        }
        families += QFontDatabase::applicationFontFamilies(id);
    }
    families.sort();
    families.removeDuplicates();
    return families;
}

} // namespace mirvo::ui
