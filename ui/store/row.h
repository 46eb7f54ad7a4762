#pragma once

#include <memory>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace mirvo::store {

// One result row: values in column order, looked up by column name.
// INTEGER -> qint64, REAL -> double, TEXT -> QString, BLOB -> QByteArray,
// NULL -> an invalid QVariant (absent).
class Row
{
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> columns, QVariantList values)
        : m_columns(std::move(columns))
        , m_values(std::move(values))
    { }

    [[nodiscard]] QVariant value(QStringView column) const
    {
        const qsizetype index = m_columns ? m_columns->indexOf(column) : -1;
        return index < 0 ? QVariant() : m_values.at(index);
    }
    [[nodiscard]] QVariant operator[](QStringView column) const { return value(column); }
    [[nodiscard]] bool isNull(QStringView column) const { return !value(column).isValid(); }

    [[nodiscard]] const QStringList& columns() const
    {
        static const QStringList none;
        return m_columns ? *m_columns : none;
    }
    [[nodiscard]] const QVariantList& values() const { return m_values; }

    // For QML: absent (NULL) columns are left out, as a record would leave them undefined.
    [[nodiscard]] QVariantMap toMap() const
    {
        QVariantMap map;
        for (qsizetype i = 0; i < m_values.size(); ++i) {
            if (m_values.at(i).isValid())
                map.insert(m_columns->at(i), m_values.at(i));
        }
        return map;
    }

private:
    std::shared_ptr<const QStringList> m_columns;
    QVariantList m_values;
};

using Rows = QList<Row>;

// Rows as QML reads them: a list of records keyed by column name.
[[nodiscard]] inline QVariantList toMaps(const Rows& rows)
{
    QVariantList list;
    list.reserve(rows.size());
    for (const Row& row : rows)
        list.append(row.toMap());
    return list;
}

} // namespace mirvo::store
