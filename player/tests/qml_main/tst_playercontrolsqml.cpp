#include "item.h"
#include "qmlregistration.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlContext>

#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

// Qt Quick tests of the controls overlay and the seek bar (from the player's qml folder) against a
// stand-in player, offscreen.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { registerPlayerQmlTypes(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // An item as the server describes it, with two chapters, for the seek bar's dots.
        const QJsonArray chapters{QJsonObject{{"Name", "Opening"}, {"StartPositionTicks", 0}, {"ImageTag", "t0"}},
                                  QJsonObject{{"Name", "Part B"}, {"StartPositionTicks", qint64(600000000)}, {"ImageTag", "t1"}}};
        const Item item = Item::fromJson(QJsonObject{{"Id", "i1"}, {"Name", "Clip"}, {"Type", "Episode"}, {"Chapters", chapters}});
        engine->rootContext()->setContextProperty(QStringLiteral("serverItem"), QVariant::fromValue(item));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_playercontrolsqml, Setup)
#include "tst_playercontrolsqml.moc"
