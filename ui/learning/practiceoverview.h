#pragma once

#include "learning/practicesession.h"
#include "learning/practicestore.h"
#include "store/librarystore.h"
#include "store/loadstate.h"

#include <optional>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace mirvo::learning {

// One mode card of the selection view.
struct PracticeMode
{
    Q_GADGET
    QML_VALUE_TYPE(practiceMode)
    // "flashcard", "quiz" or "review".
    Q_PROPERTY(QString mode MEMBER mode)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString icon MEMBER icon)
    // The colour of the icon tile, the badge and the hover border.
    Q_PROPERTY(QString tone MEMBER tone)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(bool highlighted MEMBER highlighted)
    Q_PROPERTY(bool enabled MEMBER enabled)

public:
    QString mode;
    QString title;
    QString description;
    QString icon;
    QString tone;
    QString badge;
    bool highlighted = false;
    bool enabled = false;
};

// The Practice tab's selection view: which mode runs, the active library's name and
// counts, and the three mode cards. The counts reload whenever the view is shown again
// and whenever the library or the language changes.
class PracticeOverview : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mirvo::learning::PracticeStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(
        mirvo::store::LibraryStore* libraries READ libraries WRITE setLibraries NOTIFY librariesChanged)
    // "select", "flashcard", "quiz" or "review".
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString libraryName READ libraryName NOTIFY libraryNameChanged)
    // Zeros until the counts have loaded.
    Q_PROPERTY(mirvo::learning::PracticeStats stats READ statsValue NOTIFY statsChanged)
    Q_PROPERTY(bool statsLoaded READ statsLoaded NOTIFY statsChanged)
    // Learned of total as a whole percentage, "0%" for an empty library.
    Q_PROPERTY(QString progress READ progress NOTIFY statsChanged)
    // The mode cards, practiceMode values.
    Q_PROPERTY(QVariantList modes READ modesValue NOTIFY statsChanged)
    // The mode card the arrow keys stand on, 0 to 2; -1 until an arrow key is pressed.
    Q_PROPERTY(int current READ current NOTIFY currentChanged)
    // The counts are loading; after a failed load of them or of the library list, `error`
    // holds the store's message until a load succeeds.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit PracticeOverview(QObject* parent = nullptr);

    [[nodiscard]] PracticeStore* store() const { return m_store; }
    void setStore(PracticeStore* store);
    [[nodiscard]] store::LibraryStore* libraries() const { return m_libraries; }
    void setLibraries(store::LibraryStore* libraries);
    [[nodiscard]] const QString& mode() const { return m_mode; }
    [[nodiscard]] QString libraryName() const;
    [[nodiscard]] const std::optional<PracticeStats>& stats() const { return m_stats; }
    [[nodiscard]] bool statsLoaded() const { return m_stats.has_value(); }
    [[nodiscard]] QString progress() const;
    [[nodiscard]] QList<PracticeMode> modes() const;
    [[nodiscard]] bool loading() const { return m_load.loading(); }
    [[nodiscard]] int current() const { return m_current; }
    [[nodiscard]] QString error() const;

    QCoro::Task<> reloadAsync();

    // The counts again, and the library list when it failed.
    Q_INVOKABLE void reload();
    // A disabled mode is not entered.
    Q_INVOKABLE void choose(const QString& mode);
    // Back to the selection view, with fresh counts.
    Q_INVOKABLE void back();
    // A key press on the selection view (a Qt::Key and Qt::KeyboardModifiers): the arrow
    // keys move between the mode cards, Enter or Space opens the current one. Whether
    // the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

signals:
    void storeChanged();
    void librariesChanged();
    void modeChanged();
    void libraryNameChanged();
    void statsChanged();
    void loadingChanged();
    void errorChanged();
    void currentChanged();

private:
    [[nodiscard]] PracticeStats statsValue() const { return m_stats.value_or(PracticeStats()); }
    [[nodiscard]] QVariantList modesValue() const;
    QCoro::Task<> fetchAsync();
    [[nodiscard]] bool enabled(QStringView mode) const;
    void setMode(const QString& mode);

    QPointer<PracticeStore> m_store;
    QPointer<store::LibraryStore> m_libraries;
    QString m_mode = QStringLiteral("select");
    std::optional<PracticeStats> m_stats;
    int m_current = -1;
    int m_reloads = 0; // only the latest reload sets the counts
    store::LoadState m_load{this, false};
};

// The library's name, or "—" when the id names none.
[[nodiscard]] QString libraryNameOf(const QVariantList& libraries, std::optional<qint64> id);

} // namespace mirvo::learning
