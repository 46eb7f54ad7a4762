#pragma once

#include "store/pagebound.h"

#include <QtQml/qqmlregistration.h>

namespace mirvo::store {

// Opens the page's store at start and tells the page when it is ready or why it failed.
class DatabaseGate : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)

public:
    using PageBound::PageBound;

    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] const QString& error() const { return m_error; }

    QCoro::Task<> refreshAsync();

signals:
    void stateChanged();

protected:
    void start() override;

private:
    bool m_ready = false;
    QString m_error;
};

} // namespace mirvo::store
