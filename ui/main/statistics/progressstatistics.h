#pragma once

#include "main/statistics/progressrules.h"
#include "store/clock.h"
#include "store/loadstate.h"
#include "store/pagebound.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace mirvo::ui {

// The figures of the progress screen, computed afresh from the store: on the first load and
// whenever the language changes. Everything is published at once; `loading` is true while
// a load runs, and after a failed one `error` holds the store's message.
class ProgressStatistics : public store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(qint64 xp READ xp NOTIFY figuresChanged)
    Q_PROPERTY(int level READ level NOTIFY figuresChanged)
    Q_PROPERTY(QString rank READ rank NOTIFY figuresChanged)
    Q_PROPERTY(qint64 xpToNext READ xpToNext NOTIFY figuresChanged)
    // 0 to 100, of the way through the current level.
    Q_PROPERTY(double levelProgress READ levelProgress NOTIFY figuresChanged)
    Q_PROPERTY(qint64 learned READ learned NOTIFY figuresChanged)
    Q_PROPERTY(qint64 reviews READ reviews NOTIFY figuresChanged)
    Q_PROPERTY(int currentStreak READ currentStreak NOTIFY figuresChanged)
    Q_PROPERTY(int longestStreak READ longestStreak NOTIFY figuresChanged)
    // {name, learned, words, percent} in library order.
    Q_PROPERTY(QVariantList libraries READ libraries NOTIFY figuresChanged)
    // 13 week columns, oldest first, of 7 {key, level, today, empty} from Sunday.
    Q_PROPERTY(QVariantList calendar READ calendar NOTIFY figuresChanged)
    // {title, description, icon, colour, unlocked} in id order.
    Q_PROPERTY(QVariantList achievements READ achievements NOTIFY figuresChanged)
    Q_PROPERTY(int unlockedCount READ unlockedCount NOTIFY figuresChanged)

public:
    explicit ProgressStatistics(QObject* parent = nullptr);
    ProgressStatistics(store::PageContext& page, const store::Clock& clock,
        QString language = QStringLiteral("ru"), QObject* parent = nullptr);

    [[nodiscard]] const QString& language() const { return m_language; }
    void setLanguage(const QString& language);
    [[nodiscard]] bool loading() const { return m_load.loading(); }
    [[nodiscard]] const QString& error() const { return m_load.error(); }

    [[nodiscard]] qint64 xp() const { return m_xp; }
    [[nodiscard]] int level() const { return m_level.number; }
    [[nodiscard]] QString rank() const { return m_level.rank; }
    [[nodiscard]] qint64 xpToNext() const { return m_level.toNext; }
    [[nodiscard]] double levelProgress() const { return m_level.percent; }
    [[nodiscard]] qint64 learned() const { return m_totals.learned; }
    [[nodiscard]] qint64 reviews() const { return m_totals.reviews; }
    [[nodiscard]] int currentStreak() const { return m_currentStreak; }
    [[nodiscard]] int longestStreak() const { return int(m_totals.longestStreak); }
    [[nodiscard]] const progress::Totals& totals() const { return m_totals; }
    [[nodiscard]] const QVariantList& libraries() const { return m_libraries; }
    [[nodiscard]] const QVariantList& calendar() const { return m_calendar; }
    [[nodiscard]] const QVariantList& achievements() const { return m_achievements; }
    [[nodiscard]] int unlockedCount() const { return m_unlockedCount; }

    QCoro::Task<> refreshAsync();
    Q_INVOKABLE void refresh();

signals:
    void languageChanged();
    void loadingChanged();
    void errorChanged();
    void figuresChanged();

protected:
    void start() override;

private:
    QCoro::Task<> fetchAsync();
    void publish(const progress::Screen& screen);

    [[nodiscard]] QDateTime now() const;

    const store::Clock* m_clock = nullptr; // none: the system's time
    QString m_language = QStringLiteral("ru");
    store::LoadState m_load{this, true};
    int m_loads = 0; // only the latest load publishes

    qint64 m_xp = 0;
    progress::Level m_level = progress::levelOf(0);
    progress::Totals m_totals;
    int m_currentStreak = 0;
    QVariantList m_libraries;
    QVariantList m_calendar;
    QVariantList m_achievements;
    int m_unlockedCount = 0;
};

} // namespace mirvo::ui
