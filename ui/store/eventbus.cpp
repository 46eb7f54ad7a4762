/*
 * Re-emits published events later from the bus's event loop, using captured copies of the
 * arguments.
 */
#include "store/eventbus.h"

namespace mirvo::store {

void EventBus::publish(const QString& name, const QVariantMap& payload)
{
    QMetaObject::invokeMethod(
        this, [this, name, payload] { emit delivered(name, payload); }, Qt::QueuedConnection);
}

} // namespace mirvo::store
