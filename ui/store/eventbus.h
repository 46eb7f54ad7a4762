#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace mirvo::store {

namespace events {
inline constexpr char settingsChanged[] = "settings-changed";
inline constexpr char speakCurrentWord[] = "speak-current-word";
// The overlay card changes to a new word now.
inline constexpr char showNextWord[] = "show-next-word";
// A word list was imported from outside the window: libraryId, libraryName, imported,
// untranslated (a list of {id, english}).
inline constexpr char wordListImported[] = "word-list-imported";
} // namespace events

// Named events with a payload, delivered to every listener of every page, the sender's
// included. Delivery is queued, so a publisher never re-enters its own listeners.
class EventBus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void publish(const QString& name, const QVariantMap& payload = {});

signals:
    void delivered(const QString& name, const QVariantMap& payload);
};

} // namespace mirvo::store
