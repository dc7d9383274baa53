#include "danmumanager.h"
#include "localschemehandler.h"
#include "qmlregistration.h"

#include <QQmlEngine>
#include <QWebEngineUrlScheme>
#include <QtQml/qqml.h>
#include <QtQuickTest/quicktest.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

// Qt Quick test of the danmaku view with its page, on the X display, registered as the program
// registers it.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        registerPlayerQmlTypes();
        qmlRegisterSingletonInstance("DanmuManager", 1, 0, "DanmuManager", DanmuManager::instance(this));
        LocalSchemeHandler::install(this);
    }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

int main(int argc, char **argv)
{
    // Qt Quick Test sets this variable after the set-up below, when the web engine's threads
    // already read the environment (Mesa asks for its variables on them); a variable added then
    // moves the environment under their feet and crashes them now and then. Set beforehand, it is
    // only overwritten in place.
    qputenv("QT_QTESTLIB_RUNNING", "1");
    QWebEngineUrlScheme scheme("local");
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed
                    | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    QtWebEngineQuick::initialize();
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_danmuviewqml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_danmuviewqml.moc"
