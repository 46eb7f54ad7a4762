// Prints how the main window's libraries screens behave on the real page: opening the
// list with 50 libraries, opening the detail view of a 1,000-word library, and each frame
// while scrolling through it (GUI-thread work: the scroll, building rows and a software
// render of the window). Then, on a 100,000-word custom library, the longest the GUI thread
// went without turning its event loop (a 2 ms heartbeat timer) in each flow a user runs
// there. Figures only.

#include "benchrun.h"
#include "main/libraries/librarywords.h"
#include "main/wordentry/wordentry.h"
#include "shared/iconprovider.h"
#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pagecontext.h"

#include <algorithm>
#include <cstdio>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(Mirvo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_StorePlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_LearningPlugin)

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::store;
using mirvo::bench::print;
using mirvo::bench::run;

namespace {

QQuickItem* findNamed(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem* withProperty(QQuickItem* item, const char* name)
{
    if (item->property(name).isValid())
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = withProperty(child, name))
            return found;
    }
    return nullptr;
}

// Runs the event loop until `done` holds; how long that took.
template <typename Done> double millisecondsUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

// One frame of work: what changed is polished and the window drawn.
double frame(QQuickView& view)
{
    QElapsedTimer timer;
    timer.start();
    const QImage image = view.grabWindow();
    Q_UNUSED(image);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The longest gap between two beats of a 2 ms timer on the GUI thread since the last
// restart: how long the window could not react or draw.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_worst = std::max(m_worst, m_clock.nsecsElapsed());
            m_clock.restart();
        });
        m_timer.start();
        m_clock.start();
        m_flow.start();
    }
    // Also the start of the flow's own clock.
    void restart()
    {
        m_clock.restart();
        m_worst = 0;
        m_flow.start();
    }
    [[nodiscard]] const QElapsedTimer& flowClock() const { return m_flow; }
    [[nodiscard]] double worstMilliseconds() const
    {
        return double(std::max(m_worst, m_clock.nsecsElapsed())) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_flow;
    qint64 m_worst = 0;
};

// Runs the event loop until `done` holds (or 20 s passed), then on until the store has
// been quiet for 300 ms. The time from `started` until `done` or the last statement,
// whichever is later.
template <typename Done> double settle(DatabaseBridge& db, const QElapsedTimer& started, Done done)
{
    const auto elapsed = [&started] { return double(started.nsecsElapsed()) / 1e6; };
    millisecondsUntil([&] {
        if (started.elapsed() > 20'000)
            qFatal("a flow did not finish within 20 s");
        return done();
    });
    double last = elapsed();
    quint64 statements = db.statementCount();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Screens left are deleted later, as the application's event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (std::exchange(statements, db.statementCount()) != statements) {
            last = elapsed();
            quiet.restart();
        }
    }
    return last;
}

// The table's row items that show a word.
std::vector<QQuickItem*> shownRows(QQuickItem* root)
{
    std::vector<QQuickItem*> rows;
    if (QQuickItem* column = findNamed(root, u"word-rows"_s)) {
        for (QQuickItem* row : column->childItems()) {
            if (!row->property("english").toString().isEmpty())
                rows.push_back(row);
        }
    }
    return rows;
}

void flow(const char* what, Heartbeat& heartbeat, double until)
{
    std::printf("  %-40s %9.2f ms, longest GUI stall %7.2f ms\n", what, until, heartbeat.worstMilliseconds());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    DatabaseBridge db;
    EventBus bus;
    db.open(dir.filePath(u"mirvo.db"_s));
    auto* page = new PageContext(u"main"_s, PageContext::OpenMode::Initialise, {db, bus, {}, dir.path()});
    run(page->openDatabase());
    for (int i = 1; i <= 44; ++i)
        run(db.execute(u"INSERT INTO libraries (name, is_custom) VALUES ($1, 1)"_s, u"Custom %1"_s.arg(i)));
    const qint64 c1
        = run(db.select(u"SELECT id FROM libraries WHERE level = 'C1'"_s)).value(0)[u"id"].toLongLong();
    constexpr int WORDS = 100'000;
    const qint64 large
        = run(db.execute(u"INSERT INTO libraries (name, is_custom) VALUES ('Large', 1)"_s)).lastInsertId;
    run(db.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $2)"
                   " INSERT INTO words (library_id, word_en, word_ru, transcription)"
                   " SELECT $1, 'word ' || i, 'слово ' || i, '[w' || i || ']' FROM n"_s,
        large, WORDS));
    // A third of the words rated: learned, in progress and due across the days.
    run(db.execute(
        u"INSERT INTO progress (word_id, language, interval, repetitions, next_review, last_review)"
        " SELECT id, 'ru', id % 40, id % 6, date('now', '-' || (id % 30) || ' days'),"
        " datetime('now', '-1 days') FROM words WHERE library_id = $1 AND id % 3 = 0"_s,
        large));
    run(db.execute(u"INSERT OR REPLACE INTO settings (key, value) VALUES ('active_library_id', $1)"_s,
        QString::number(large)));

    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    engine.addImageProvider(u"icon"_s, new ui::IconProvider);
    page->attachTo(engine);
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 800);
    QElapsedTimer opening;
    opening.start();
    view.setSource(QUrl(u"qrc:/Mirvo/Ui/IndexPage.qml"_s));
    view.show();
    QQuickItem* root = view.rootObject();
    if (!root)
        qFatal("%s", qPrintable(view.errors().value(0).toString()));

    std::printf("libraries screens (offscreen, software rendering)\n");
    millisecondsUntil([&] { return findNamed(root, u"content-libraries"_s) != nullptr; });
    print("page ready with the list (50 libraries)", double(opening.nsecsElapsed()) / 1e6);
    print("one frame of the list", frame(view));

    QObject* navigation = root->findChild<QObject*>(u"navigation"_s);
    if (!navigation)
        qFatal("no navigation object");
    QElapsedTimer detail;
    detail.start();
    QMetaObject::invokeMethod(navigation, "openLibrary", Q_ARG(qint64, c1));
    millisecondsUntil([&] {
        QQuickItem* table = findNamed(root, u"word-table"_s);
        return table && table->isVisible() && table->height() > 1000;
    });
    frame(view);
    print("detail view of 1,000 words opened and drawn", double(detail.nsecsElapsed()) / 1e6);

    auto* scroller = findNamed(root, u"page-scroller"_s);
    if (!scroller)
        qFatal("no page scroller");
    std::vector<double> frames;
    const double end = scroller->property("contentHeight").toDouble() - scroller->height();
    for (double y = 0; y < end; y += 120) {
        scroller->setProperty("contentY", y);
        frames.push_back(frame(view));
    }
    std::ranges::sort(frames);
    std::printf("  scrolling through the table, %zu frames of 120 px:\n", frames.size());
    print("  median frame", frames[frames.size() / 2]);
    print("  95th percentile frame", frames[frames.size() * 95 / 100]);
    print("  slowest frame", frames.back());

    std::printf("custom library of 100,000 words (a third rated), each flow: time until done,"
                " longest GUI stall (2 ms heartbeat)\n");
    Heartbeat heartbeat;
    QMetaObject::invokeMethod(navigation, "back");
    settle(db, heartbeat.flowClock(), [&] { return findNamed(root, u"content-libraries"_s) != nullptr; });
    scroller->setProperty("contentY", 0);

    heartbeat.restart();
    QMetaObject::invokeMethod(navigation, "openLibrary", Q_ARG(qint64, large));
    flow("open the detail view (first rows)", heartbeat,
        settle(db, heartbeat.flowClock(), [&] { return !shownRows(root).empty(); }));

    QQuickItem* table = findNamed(root, u"word-table"_s);
    auto* words
        = table ? qobject_cast<ui::LibraryWords*>(table->property("model").value<QObject*>()) : nullptr;
    if (!words || words->count() != WORDS)
        qFatal("the table shows %d words, not those of the large library", words ? words->count() : -1);
    const auto lastRowShown = [&] {
        const std::vector<QQuickItem*> rows = shownRows(root);
        return words->isLoaded(words->count() - 1)
            && std::ranges::any_of(rows, [](QQuickItem* row) { return row->property("last").toBool(); });
    };
    heartbeat.restart();
    scroller->setProperty("contentY", scroller->property("contentHeight").toDouble() - scroller->height());
    flow("scroll to the end", heartbeat, settle(db, heartbeat.flowClock(), lastRowShown));

    const int before = words->count();
    const qint64 doomed = shownRows(root).back()->property("wordId").toLongLong();
    heartbeat.restart();
    QMetaObject::invokeMethod(table, "deleteRequested", Q_ARG(int, int(doomed)));
    flow("delete a word", heartbeat,
        settle(db, heartbeat.flowClock(), [&] { return words->count() == before - 1; }));

    QQuickItem* detailView = withProperty(root, "adding");
    if (!detailView)
        qFatal("no detail view");
    detailView->setProperty("adding", true);
    settle(db, heartbeat.flowClock(), [&] { return root->findChild<ui::WordEntry*>() != nullptr; });
    auto* entry = root->findChild<ui::WordEntry*>();
    // Nothing leaves the machine: the translation services are a closed local port.
    entry->setServices({QUrl(u"http://127.0.0.1:9/"_s), QUrl(u"http://127.0.0.1:9/"_s)});
    entry->editEnglish(u"harbour"_s);
    entry->editTranslation(u"гавань"_s);
    heartbeat.restart();
    entry->add();
    flow(
        "add a word", heartbeat, settle(db, heartbeat.flowClock(), [&] { return words->count() == before; }));

    heartbeat.restart();
    QMetaObject::invokeMethod(navigation, "selectTab", Q_ARG(QString, u"practice"_s));
    flow("practice tab", heartbeat,
        settle(db, heartbeat.flowClock(), [&] { return findNamed(root, u"content-practice"_s) != nullptr; }));

    heartbeat.restart();
    QMetaObject::invokeMethod(navigation, "selectTab", Q_ARG(QString, u"statistics"_s));
    flow("statistics", heartbeat, settle(db, heartbeat.flowClock(), [&] {
        return findNamed(root, u"content-statistics"_s) != nullptr;
    }));
    return 0;
}
