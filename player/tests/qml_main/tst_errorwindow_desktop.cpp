// The player's error window as a screen reader reads it from the accessibility bus, on a desktop as
// users have one (tests/desktop): started without a start-up file, the player shows "Init config
// failed!" in its error window; the bus carries the dialog's title, its message and its button (a
// third of the bar wide, at its right end), and the button ends the program.
#include "desktop_session.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvo::desktop;

class TestErrorWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void theMessageIsReadWithTheTitleAndTheButton()
    {
        QVERIFY2(inDesktop(), "runs in the test desktop");
        QTemporaryDir dir;
        QProcess player;
        player.setWorkingDirectory(dir.path());
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(ZELVO_PLAYER_PATH), {});
        QVERIFY(player.waitForStarted(20000));

        const auto shows = [](const AccessibleNode &n, const char *role, const char *name) {
            return n.showing() && n.role == QLatin1String(role) && n.name == QLatin1String(name);
        };
        QString error;
        const std::optional<AccessibleNode> tree = waitForAccessibleTree(
            player.processId(),
            [&shows](const AccessibleNode &t) {
                const AccessibleNode *dialog = t.find([&](const AccessibleNode &n) { return shows(n, "dialog", "Error"); });
                return dialog && dialog->find([&](const AccessibleNode &n) { return shows(n, "push button", "OK"); });
            },
            60000, &error);
        QVERIFY2(tree, qPrintable(error));
        const AccessibleNode *dialog = tree->find([&](const AccessibleNode &n) { return shows(n, "dialog", "Error"); });
        QVERIFY2(dialog, qPrintable(tree->dump()));
        QVERIFY2(dialog->find([&](const AccessibleNode &n) { return shows(n, "label", "Init config failed!"); }),
                 qPrintable(tree->dump()));

        const AccessibleNode *ok = dialog->find([&](const AccessibleNode &n) { return shows(n, "push button", "OK"); });
        const QString shot = saveScreenshot(grabScreen(), QStringLiteral("error-window"));
        // The button is as wide as the other dialogs' buttons: a third of the action bar (its slot,
        // the right one), not the whole bar.
        const QRect window = dialog->extents;
        QVERIFY2(ok->extents.width() <= (window.width() - 2 * 20 - 2 * 10) / 3 + 2 && ok->extents.width() >= 60,
                 qPrintable(QStringLiteral("OK is %1 of the dialog's %2 px (screen in %3)")
                                .arg(ok->extents.width())
                                .arg(window.width())
                                .arg(shot)));
        QVERIFY2(qAbs(ok->extents.right() - (window.right() - 20)) <= 2, qPrintable(tree->dump()));
        QVERIFY(click(ok->extents.center()));
        QVERIFY2(QTest::qWaitFor([&player] { return player.state() == QProcess::NotRunning; }, 30000),
                 "the player runs on after OK");
    }
};

QTEST_MAIN(TestErrorWindowDesktop)
#include "tst_errorwindow_desktop.moc"
