#include "storetesting.h"

#include "store/schema.h"

#include <QFile>
#include <QTemporaryDir>

namespace mirvo::testing {

QString seededStoreFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("seeded.db"));
        store::DatabaseBridge db;
        db.open(file);
        DONE(store::initialiseDatabase(db));
        return file; // the bridge closes here, folding its log into the file
    }();
    return path;
}

void copySeededStore(const QString& folder)
{
    const QString target = folder + QStringLiteral("/mirvo.db");
    QFile::remove(target);
    if (!QFile::copy(seededStoreFile(), target))
        QTest::qFail("cannot copy the seeded store", __FILE__, __LINE__);
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

StoreFixture::StoreFixture(
    const QString& folder, store::PageContext::OpenMode mode, store::EventBus* sharedBus, bool seeded)
    : bus(sharedBus ? sharedBus : &ownBus)
{
    const QString file = folder + QStringLiteral("/mirvo.db");
    if (seeded && !QFile::exists(file))
        copySeededStore(folder);
    db.open(file);
    // A reading page alone on its bridge: no main page of this process makes the store,
    // the file is taken as made.
    if (mode == store::PageContext::OpenMode::ReadOnly)
        db.reportReady({});
    page = std::make_unique<store::PageContext>(
        QStringLiteral("main"), mode, store::PageContext::Services{db, *bus, {}, folder});
}

qint64 StoreFixture::count(const QString& sql)
{
    return wait(db.select(sql)).first().values().first().toLongLong();
}

} // namespace mirvo::testing
