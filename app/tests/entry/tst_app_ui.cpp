// The screens `app` puts into the window: preparing the root screen makes the Fluent theme (with
// its icon fonts) while no screen exists yet, so that making the root screen later finds it made;
// the window is cleared in the background the theme's screens draw; a shown window draws its first
// frame and the renderer's warm-up goes to the render thread before the root screen is made, and
// the wait ends once, by its notice or by its time limit, whichever comes first.
#include "entry/app_entry_ui.h"

#include <QCoro/QCoroTask>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

// Records what the start-up's category says on this thread while it exists.
class StartupMessages
{
public:
    explicit StartupMessages(QStringList *told)
    {
        _told = told;
        QLoggingCategory::setFilterRules(QStringLiteral("zelvo.startup.debug=true"));
        _previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (qstrcmp(context.category, "zelvo.startup") == 0)
                _told->append(text);
            _previous(type, context, text);
        });
    }
    ~StartupMessages()
    {
        qInstallMessageHandler(_previous);
        QLoggingCategory::setFilterRules(QString());
        _told = nullptr;
    }
    StartupMessages(const StartupMessages &) = delete;
    StartupMessages &operator=(const StartupMessages &) = delete;

private:
    static inline QStringList *_told = nullptr;
    static inline QtMessageHandler _previous = nullptr;
};

class TestAppUi : public QObject
{
    Q_OBJECT

private slots:
    void preparingTheRootScreenMakesTheTheme()
    {
        QQuickWindow window;
        AppUi ui(&window);
        const QStringList iconFamilies{QStringLiteral("Material Symbols Outlined Line"),
                                       QStringLiteral("Material Symbols Outlined Filled")};
        const auto registered = [&iconFamilies] {
            const QStringList families = QFontDatabase::families();
            return std::all_of(iconFamilies.begin(), iconFamilies.end(),
                               [&families](const QString &family) { return families.contains(family); });
        };
        QVERIFY(!registered());
        ui.prepareRoot();
        // The theme's font loaders register the icon fonts once the theme exists.
        QTRY_VERIFY_WITH_TIMEOUT(registered(), 20000);
        QVERIFY(!ui.currentScreen());
    }

    // The root screen's types are compiled while the start-up steps wait for their answers, and the
    // theme takes tens of milliseconds to make: it waits for this thread's next idle turn, so that an
    // answer already posted when the types come is handled first.
    void theThemeGoesAfterAnAnswerAlreadyPosted()
    {
        QStringList told;
        const StartupMessages messages(&told);
        QQuickWindow window;
        AppUi ui(&window);
        ui.prepareRoot();
        // A component of the same address is told of the compiled types in the same turn, after
        // the prepared one.
        QQmlComponent root(ui.engine(), QUrl(QString::fromLatin1(AppUi::rootScreenUrl)), QQmlComponent::Asynchronous);
        std::optional<bool> themeBeforeTheAnswer;
        connect(&root, &QQmlComponent::statusChanged, &ui, [&](QQmlComponent::Status status) {
            if (status != QQmlComponent::Ready)
                return;
            QMetaObject::invokeMethod(
                &ui, [&] { themeBeforeTheAnswer = told.contains(QStringLiteral("theme made")); }, Qt::QueuedConnection);
        });
        QTRY_VERIFY_WITH_TIMEOUT(themeBeforeTheAnswer.has_value(), 20000);
        QVERIFY2(!*themeBeforeTheAnswer, "the theme was made before an answer that had already come");
        QTRY_VERIFY_WITH_TIMEOUT(told.contains(QStringLiteral("theme made")), 20000);
        QVERIFY(!ui.currentScreen());
    }

    // Before any screen exists the window shows the background that the theme's screens draw
    // (FluTheme.windowBackgroundColor): the stored theme, or for a system theme the system's look.
    void windowBackgroundIsTheThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("fluTheme");   // the same theme as the screens set it
        QTest::addColumn<bool>("darkSystem");
        QTest::addColumn<QColor>("background");
        const QColor dark(0x20, 0x20, 0x20), light(0xF3, 0xF3, 0xF3);
        QTest::newRow("dark") << int(ThemeMode::dark) << "Dark" << false << dark;
        QTest::newRow("light") << int(ThemeMode::light) << "Light" << true << light;
        QTest::newRow("system, dark") << int(ThemeMode::system) << "System" << true << dark;
        QTest::newRow("system, light") << int(ThemeMode::system) << "System" << false << light;
    }
    void windowBackgroundIsTheThemes()
    {
        QFETCH(int, theme);
        QFETCH(QString, fluTheme);
        QFETCH(bool, darkSystem);
        QFETCH(QColor, background);
        QPalette palette;
        palette.setColor(QPalette::Window, darkSystem ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xEF, 0xEF, 0xEF));
        palette.setColor(QPalette::WindowText, darkSystem ? Qt::white : Qt::black);
        QGuiApplication::setPalette(palette);
        QCOMPARE(AppUi::windowBackground(ThemeMode(theme)), background);

        QQuickWindow window;
        AppUi ui(&window);
        QQmlComponent probe(ui.engine());
        probe.setData(QStringLiteral("import QtQuick\nimport Zelvo.Fluent\nQtObject {\n"
                                     "    Component.onCompleted: FluTheme.darkMode = FluThemeType.%1\n"
                                     "    readonly property color background: FluTheme.windowBackgroundColor\n}")
                          .arg(fluTheme)
                          .toUtf8(),
                      QUrl());
        std::unique_ptr<QObject> object(probe.create());
        QVERIFY2(object, qPrintable(probe.errorString()));
        QCOMPARE(object->property("background").value<QColor>(), background);
    }

    // The warm-up's frame prepares the root screen's first frame beside its making, so the making
    // starts only once a synchronisation has taken the warm-up's items, even when it is due right
    // after they are made, or before this thread has had the notice of the window's first frame
    // (the items not made yet). Otherwise the items go with the root screen unseen by the renderer.
    void theWarmUpIsTakenBeforeTheRootScreen_data()
    {
        QTest::addColumn<bool>("atTheFrameNotice");
        QTest::newRow("right after the items are made") << false;
        QTest::newRow("at the notice of the first frame, before the items") << true;
    }
    void theWarmUpIsTakenBeforeTheRootScreen()
    {
        QFETCH(bool, atTheFrameNotice);
        QQuickWindow window;
        window.resize(320, 240);
        AppUi ui(&window);
        // Read on the render thread in each synchronisation, while this thread waits for it.
        auto itemsThere = std::make_shared<std::atomic<bool>>(false);
        auto taken = std::make_shared<std::atomic<bool>>(false);
        connect(
            &window, &QQuickWindow::afterSynchronizing, &window, [itemsThere, taken] {
                if (itemsThere->load())
                    taken->store(true);
            },
            Qt::DirectConnection);
        std::optional<bool> takenWhenDue;
        bool due = false;
        const auto rootScreenDue = [&] {
            if (std::exchange(due, true))
                return;
            QCoro::connect(ui.untilWarmUpTaken(), &ui, [&] { takenWhenDue = taken->load(); });
        };
        connect(window.contentItem(), &QQuickItem::childrenChanged, &ui, [&] {
            const QList<QQuickItem *> children = window.contentItem()->childItems();
            itemsThere->store(std::any_of(children.begin(), children.end(), [](const QQuickItem *child) {
                return child->objectName() == QStringLiteral("rendererWarmUp");
            }));
            if (itemsThere->load() && !atTheFrameNotice)
                rootScreenDue();
        });
        // Connected before the warm-up's own notice of the frame, so handled first.
        if (atTheFrameNotice)
            connect(&window, &QQuickWindow::frameSwapped, &ui, rootScreenDue, Qt::QueuedConnection);
        window.show();
        ui.warmUpRenderer();
        QTRY_VERIFY_WITH_TIMEOUT(takenWhenDue.has_value(), 20000);
        QVERIFY(*takenWhenDue);
        QVERIFY(itemsThere->load());
    }

    // A window shown whose first frame has not come yet (the start-up's steps were quicker than
    // the window system's exposure): the root screen waits for that frame. Made first, it would hold
    // this thread for its making, and the window's first frame would then set the renderer up and
    // draw all of the root screen itself, without the warm-up's frame. A window not shown waits for
    // nothing.
    void theRootScreenWaitsForAShownWindowsFirstFrame_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown, not yet drawn") << true;
        QTest::newRow("not shown") << false;
    }
    void theRootScreenWaitsForAShownWindowsFirstFrame()
    {
        QFETCH(bool, shown);
        QQuickWindow window;
        window.resize(320, 240);
        AppUi ui(&window);
        auto drawn = std::make_shared<std::atomic<bool>>(false);
        connect(
            &window, &QQuickWindow::frameSwapped, &window, [drawn] { drawn->store(true); }, Qt::DirectConnection);
        ui.warmUpRenderer();
        if (shown)
            window.show();
        // Due at once, before this thread has handled the window's exposure.
        std::optional<bool> drawnWhenDue;
        QCoro::connect(ui.untilWarmUpTaken(), &ui, [&] { drawnWhenDue = drawn->load(); });
        if (!shown) {
            QVERIFY2(drawnWhenDue.has_value(), "a window not shown held the root screen back");
            QVERIFY(!*drawnWhenDue);
            return;
        }
        QTRY_VERIFY2_WITH_TIMEOUT(drawnWhenDue.has_value(), "the wait for the root screen did not end", 20000);
        QVERIFY2(*drawnWhenDue, "the root screen was due before the shown window's first frame");
    }

    // The thread held past the time limit (a long making of the theme does at the start) lets the
    // limit and the warm-up's notice come due in one turn of the event loop: the notice is handled
    // first and the limit then. The wait ends once, and what the notice left queued for it finds
    // nothing of it gone (it once stopped a timer the ended wait had freed, and the start crashed).
    void theWarmUpsNoticeAtTheTimeLimitEndsTheWaitOnce()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Timers cannot")));
        QQuickWindow window;
        window.resize(320, 240);
        AppUi ui(&window);
        int ends = 0;
        bool waiting = false;
        connect(window.contentItem(), &QQuickItem::childrenChanged, &ui, [&] {
            const QList<QQuickItem *> children = window.contentItem()->childItems();
            const bool made = std::any_of(children.begin(), children.end(), [](const QQuickItem *child) {
                return child->objectName() == QStringLiteral("rendererWarmUp");
            });
            if (!made || std::exchange(waiting, true))
                return;
            // The items are made and not yet taken: the wait begins.
            QCoro::connect(ui.untilWarmUpTaken(), &ui, [&] { ++ends; });
            QMetaObject::invokeMethod(
                &ui,
                [&] {
                    QThread::msleep(AppUi::warmUpSyncWaitMs + 100);
                    // Handled in the next turn, before the timers that fell due meanwhile.
                    QMetaObject::invokeMethod(
                        &ui, [&] { emit ui.warmUpSettled(); }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        });
        window.show();
        ui.warmUpRenderer();
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 20000);
        // The real notice comes too, and the queued leftovers of both are handled.
        QTest::qWait(2 * AppUi::warmUpSyncWaitMs);
        QCOMPARE(ends, 1);
    }
};

QTEST_MAIN(TestAppUi)
#include "tst_app_ui.moc"
