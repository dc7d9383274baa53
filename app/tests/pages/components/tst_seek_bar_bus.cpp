// Sliders as a screen reader reads them from the accessibility bus (the test desktop,
// tests/desktop): each named by its text, with its value and its whole range (Qt 6.4's bridge
// reads the range from names of its own and said a maximum of 0 without them): the in-app
// player's seek bar, and a slider row of the settings screen (the Fluent slider every other
// slider is made of).
#include "desktop_session.h"
#include "page_harness.h"

#include <QTest>

using namespace zelvo::desktop;

class TestSeekBarBus : public QObject
{
    Q_OBJECT

    PageHarness _h;

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs in the test desktop");
        QVERIFY(_h.setUp(QSize(420, 80)));
    }

    void theRangeIsRead_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("seek bar: the film's length")
            << QStringLiteral("ZelvoSeekBar")
            << QVariantMap{{QStringLiteral("value"), 754.0}, {QStringLiteral("maximum"), 5400.0}, {QStringLiteral("text"), QStringLiteral("Playback position")}}
            << QStringLiteral("Playback position") << 754.0 << 0.0 << 5400.0;
        QTest::newRow("settings slider")
            << QStringLiteral("SliderSettingsItem")
            << QVariantMap{{QStringLiteral("title"), QStringLiteral("Cover scale")}, {QStringLiteral("from"), 50.0}, {QStringLiteral("to"), 200.0}, {QStringLiteral("value"), 120.0}}
            << QStringLiteral("Cover scale") << 120.0 << 50.0 << 200.0;
    }
    void theRangeIsRead()
    {
        QFETCH(QString, component);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QVERIFY(_h.showComponent(component, properties));
        const auto isSlider = [&](const AccessibleNode &n) { return n.role == QLatin1String("slider") && n.name == name; };
        QString error;
        const std::optional<AccessibleNode> tree = waitForAccessibleTree(
            QCoreApplication::applicationPid(), [&](const AccessibleNode &t) { return t.find(isSlider) != nullptr; }, 30000,
            &error);
        QVERIFY2(tree, qPrintable(error));
        const AccessibleNode *slider = tree->find(isSlider);
        QVERIFY2(slider, qPrintable(tree->dump()));
        QCOMPARE(slider->value, std::optional<double>(value));
        QCOMPARE(slider->minimum, std::optional<double>(minimum));
        QCOMPARE(slider->maximum, std::optional<double>(maximum));
        _h.clear();
    }
};

QTEST_MAIN(TestSeekBarBus)
#include "tst_seek_bar_bus.moc"
