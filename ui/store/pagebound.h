#pragma once

#include "store/pagecontext.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace mirvo::store {

// Base of the page's access objects. Made from QML, an object finds its page through its
// engine; made from C++, it is given one. Either way its first load starts from the
// event loop, once the object is fully set up.
class PageBound : public QObject
{
    Q_OBJECT

public:
    explicit PageBound(QObject* parent = nullptr);
    explicit PageBound(PageContext& page, QObject* parent = nullptr);

protected:
    // The first load. Failures are the subclass's to record; nothing may escape.
    virtual void start() = 0;

    // Whether the first load has been started (a later change of binding reloads).
    [[nodiscard]] bool started() const { return m_started; }

    // Throws DatabaseError when the object belongs to no page.
    [[nodiscard]] PageContext& page();

private:
    void scheduleStart();

    PageContext* m_page = nullptr;
    bool m_started = false;
};

// Starts an access object's load and leaves it running; a failure only leaves the object
// loading, as it was, and is logged.
template<typename Store>
void loadInBackground(Store* store)
{
    [](QPointer<Store> self) -> QCoro::Task<> {
        try {
            co_await self->refresh();
        } catch (const DatabaseError& error) {
            qCWarning(lcStore).noquote() << self.data() << "cannot load:" << error.message();
        }
    }(store);
}

} // namespace mirvo::store
