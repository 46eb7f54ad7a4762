#pragma once

#include "store/librarystore.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace mirvo::ui {

// The create-custom-library flow: the name step makes the library, the words step fills
// it through a WordStore bound to the new id and lists what was added.
class LibraryCreation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mirvo::store::LibraryStore* libraries MEMBER m_libraries NOTIFY storesChanged)
    Q_PROPERTY(mirvo::store::WordStore* words MEMBER m_words NOTIFY storesChanged)
    // "name" or "words".
    Q_PROPERTY(QString step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString name READ name NOTIFY stepChanged)
    Q_PROPERTY(qint64 libraryId READ libraryId NOTIFY stepChanged)
    // { english, translation } in the order added.
    Q_PROPERTY(QVariantList added READ added NOTIFY addedChanged)
    Q_PROPERTY(QString doneText READ doneText NOTIFY addedChanged)

public:
    using QObject::QObject;

    [[nodiscard]] const QString& step() const { return m_step; }
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] qint64 libraryId() const { return m_libraryId; }
    [[nodiscard]] const QVariantList& added() const { return m_added; }
    [[nodiscard]] QString doneText() const;

    // Whether "Create" may run with this text.
    Q_INVOKABLE [[nodiscard]] static bool acceptsName(const QString& text);

    QCoro::Task<> createAsync(QString text);

    // A blank name does nothing; a second press while the first runs neither.
    Q_INVOKABLE void create(const QString& text);
    // The form stored a word.
    Q_INVOKABLE void recordAdded(const QString& english, const QString& translation);
    // An imported list stored `count` words.
    Q_INVOKABLE void recordImported(int count);

signals:
    void storesChanged();
    void stepChanged();
    void addedChanged();

private:
    QPointer<store::LibraryStore> m_libraries;
    QPointer<store::WordStore> m_words;
    QString m_step = QStringLiteral("name");
    QString m_name;
    qint64 m_libraryId = 0;
    QVariantList m_added;
    int m_imported = 0;
    bool m_creating = false;
};

} // namespace mirvo::ui
