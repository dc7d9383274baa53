#include "qmlregistration.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Qt Quick tests of the control row's menus (from the player's qml folder) against a stand-in
// player, offscreen.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { registerPlayerQmlTypes(); }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_playermenus, Setup)
#include "tst_playermenus.moc"
