#include "playerstage.h"

#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

// Qt Quick tests of the control row's menus (from the player's qml folder) with a player whose session
// follows a scripted libmpv (`stage`), offscreen.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { PlayerStage::prepareApplication(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        PlayerStage::install(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_playermenus, Setup)
#include "tst_playermenus.moc"
