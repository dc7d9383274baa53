// The danmaku manager as the QML sees it: the singleton of the module "DanmuManager", its track
// list readable field by field, a track handed back to setDanmuTrack, and the writable settings.
#include "danmumanager.h"
#include "repository.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqml.h>
#include <QTest>

class TestDanmuQml : public QObject
{
    Q_OBJECT
private slots:
    void tracksAndSettingsFromQml();
};

void TestDanmuQml::tracksAndSettingsFromQml()
{
    QTemporaryDir dir;
    qputenv("CONFIG_DIR", dir.filePath("config").toUtf8());
    qputenv("CACHE_DIR", dir.filePath("cache").toUtf8());
    DanmuManager *manager = DanmuManager::instance(QCoreApplication::instance());
    qmlRegisterSingletonInstance("DanmuManager", 1, 0, "DanmuManager", manager);
    manager->setDanmuConfig(DanmuConfig());
    manager->reset();   // the Off track alone, selected

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQml\n"
        "import DanmuManager\n"
        "QtObject {\n"
        "    property int count: DanmuManager.danmuTracks.length\n"
        "    property string firstTitle: DanmuManager.danmuTracks[0].title\n"
        "    property bool firstSelected: DanmuManager.danmuTracks[0].selected\n"
        "    property int firstType: DanmuManager.danmuTracks[0].type\n"
        "    property int firstState: DanmuManager.danmuTracks[0].state\n"
        "    function chooseFirst() { DanmuManager.setDanmuTrack(DanmuManager.danmuTracks[0]) }\n"
        "    function setSpeed(v) { DanmuManager.scrollSpeed = v }\n"
        "    function keyword() { return DanmuManager.danmuAnimeSearchState.keyword }\n"
        "}\n",
        QUrl("qrc:/tst_danmuqml.qml"));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("count").toInt(), 1);
    QCOMPARE(root->property("firstTitle").toString(), QStringLiteral("Off"));
    QCOMPARE(root->property("firstSelected").toBool(), true);
    QCOMPARE(root->property("firstType").toInt(), 0);
    QCOMPARE(root->property("firstState").toInt(), 2);

    // A track handed back from QML is the one in the list: it stays selected and is shown.
    QSignalSpy loads(manager, &DanmuManager::load);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "chooseFirst"));
    QCOMPARE(loads.count(), 1);
    QVERIFY(manager->danmuTracks().first().selected);
    QCOMPARE(manager->choices()->lastDanmu()->type, int(LastDanmu::Off));

    QSignalSpy speed(manager, &DanmuManager::setScrollSpeed);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "setSpeed", Q_ARG(QVariant, QVariant(7.5))));
    QCOMPARE(speed.count(), 1);
    QCOMPARE(manager->scrollSpeed(), 7.5);
}

QTEST_MAIN(TestDanmuQml)
#include "tst_danmuqml.moc"
