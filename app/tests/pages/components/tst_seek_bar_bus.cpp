// The in-app player's seek bar as a screen reader reads it from the accessibility bus (the test
// desktop, tests/desktop): a slider named by its text, with the position and the whole range of
// the film (not a maximum of 0).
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
        QVERIFY(_h.setUp(QSize(420, 60)));
    }

    void theRangeIsTheFilmsLength()
    {
        QVERIFY(_h.showComponent(QStringLiteral("ZelvoSeekBar"), {{QStringLiteral("value"), 754.0}, {QStringLiteral("maximum"), 5400.0}, {QStringLiteral("text"), QStringLiteral("Playback position")}}));
        const auto isSlider = [](const AccessibleNode &n) {
            return n.role == QLatin1String("slider") && n.name == QLatin1String("Playback position");
        };
        QString error;
        const std::optional<AccessibleNode> tree = waitForAccessibleTree(
            QCoreApplication::applicationPid(), [&](const AccessibleNode &t) { return t.find(isSlider) != nullptr; }, 30000,
            &error);
        QVERIFY2(tree, qPrintable(error));
        const AccessibleNode *slider = tree->find(isSlider);
        QVERIFY2(slider, qPrintable(tree->dump()));
        QCOMPARE(slider->value, std::optional<double>(754));
        QCOMPARE(slider->minimum, std::optional<double>(0));
        QCOMPARE(slider->maximum, std::optional<double>(5400));
    }
};

QTEST_MAIN(TestSeekBarBus)
#include "tst_seek_bar_bus.moc"
