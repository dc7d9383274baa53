// What the player's QML reaches of the window, input and skip services: each registered in a
// module of its own name, the enumerations readable and uncreatable, the singletons shared.

#include "anime4k.h"
#include "infobarhelper.h"
#include "qmlregistration.h"
#include "skipintrooutromanager.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

// Compiles small QML documents from memory and checks from C++ what they could reach. The types
// are registered once before the first test, and one engine is then shared by all tests. Each test
// hands its source to a helper, which returns either the root object or null with the error text.
// Successful objects are read back through their properties, while failures are judged by their
// message.
class TestQmlTypes : public QObject
{
    Q_OBJECT

private:
    // Owned by this test object through its parent. The objects the tests create are locals, so
    // they are gone before the engine is.
    QQmlEngine *engine = nullptr;

    // Returns null when the source does not compile or the object cannot be built. The caller owns
    // the result, which outlives the local component.
    std::unique_ptr<QObject> create(const QByteArray &qml, QString *errors = nullptr)
    {
        QQmlComponent c(engine);
        // The URL only serves as the base for relative imports and as the prefix of error
        // messages; the source comes from `qml`.
        c.setData(qml, QUrl(QStringLiteral("qrc:/test.qml")));
        std::unique_ptr<QObject> o(c.create());
        // Read after create(), so that it covers errors from creation as well as from compiling.
        if (errors)
            *errors = c.errorString();
        return o;
    }

private slots:
    void initTestCase()
    {
        // Must run before any source is compiled, or its imports would not resolve.
        registerPlayerQmlTypes();
        engine = new QQmlEngine(this);
    }

    void typesAndEnumerationsAreReachable()
    {
        QString errors;
        auto o = create(R"(
import QtQml
import WindowController
import MouseEventFilter
import InfoBarHelper
import SkipIntroOutroManager
import SkipIntroOutroStateEnum
import Anime4KEnum
import VideoAspectEnum
QtObject {
    property WindowController controller: WindowController {}
    property MouseEventFilter filter: MouseEventFilter {}
    property int lastMode: Anime4KEnum.ModeCAFast
    property int off: Anime4KEnum.Off
    property int countdown: SkipIntroOutroState.SkipOutroCountdownButton
    property int state: SkipIntroOutroManager.skipIntroOutroState
    property bool saved: SkipIntroOutroManager.hasSkipIntroOutro
    property int crop: VideoAspectEnum.Crop
    property bool fullscreen: controller.pseudoFullscreen
    property bool contains: filter.containsMouse
    property string shown
    property int shownFor
    property Connections bar: Connections {
        target: InfoBarHelper
        function onShowErrorMessage(text, duration) { shown = text; shownFor = duration }
    }
    function fail() { InfoBarHelper.showError("broken page") }
}
)",
                        &errors);
        QVERIFY2(o, qPrintable(errors));
        // Literal numbers pin the values QML sees, so renumbering an enumeration fails here.
        QCOMPARE(o->property("lastMode").toInt(), 12);
        QCOMPARE(o->property("off").toInt(), 0);
        QCOMPARE(o->property("countdown").toInt(), 4);
        QCOMPARE(o->property("state").toInt(), int(SkipIntroOutroStateEnum::Idle));
        QCOMPARE(o->property("saved").toBool(), false);
        QCOMPARE(o->property("crop").toInt(), 2);
        QCOMPARE(o->property("fullscreen").toBool(), false);
        QCOMPARE(o->property("contains").toBool(), false);
        QVERIFY(QMetaObject::invokeMethod(o.get(), "fail"));
        // The handler runs within the call, so no waiting is needed; 5000 is the duration passed
        // on when showError() gets only a text.
        QCOMPARE(o->property("shown").toString(), QStringLiteral("broken page"));
        QCOMPARE(o->property("shownFor").toInt(), 5000);
        // The QML sees the same objects as the native side.
        emit InfoBarHelper::instance()->showErrorMessage(QStringLiteral("native"), 1200);
        QCOMPARE(o->property("shown").toString(), QStringLiteral("native"));
        QCOMPARE(o->property("shownFor").toInt(), 1200);
    }

    void enumerationsCannotBeCreated_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Anime4K") << QByteArray("import QtQml\nimport Anime4KEnum\nQtObject { property var x: Anime4KEnum {} }")
                                 << "Cannot create Anime4KEnum";
        QTest::newRow("skip state")
            << QByteArray("import QtQml\nimport SkipIntroOutroStateEnum\nQtObject { property var x: SkipIntroOutroState {} }")
            << "Cannot create SkipIntroOutroState";
    }

    void enumerationsCannotBeCreated()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, reason);
        QString errors;
        auto o = create(qml, &errors);
        // A null object alone could also mean a failed import, so the message must name the
        // refused type too.
        QVERIFY(!o);
        QVERIFY2(errors.contains(reason), qPrintable(errors));
    }
};

QTEST_MAIN(TestQmlTypes)
#include "tst_qmltypes.moc"
