#pragma once

#include <QLocale>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mirvo::store {

// A count as people read it: a whole number with the locale's digit grouping, also where
// the locale would leave grouping out (the C locale): "100,000", "1.234.567".
[[nodiscard]] QString formatCount(qint64 count, QLocale locale = QLocale());

// The same for QML: NumberFormat.count(n) in the current locale.
class NumberFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE [[nodiscard]] QString count(qint64 count) const { return formatCount(count); }
};

} // namespace mirvo::store
