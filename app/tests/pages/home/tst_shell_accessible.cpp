// The shell's own controls carry accessible names, so screen readers and tests find them: the
// back button, the search box (its placeholder), the pane's entries and the server rows. The
// shell is shown alone by the page harness.
#include "page_harness.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlProperty>
#include <QTest>

class TestShellAccessible : public QObject
{
    Q_OBJECT

    PageHarness _h;

    // The attached Accessible properties as the item's own QML file sets them (the platform
    // accessibility stays off in tests, so the interfaces would not report roles).
    static QVariant attached(QQuickItem *item, const char *property)
    {
        QQmlContext *context = qmlContext(item);
        if (!context)
            return {};
        QQmlProperty accessible(item, QStringLiteral("Accessible.") + QLatin1String(property), context);
        return accessible.isValid() ? accessible.read() : QVariant();
    }
    // Declared in the shell's own QML (the toolkit's inner controls are the toolkit's business).
    static bool ownedByTheShell(QQuickItem *item)
    {
        QQmlContext *context = qmlContext(item);
        const QString file = context ? context->baseUrl().toString() : QString();
        return file.startsWith(QLatin1String("qrc:/qt/qml/ZelvoApp/"));
    }
    QString nameOf(QQuickItem *item) const { return item ? attached(item, "name").toString() : QString(); }

    // Every item below `root` with the given accessible role, by name.
    void collect(QQuickItem *root, QAccessible::Role role, QStringList *names) const
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->isVisible() && attached(child, "role").toInt() == int(role) && ownedByTheShell(child))
                names->append(nameOf(child));
            collect(child, role, names);
        }
    }

    void collectAll(QQuickItem *root, QAccessible::Role role, QStringList *names) const
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->isVisible() && attached(child, "role").toInt() == int(role))
                names->append(nameOf(child));
            collectAll(child, role, names);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1000, 640)));
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol"),
                             FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
    }

    void shellControlsAreNamed()
    {
        const qint64 id = _h.addServer(QStringLiteral("Living room"));
        QQuickItem *shell = _h.showComponent(QStringLiteral("MyHomePage"));
        QVERIFY(shell);
        QTRY_VERIFY(_h.find(QStringLiteral("serverRow_%1").arg(id)));

        QCOMPARE(nameOf(_h.find(QStringLiteral("backButton"))), QStringLiteral("Back"));
        QCOMPARE(nameOf(_h.find(QStringLiteral("searchBox"))), QStringLiteral("Search"));
        QCOMPARE(nameOf(_h.find(QStringLiteral("serverRow_%1").arg(id))), QStringLiteral("Living room"));

        QStringList tabs;
        // Pane entries are the toolkit's delegates named from the shell's titles.
        tabs.clear();
        collectAll(shell, QAccessible::PageTab, &tabs);
        for (const QString &entry : {QStringLiteral("Home"), QStringLiteral("Favorites"), QStringLiteral("Add Server"),
                                     QStringLiteral("Settings")})
            QVERIFY2(tabs.contains(entry, Qt::CaseInsensitive), qPrintable(entry + QStringLiteral(" not among: ") + tabs.join(QStringLiteral(", "))));
        QStringList buttons;
        collect(shell, QAccessible::Button, &buttons);
        QVERIFY2(!buttons.contains(QString()), qPrintable(QStringLiteral("a nameless button among: ") + buttons.join(QStringLiteral(", "))));
        _h.moveMouseAway();
        QVERIFY(!_h.screenshot(QStringLiteral("shell-dark")).isEmpty());
    }
};

QTEST_MAIN(TestShellAccessible)
#include "tst_shell_accessible.moc"
