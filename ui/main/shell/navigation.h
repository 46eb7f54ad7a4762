#pragma once

#include <optional>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

namespace mirvo::ui {

// Where the main window is: the current tab, and on the Libraries tab the open library
// or the create flow. Held for the page's life, never stored. Changing the tab keeps the
// Libraries tab's view, so returning to it shows the same view.
class Navigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tab READ tab NOTIFY changed)
    Q_PROPERTY(QVariant selectedLibrary READ selectedLibraryValue NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    // What the content card shows: "libraries", "library-detail", "library-create",
    // "practice", "statistics" or "settings".
    Q_PROPERTY(QString view READ view NOTIFY changed)

public:
    using QObject::QObject;

    static constexpr const char16_t* tabs[] = {u"libraries", u"practice", u"statistics", u"settings"};

    [[nodiscard]] const QString& tab() const { return m_tab; }
    [[nodiscard]] std::optional<qint64> selectedLibrary() const { return m_selected; }
    [[nodiscard]] bool creating() const { return m_creating; }
    [[nodiscard]] QString view() const;

    // An unknown tab id changes nothing.
    Q_INVOKABLE void selectTab(const QString& tab);
    Q_INVOKABLE void openLibrary(qint64 id);
    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void back();
    // The create flow made library `id`: its detail view opens.
    Q_INVOKABLE void finishCreate(qint64 id);

signals:
    void changed();

private:
    [[nodiscard]] QVariant selectedLibraryValue() const;

    QString m_tab = QStringLiteral("libraries");
    std::optional<qint64> m_selected;
    bool m_creating = false;
};

} // namespace mirvo::ui
