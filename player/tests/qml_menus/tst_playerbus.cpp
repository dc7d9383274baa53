#include "desktop_session.h"
#include "playerstage.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantMap>
#include <QtQuickTest/quicktest.h>

using namespace zelvo::desktop;

// The test program's own accessibility tree as a screen reader reads it, out of process, for the
// Qt Quick tests (the context object `bus`): every node as a map of role, name, description,
// states, value, minimum, maximum and children.
class Bus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The tree as the bus hands it out now; an empty map (and `error`) when it could not be read.
    Q_INVOKABLE QVariantMap tree()
    {
        QString error;
        const std::optional<AccessibleNode> read = accessibleTree(QCoreApplication::applicationPid(), &error);
        _error = error;
        _dump = read ? read->dump() : error;
        return read ? toMap(*read) : QVariantMap();
    }
    // Reads the tree until a node of `role` named `name` shows (or 30 s passed); the last tree read.
    Q_INVOKABLE QVariantMap waitForShowing(const QString &role, const QString &name)
    {
        QString error;
        const auto shows = [&](const AccessibleNode &n) { return n.role == role && n.name == name && n.showing(); };
        const std::optional<AccessibleNode> read = waitForAccessibleTree(
            QCoreApplication::applicationPid(), [&](const AccessibleNode &t) { return t.find(shows) != nullptr; }, 30000,
            &error);
        _error = error;
        _dump = read ? read->dump() : error;
        return read ? toMap(*read) : QVariantMap();
    }
    // The last tree read, in a few lines per node (for a failure message).
    Q_INVOKABLE QString dump() const { return _dump; }
    Q_INVOKABLE bool inDesktop() const { return zelvo::desktop::inDesktop(); }
    // The screen as the X server shows it, written to <build>/screenshots/tst_playerbus/<name>.png.
    Q_INVOKABLE QString screenshot(const QString &name) const { return saveScreenshot(grabScreen(), name); }

private:
    static QVariantMap toMap(const AccessibleNode &node)
    {
        QVariantList children;
        for (const AccessibleNode &child : node.children)
            children.append(toMap(child));
        QVariantMap map{{QStringLiteral("role"), node.role},
                        {QStringLiteral("name"), node.name},
                        {QStringLiteral("description"), node.description},
                        {QStringLiteral("states"), node.states},
                        {QStringLiteral("children"), children}};
        if (node.value)
            map.insert(QStringLiteral("value"), *node.value);
        if (node.minimum)
            map.insert(QStringLiteral("minimum"), *node.minimum);
        if (node.maximum)
            map.insert(QStringLiteral("maximum"), *node.maximum);
        return map;
    }

    QString _error;
    QString _dump;
};

// Qt Quick tests of the player's controls, menus and dialogs as a screen reader reads them from the
// accessibility bus (the test desktop), with a player whose session follows a scripted libmpv
// (`stage`).
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { PlayerStage::prepareApplication(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        PlayerStage::install(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("bus"), new Bus(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_playerbus, Setup)
#include "tst_playerbus.moc"
