#include "playerstage.h"
#include "qmlregistration.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QTranslator>
#include <QtQuickTest/quicktest.h>

// Qt Quick tests of the control row's menus (from the player's qml folder) with a player whose session
// follows a scripted libmpv (`stage`), offscreen.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        registerPlayerQmlTypes();
        // The English texts, as a user with an English interface sees them.
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QStringLiteral(":/translations/ZelvoPlayer_en_US.qm")))
            QCoreApplication::installTranslator(translator);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        PlayerStage::install(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_playermenus, Setup)
#include "tst_playermenus.moc"
