/*
 * Finds the compiled-in font files of a family by name, registers them with Qt and remembers the
 * outcome per requested name, so a repeated call returns without reading files again.
 */
#include "shared/fonts.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFonts, "mirvo.ui.fonts")

namespace mirvo::ui {

QStringList loadFontFamily(const QString& family)
{
    static QHash<QString, QStringList> loaded; // GUI thread only
    if (const auto it = loaded.constFind(family); it != loaded.constEnd())
        return *it;
    // File names carry the family without its spaces: "Open Sans" matches OpenSans-*.woff2.
    QString prefix = family;
    prefix.remove(u' ');
    QStringList families;
    QDirIterator faces(QStringLiteral(":/fonts"), {prefix + QStringLiteral("-*.woff2")}, QDir::Files);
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
    families.removeDuplicates();
    // An empty result is kept too, so a family without usable faces is not searched again.
    loaded.insert(family, families);
    return families;
}

} // namespace mirvo::ui
