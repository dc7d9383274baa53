#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

// Qt Quick tests of the Fluent module's components, offscreen.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_fluentquick, Setup)
#include "tst_fluentquick.moc"
