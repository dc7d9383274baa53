// The settings opened again and again from another section of the shell, by clicks on the
// navigation pane as a user does, then left by Back: the live objects of the program (every QObject,
// counted as Qt makes and destroys them) come back to what one visit leaves, however many visits
// there were, and no more than one settings screen exists at any time.
#include "page_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <atomic>

// Qt's hook table, which debugging tools use to follow every QObject made and destroyed. Qt ships
// no public header for it; its layout is fixed (version 1 of the table).
QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

namespace {

constexpr int kAddQObjectHook = 3;
constexpr int kRemoveQObjectHook = 4;

std::atomic<qint64> liveObjects{0};
void objectMade(QObject *)
{
    ++liveObjects;
}
void objectGone(QObject *)
{
    --liveObjects;
}

}   // namespace

class TestSettingsVisits : public QObject
{
    Q_OBJECT

    PageHarness _h;

    // An entry of the navigation pane, by its title, as drawn.
    QQuickItem *paneEntry(const QString &title) const
    {
        QList<QQuickItem *> items{_h.window()->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeLast();
            if (!item->isVisible())
                continue;
            if (QByteArray(item->metaObject()->className()).contains("ItemDelegate")
                && item->property("text").toString() == title)
                return item;
            items += item->childItems();
        }
        return nullptr;
    }

    void clickPane(const QString &title)
    {
        QQuickItem *entry = nullptr;
        QTRY_VERIFY2((entry = paneEntry(title)), qPrintable(title + " is not in the pane"));
        _h.click(entry);
    }

    // Everything the last navigation let go is gone: deferred deletions done, the script engine's
    // garbage collected.
    void settle()
    {
        QVERIFY(_h.waitForRendering());
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            _h.engine()->collectGarbage();
            QCoreApplication::processEvents();
        }
    }

    void openSettings()
    {
        clickPane(QStringLiteral("Settings"));
        QTRY_VERIFY2(_h.findVisible(QStringLiteral("settingsPage")), "the settings screen did not open");
        QVERIFY2(_h.findAll(QStringLiteral("settingsPage")).size() == 1,
                 qPrintable(QStringLiteral("%1 settings screens exist").arg(_h.findAll(QStringLiteral("settingsPage")).size())));
        settle();
    }

    void back()
    {
        _h.click(_h.find(QStringLiteral("backButton")));
        QTRY_VERIFY2(!_h.findVisible(QStringLiteral("settingsPage")), "Back did not leave the settings");
        settle();
    }

private slots:
    void initTestCase()
    {
        qtHookData[kAddQObjectHook] = reinterpret_cast<quintptr>(&objectMade);
        qtHookData[kRemoveQObjectHook] = reinterpret_cast<quintptr>(&objectGone);
        QVERIFY(_h.setUp(QSize(1100, 700)));
        QVERIFY(_h.showComponent(QStringLiteral("MyHomePage")));
    }

    void cleanupTestCase()
    {
        qtHookData[kAddQObjectHook] = 0;
        qtHookData[kRemoveQObjectHook] = 0;
    }

    void liveObjectsStayBoundedOverVisits()
    {
        // One visit first: what is made once (compiled types, the theme's pieces) is made then.
        openSettings();
        back();
        QVERIFY(!QTest::currentTestFailed());
        const qint64 afterOneVisit = liveObjects;

        qint64 inSettings = 0;
        for (int visit = 1; visit <= 10; ++visit) {
            openSettings();
            QVERIFY(!QTest::currentTestFailed());
            inSettings = liveObjects;
            // To another section, as the user does from the pane.
            clickPane(QStringLiteral("Home"));
            QTRY_VERIFY(!_h.findVisible(QStringLiteral("settingsPage")));
            settle();
        }
        // A settings screen is thousands of objects: those of one, at most, may be alive here.
        const qint64 oneScreen = inSettings - afterOneVisit;
        QVERIFY2(oneScreen > 1000, qPrintable(QStringLiteral("a settings screen made only %1 objects").arg(oneScreen)));

        openSettings();
        back();
        const qint64 afterElevenVisits = liveObjects;
        QVERIFY2(afterElevenVisits - afterOneVisit < oneScreen / 10,
                 qPrintable(QStringLiteral("%1 live objects after one visit, %2 after eleven more (one screen: %3)")
                                .arg(afterOneVisit)
                                .arg(afterElevenVisits)
                                .arg(oneScreen)));
        QCOMPARE(_h.findAll(QStringLiteral("settingsPage")).size(), 0);
    }
};

QTEST_MAIN(TestSettingsVisits)
#include "tst_settings_visits.moc"
