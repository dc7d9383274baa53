// The window controller channel against a real window on two offscreen screens: a primary one
// whose work area is (0, 0)-(1920, 1040) and one to its left, (-1920, 0)-(0, 1080).
#include "window_controller_channel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace zelvo::host;

namespace {

QVariantMap geometry(QVariant x, QVariant y, QVariant width, QVariant height)
{
    return QVariantMap{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

// A missing key reads as 0, so an empty map gives an empty rectangle at the origin.
QRect rectOf(const MethodResult &result)
{
    const QVariantMap map = result.value().toMap();
    return QRect(int(map.value("x").toDouble()), int(map.value("y").toDouble()), int(map.value("width").toDouble()),
                 int(map.value("height").toDouble()));
}

}   // namespace

// Drives the channel through a registry, so registration is tested along with the answers. Each
// test function and data row gets a new window and registers it again, while the registry is kept
// for the whole run.
class TestWindowControllerChannel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWindow> _window;
    MethodChannelRegistry _messenger;

    MethodResult call(const QString &method, const QVariant &arguments = {})
    {
        return _messenger.invokeMethod(kWindowControllerChannel, method, arguments);
    }

private slots:
    void initTestCase()
    {
        // The expected rectangles rest on the two configured screens; a failure here stops the run
        // before misleading mismatches appear.
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    void init()
    {
        _window = std::make_unique<QWindow>();
        _window->setGeometry(200, 150, 640, 480);
        _window->show();
        // Waits for the window to be shown, so that later comparisons start from a settled
        // geometry.
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        registerWindowControllerChannel(_messenger, _window.get());
    }

    void cleanup() { _window.reset(); }

    void getWindowGeometryAnswersDoublesOfTheOuterRectangle()
    {
        const MethodResult result = call("getWindowGeometry");
        QVERIFY(result.isSuccess());
        const QVariantMap map = result.value().toMap();
        // QVariantMap keeps its keys sorted, hence the alphabetical order.
        QCOMPARE(map.keys(), QStringList({"height", "width", "x", "y"}));
        for (const QVariant &value : map)
            QCOMPARE(value.typeId(), int(QMetaType::Double));
        // Comparable without conversion because the offscreen platform uses a ratio of 1.
        QCOMPARE(rectOf(result), _window->frameGeometry());
    }

    void setWindowGeometryFitsIntoTheNearestWorkArea_data()
    {
        QTest::addColumn<QVariantMap>("requested");
        QTest::addColumn<QRect>("expected");

        QTest::newRow("inside: kept") << geometry(100.0, 20.0, 800.0, 600.0) << QRect(100, 20, 800, 600);
        // Covers x from -50 to 750, so 750 columns lie on the primary screen against 50 on the
        // left one; the primary wins and x is raised to 0.
        QTest::newRow("left edge out: pushed right") << geometry(-50.0, 20.0, 800.0, 600.0) << QRect(0, 20, 800, 600);
        // The width is cut from 3000 to 1920, which leaves 0 as the only possible x.
        QTest::newRow("wider than work area: shrunk, x 0") << geometry(100.0, 20.0, 3000.0, 600.0)
                                                           << QRect(0, 20, 1920, 600);
        QTest::newRow("taller than work area: shrunk, y 0") << geometry(100.0, 100.0, 800.0, 2000.0)
                                                            << QRect(100, 0, 800, 1040);
        // 1920 - 800 = 1120.
        QTest::newRow("right edge out: meets the right edge") << geometry(1500.0, 20.0, 800.0, 600.0)
                                                              << QRect(1120, 20, 800, 600);
        // 1040 - 600 = 440, so the window stops at the work area, not at the screen's edge.
        QTest::newRow("bottom edge out: meets the work area bottom")
            << geometry(100.0, 900.0, 800.0, 600.0) << QRect(100, 440, 800, 600);
        QTest::newRow("fractions truncated") << geometry(10.9, 20.5, 800.7, 600.2) << QRect(10, 20, 800, 600);
        // The left screen's work area ends at 1080, so y is 1080 - 600 = 480; the primary's would
        // have given 440.
        QTest::newRow("second screen: its own work area") << geometry(-1800.0, 900.0, 800.0, 600.0)
                                                          << QRect(-1800, 480, 800, 600);
        // The right edge lands at -10, so the rectangle stays on the left screen and is not
        // shifted.
        QTest::newRow("negative fraction truncated toward zero") << geometry(-810.9, 100.0, 800.0, 600.0)
                                                                 << QRect(-810, 100, 800, 600);
        // Overlaps neither screen. The primary is closer, and its right edge then gives x = 1920 -
        // 800.
        QTest::newRow("off every screen: nearest one") << geometry(3000.0, 100.0, 800.0, 600.0)
                                                       << QRect(1120, 100, 800, 600);
    }

    void setWindowGeometryFitsIntoTheNearestWorkArea()
    {
        QFETCH(QVariantMap, requested);
        QFETCH(QRect, expected);

        const MethodResult result = call("setWindowGeometry", requested);
        QVERIFY(result.isSuccess());
        QVERIFY(result.value().isNull());
        // Retries for a while, since a window system may apply the move and the resize later.
        QTRY_COMPARE(_window->frameGeometry(), expected);
        // Reading right after setting gives the fitted rectangle.
        QCOMPARE(rectOf(call("getWindowGeometry")), expected);
    }

    // Covers a wrong container, a missing key and values that are present but not doubles.
    void setWindowGeometryRefusesUnusableArguments_data()
    {
        QTest::addColumn<QVariant>("arguments");

        QTest::newRow("null") << QVariant();
        QTest::newRow("list") << QVariant(QVariantList{10.0, 10.0, 800.0, 600.0});
        QTest::newRow("missing height") << QVariant(QVariantMap{{"x", 10.0}, {"y", 10.0}, {"width", 800.0}});
        QTest::newRow("integer x") << QVariant(geometry(100, 10.0, 800.0, 600.0));
        QTest::newRow("64-bit integer width") << QVariant(geometry(10.0, 10.0, qint64(800), 600.0));
        // The f suffix stores a float, a different QVariant type from double.
        QTest::newRow("single-precision height") << QVariant(geometry(10.0, 10.0, 800.0, 600.0f));
        QTest::newRow("text y") << QVariant(geometry(10.0, "10", 800.0, 600.0));
        QTest::newRow("null width") << QVariant(geometry(10.0, 10.0, QVariant(), 600.0));
    }

    void setWindowGeometryRefusesUnusableArguments()
    {
        QFETCH(QVariant, arguments);
        const QRect before = _window->frameGeometry();

        const MethodResult result = call("setWindowGeometry", arguments);
        QVERIFY(result.isError());
        QCOMPARE(result.errorCode(), QString("INVALID_ARGUMENTS"));
        QCOMPARE(result.errorMessage(), QString("Invalid arguments"));
        QVERIFY(result.errorDetails().isNull());
        // Runs the event loop briefly, so that a wrongly applied change would show before the
        // comparison.
        QTest::qWait(20);
        QCOMPARE(_window->frameGeometry(), before);
    }

    void otherMethodsAreNotImplemented_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("unknown") << "maximize";
        // Differs from a known method only in its first letter's case.
        QTest::newRow("other case") << "GetWindowGeometry";
        QTest::newRow("empty") << "";
    }

    void otherMethodsAreNotImplemented()
    {
        QFETCH(QString, method);
        // The arguments would be valid for a write, so only the name can cause the answer.
        QVERIFY(call(method, geometry(1.0, 1.0, 1.0, 1.0)).isNotImplemented());
    }

    void aClosedWindowReadsAsAnEmptyMapAndIgnoresWrites()
    {
        // Destroys the window while its handler stays registered. The reset in cleanup() then
        // finds nothing to delete.
        _window.reset();
        const MethodResult read = call("getWindowGeometry");
        QVERIFY(read.isSuccess());
        QVERIFY(read.value().toMap().isEmpty());
        QVERIFY(call("setWindowGeometry", geometry(1.0, 1.0, 100.0, 100.0)).isSuccess());
        // Bad arguments are still refused, window or not.
        QVERIFY(call("setWindowGeometry", QVariant()).isError());
    }
};

int main(int argc, char *argv[])
{
    // Two screens of known size in place of whatever the machine has.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TEST_SOURCE_DIR "/screens.json");
    // The platform plugin is loaded during construction, so the variable above must be set by
    // then.
    QGuiApplication app(argc, argv);
    // Declared after the application and so destroyed before it, together with any window it still
    // owns.
    TestWindowControllerChannel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_controller_channel.moc"
