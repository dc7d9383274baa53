// What a screen reader reads of the screens' messages and of a switch in a menu, from the
// accessibility bus of the test desktop (tests/desktop), out of process:
//   - the empty view ("No data" or its own text), the failed view ("Load failed" with its Retry
//     button), the library bar's item count ("130 Items") and Library Statistics' counts are
//     labels on the bus, the statistics dialog with no nameless button;
//   - "Strm Direct Link Play" in a server's menu is read with its state (checked while on), and
//     its mark lies after its label, never over it; screenshots of the menu in both themes.
#include "desktop_session.h"
#include "page_harness.h"

#include <QTest>

using namespace zelvo::desktop;

namespace {

bool shownNode(const AccessibleNode &n, const QString &role, const QString &name)
{
    return n.role == role && n.name == name && n.showing();
}

}   // namespace

class TestScreenBus : public QObject
{
    Q_OBJECT

    PageHarness _h;

    // Reads the bus until a node of `role` named `name` shows; the tree, or a failure.
    std::optional<AccessibleNode> treeShowing(const QString &role, const QString &name, QString *error)
    {
        return waitForAccessibleTree(
            QCoreApplication::applicationPid(),
            [&](const AccessibleNode &t) {
                return t.find([&](const AccessibleNode &n) { return shownNode(n, role, name); }) != nullptr;
            },
            30000, error);
    }

    // The server list shown, the menu of server `id`'s row opened by a right click on the row: its
    // Strm Direct Link Play entry, or null when it does not show.
    QQuickItem *openStrmEntry(qint64 id)
    {
        if (!_h.showComponent(QStringLiteral("ServerListView")))
            return nullptr;
        QQuickItem *row = nullptr;
        if (!QTest::qWaitFor([&] { return (row = _h.find(QStringLiteral("serverRow_%1").arg(id))) != nullptr; }, 5000)
            || !_h.waitForRendering())
            return nullptr;
        _h.click(row, Qt::RightButton);
        QQuickItem *entry = nullptr;
        return QTest::qWaitFor([&] { return (entry = _h.findVisible(QStringLiteral("strmEntry"))) != nullptr; }, 5000)
            ? entry
            : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs in the test desktop");
        QVERIFY(_h.setUp(QSize(700, 420)));
    }

    void init()
    {
        _h.clear();
        _h.removeAllServers();
    }

    void theMessageIsRead_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("button");
        QTest::newRow("empty view") << QStringLiteral("ZelvoEmpty") << QVariantMap() << QStringLiteral("No data") << QString();
        QTest::newRow("empty view with its own text")
            << QStringLiteral("ZelvoEmpty") << QVariantMap{{QStringLiteral("text"), QStringLiteral("Nothing watched yet")}}
            << QStringLiteral("Nothing watched yet") << QString();
        QTest::newRow("failed view") << QStringLiteral("ZelvoError") << QVariantMap() << QStringLiteral("Load failed")
                                     << QStringLiteral("Retry");
        QTest::newRow("library bar's count")
            << QStringLiteral("ViewControllerWidget") << QVariantMap{{QStringLiteral("total"), 130}}
            << QStringLiteral("130 Items") << QString();
    }
    void theMessageIsRead()
    {
        QFETCH(QString, component);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, label);
        QFETCH(QString, button);
        QVERIFY(_h.showComponent(component, properties));
        QString error;
        const std::optional<AccessibleNode> tree = treeShowing(QStringLiteral("label"), label, &error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY2(tree->find([&](const AccessibleNode &n) { return shownNode(n, QStringLiteral("label"), label); }),
                 qPrintable(tree->dump()));
        if (!button.isEmpty()) {
            QVERIFY2(tree->find([&](const AccessibleNode &n) { return shownNode(n, QStringLiteral("push button"), button); }),
                     qPrintable(tree->dump()));
        }
    }

    // Library Statistics: its counts are read with it, and it holds no nameless button (not even a
    // hidden one).
    void statisticsAreRead()
    {
        _h.server().onPrefix("GET", QStringLiteral("/emby/Items/Counts"),
                             FakeResponse::json(R"({"MovieCount":130,"SeriesCount":1,"EpisodeCount":3})"));
        const qint64 id = _h.addServer(QStringLiteral("Embyland"));
        QVERIFY(openStrmEntry(id));
        QQuickItem *entry = _h.findVisible(QStringLiteral("libraryStatisticsEntry"));
        QVERIFY(entry);
        QVERIFY(_h.clickAt(entry));
        QString error;
        std::optional<AccessibleNode> tree;
        for (const char *count : {"Movie Count: 130", "Series Count: 1", "Episode Count: 3"}) {
            tree = treeShowing(QStringLiteral("label"), QString::fromLatin1(count), &error);
            QVERIFY2(tree, qPrintable(error));
        }
        // Read with the dialog, as what it says.
        const AccessibleNode *dialog = tree->find([](const AccessibleNode &n) {
            return shownNode(n, QStringLiteral("dialog"), QStringLiteral("Library Statistics"));
        });
        QVERIFY2(dialog, qPrintable(tree->dump()));
        for (const char *count : {"Movie Count: 130", "Series Count: 1", "Episode Count: 3"}) {
            QVERIFY2(dialog->find([count](const AccessibleNode &n) {
                return shownNode(n, QStringLiteral("label"), QString::fromLatin1(count));
            }),
                     qPrintable(dialog->dump()));
        }
        const AccessibleNode *nameless = dialog->find([](const AccessibleNode &n) {
            return n.role.contains(QLatin1String("button")) && n.name.isEmpty();
        });
        QVERIFY2(!nameless, qPrintable(QStringLiteral("a nameless button:\n") + dialog->dump()));
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!_h.findVisible(QStringLiteral("movieCount")));
    }

    // The entry is read as checked exactly while the server plays strm files by their direct link.
    void strmEntryIsReadWithItsState_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void strmEntryIsReadWithItsState()
    {
        QFETCH(bool, on);
        EmbyServer::Fields fields = _h.serverFields(QStringLiteral("Embyland"));
        fields.strmDirectLinkPlay = on;
        const qint64 id = _h.addServer(fields);
        QVERIFY(openStrmEntry(id));

        const QString name = QStringLiteral("Strm Direct Link Play");
        QString error;
        const std::optional<AccessibleNode> tree = treeShowing(QStringLiteral("menu item"), name, &error);
        QVERIFY2(tree, qPrintable(error));
        const AccessibleNode *node = tree->find([&](const AccessibleNode &n) { return shownNode(n, QStringLiteral("menu item"), name); });
        QVERIFY2(node, qPrintable(tree->dump()));
        QVERIFY2(node->states.contains(QStringLiteral("checked")) == on, qPrintable(node->dump()));
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!_h.findVisible(QStringLiteral("strmEntry")));
    }

    // The mark of the switched-on entry lies right of its label, inside the entry; the menu as it
    // looks in both themes.
    void strmMarkLiesAfterTheLabel()
    {
        EmbyServer::Fields fields = _h.serverFields(QStringLiteral("Embyland"));
        fields.strmDirectLinkPlay = true;
        const qint64 id = _h.addServer(fields);
        for (const bool dark : {true, false}) {
            _h.clear();
            _h.setDark(dark);
            QQuickItem *entry = openStrmEntry(id);
            QVERIFY(entry);
            QQuickItem *mark = PageHarness::findIn(entry, QStringLiteral("strmMark"));
            QVERIFY(mark && mark->isVisible());
            auto *content = entry->property("contentItem").value<QQuickItem *>();
            QVERIFY(content);
            const qreal labelRight = content->mapToItem(entry, QPointF(content->implicitWidth(), 0)).x();
            const qreal markLeft = mark->mapToItem(entry, QPointF(0, 0)).x();
            QVERIFY2(markLeft >= labelRight, qPrintable(QStringLiteral("the mark starts at %1, the label ends at %2").arg(markLeft).arg(labelRight)));
            QVERIFY(markLeft + mark->width() <= entry->width());
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            QVERIFY(!_h.screenshot(dark ? QStringLiteral("strm-menu-dark") : QStringLiteral("strm-menu-light")).isEmpty());
            _h.key(Qt::Key_Escape);
            QTRY_VERIFY(!_h.findVisible(QStringLiteral("strmEntry")));
        }
        _h.setDark(false);
    }
};

QTEST_MAIN(TestScreenBus)
#include "tst_screen_bus.moc"
