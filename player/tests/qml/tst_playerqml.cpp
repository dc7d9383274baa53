#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

// Qt Quick tests of the player's components (loaded from the player's qml folder), offscreen.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_playerqml, Setup)
#include "tst_playerqml.moc"
