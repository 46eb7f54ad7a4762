#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

class QJSEngine;
class QQmlEngine;

namespace mirvo::ui {

// APP_FONTS for QML: the picker's entries and the family a stored app_font selects.
class AppFontList : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppFonts)
    QML_SINGLETON
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)
    // The interface family in use; Nunito, the head of the default stack, until a known
    // app_font is followed.
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)

public:
    using QObject::QObject;

    // Loads the family's faces the first time it is asked for.
    [[nodiscard]] QString current() const;
    // Applies app_font: a known id loads and sets its family, an unknown one changes nothing.
    Q_INVOKABLE void follow(const QString& id);

    [[nodiscard]] QVariantList entries() const;
    // The first family of the entry with this id, or empty for an unknown id.
    Q_INVOKABLE [[nodiscard]] QString familyFor(const QString& id) const;
    // The same family, its faces loaded so that a preview draws in it.
    Q_INVOKABLE [[nodiscard]] QString previewFamily(const QString& id) const;

signals:
    void currentChanged();

private:
    QString m_current = QStringLiteral("Nunito");
};

} // namespace mirvo::ui
