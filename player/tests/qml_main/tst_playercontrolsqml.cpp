#include "playerstage.h"
#include "qmlregistration.h"

#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

// Qt Quick tests of the controls overlay and the seek bar (from the player's qml folder) with a
// player whose session follows a scripted libmpv (`stage`), offscreen.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { registerPlayerQmlTypes(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        PlayerStage::install(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_playercontrolsqml, Setup)
#include "tst_playercontrolsqml.moc"
