// The screens `app` puts into the window: preparing the root screen makes the Fluent theme (with
// its icon fonts) while no screen exists yet, so that making the root screen later finds it made.
#include "common/app_entry_ui.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

class TestAppUi : public QObject
{
    Q_OBJECT

private slots:
    void preparingTheRootScreenMakesTheTheme()
    {
        QQuickWindow window;
        AppUi ui(&window);
        const QStringList iconFamilies{QStringLiteral("Material Symbols Outlined Line"),
                                       QStringLiteral("Material Symbols Outlined Filled")};
        const auto registered = [&iconFamilies] {
            const QStringList families = QFontDatabase::families();
            return std::all_of(iconFamilies.begin(), iconFamilies.end(),
                               [&families](const QString &family) { return families.contains(family); });
        };
        QVERIFY(!registered());
        ui.prepareRoot();
        // The theme's font loaders register the icon fonts once the theme exists.
        QTRY_VERIFY_WITH_TIMEOUT(registered(), 20000);
        QVERIFY(!ui.currentScreen());
    }
};

QTEST_MAIN(TestAppUi)
#include "tst_app_ui.moc"
