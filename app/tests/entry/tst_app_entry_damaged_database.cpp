// `app`'s entry with a damaged server database: start-up ends on the error screen, which says in a
// plain sentence which file is damaged and in which folder, above SQLite's message and the stack
// trace, and carries the window's caption buttons (the window has no system title bar). A screen
// reader finds both, in the language of the settings (ZELVO_TEST_LANGUAGE: the setting "en", or
// "hant" for a second run); the close button closes the window. The file is left exactly as it was.
#include "failuretexts/language.h"
#include "host_application.h"
#include "window_controller_channel.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

// Start-up runs once, against a database file filled with other bytes, and the test slots then
// examine the one window and error screen it leaves behind. Qt Test calls the slots in the order
// they are declared, which matters here: the accessibility and picture checks need the window
// open, and the last slot closes it. Screen parts are found by object name, while names and roles
// are read from the accessibility tree. The path and bytes written at the beginning are kept, so
// the end can compare the file with them.
extern "C" int zelvo_app_main(zelvo::host::HostBridge *bridge);

using namespace zelvo::host;

class TestAppEntryDamagedDatabase : public QObject
{
    Q_OBJECT

private:
    // The interface's language, as the settings choose it.
    const bool _chinese = qEnvironmentVariable("ZELVO_TEST_LANGUAGE") == QLatin1String("hant");
    QString _database;
    QByteArray _damaged;
    std::unique_ptr<QQuickWindow> _window;
    // Built with a raw pointer to the window, so it is declared after it: members are destroyed in
    // reverse order, and the bridge goes first.
    std::unique_ptr<HostBridgeImpl> _bridge;

    // Searches the QObject tree by object name at all depths and returns null when nothing
    // matches, so callers can wait for an item or check that it is absent.
    QQuickItem *item(const char *name) const
    {
        return _window->contentItem()->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

    // What a screen reader finds in the window: role and name of every visible node.
    static void walk(QAccessibleInterface *node, QList<QPair<QAccessible::Role, QString>> &out, int depth = 0)
    {
        // A node's child can be null, and this guard lets the loop below pass children on
        // unchecked. The depth limit ends the recursion should the tree ever lead back into
        // itself.
        if (!node || !node->isValid() || depth > 64)
            return;
        if (!node->state().invisible)
            out.append({node->role(), node->text(QAccessible::Name)});
        // Children of an invisible node are still visited; each is judged by its own state.
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), out, depth + 1);
    }

    // Takes a new snapshot on each call, so a caller waiting for the screen to fill must call it
    // again. Without an interface for the window the list is empty.
    QList<QPair<QAccessible::Role, QString>> accessibleNodes() const
    {
        QList<QPair<QAccessible::Role, QString>> found;
        walk(QAccessible::queryAccessibleInterface(_window.get()), found);
        return found;
    }

    void setDark(bool dark)
    {
        QQuickItem *screen = item("errorScreen");
        // Evaluated in the error screen's own QML context, where the theme's type names can be
        // resolved.
        QQmlExpression set(qmlContext(screen), screen,
                           dark ? "FluTheme.darkMode = FluThemeType.Dark" : "FluTheme.darkMode = FluThemeType.Light");
        set.evaluate();
        // A failed check returns from this helper only: the test is marked as failed, but the
        // calling slot goes on.
        QVERIFY2(!set.hasError(), qPrintable(set.error().toString()));
    }

    void screenshot(const QString &name)
    {
        // The default folder applies only when the variable is unset. Set but empty, it means the
        // current directory.
        QDir dir(qEnvironmentVariable("ZELVO_SCREENSHOT_DIR", QStringLiteral(ZELVO_BINARY_DIR "/screenshots/tst_app_entry_damaged_database")));
        QVERIFY(dir.mkpath(QStringLiteral(".")));
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(dir.filePath(name + QStringLiteral(".png"))));
    }

private slots:
    void initTestCase()
    {
        // Where the start-up finds its database, with bytes that are no SQLite file in it.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // writableLocation() only names the folder; on a first run it may not exist yet.
        QVERIFY(QDir().mkpath(folder));
        _database = QDir(folder).filePath(QStringLiteral("zelvo_database.sqlite"));
        // 36 bytes repeated 200 times, 7200 in all, without the header that begins an SQLite file.
        _damaged = QByteArray("these bytes were a server list once\n").repeated(200);
        QFile file(_database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(_damaged), _damaged.size());
        // Closed before the entry runs, so that all the bytes are on disk when start-up opens the
        // file.
        file.close();
        if (_chinese) {
            QFile preferences(QDir(folder).filePath(QStringLiteral("shared_preferences.json")));
            QVERIFY(preferences.open(QIODevice::WriteOnly));
            // The settings are stored as a text: {"language":"hant"}.
            const QJsonObject stored{{QStringLiteral("appConfig"), QStringLiteral(R"({"language":"hant"})")}};
            preferences.write(QJsonDocument(stored).toJson());
        }

        _window = std::make_unique<QQuickWindow>();
        _window->setTitle("Zelvo Kivra");
        _window->setGeometry(kInitialX, kInitialY, kInitialWidth, kInitialHeight);
        _bridge = std::make_unique<HostBridgeImpl>(QStringList{}, _window.get());
        registerWindowControllerChannel(_bridge->channels(), _window.get());
        // The entry returns 0 even with the damaged database; the failure shows only as the error
        // screen, which appears while the waits below run the event loop.
        QCOMPARE(zelvo_app_main(_bridge.get()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(item("errorScreen"), 20000);
        QTRY_VERIFY(_window->isVisible());
    }

    void aScreenReaderFindsTheCloseButtonAndTheDamagedFile()
    {
        const QString folder = QDir::toNativeSeparators(QFileInfo(_database).absolutePath());
        using failuretexts::Language;
        // Filled from the program's own text table, so the comparison covers the choice of
        // language and both inserted values, not the wording itself.
        const QString expected = failuretexts::fill(
            failuretexts::textIn(failuretexts::Key::databaseDamaged, _chinese ? Language::traditionalChinese : Language::english),
            {{u"file", QStringLiteral("zelvo_database.sqlite")}, {u"folder", folder}});
        const QString close = _chinese ? QString::fromUtf8("關閉") : QStringLiteral("Close");
        QList<QPair<QAccessible::Role, QString>> nodes;
        QString sentence;
        bool closeFound = false;
        QTRY_VERIFY2_WITH_TIMEOUT(([&] {
                                      nodes = accessibleNodes();
                                      // The expression runs again on each try, so results of an
                                      // earlier try are cleared first. The nodes of the last try
                                      // stay for the caption button checks below.
                                      closeFound = false;
                                      sentence.clear();
                                      for (const auto &[role, name] : std::as_const(nodes)) {
                                          closeFound = closeFound || (role == QAccessible::Button && name == close);
                                          if (role == QAccessible::StaticText && name.contains("zelvo_database.sqlite"))
                                              sentence = name;
                                      }
                                      return closeFound && !sentence.isEmpty();
                                  }()),
                                  qPrintable(QStringLiteral("no button \"%1\" and no sentence naming the database on the "
                                                            "accessibility tree")
                                                 .arg(close)),
                                  10000);
        QCOMPARE(sentence, expected);
        const QStringList buttons = _chinese ? QStringList{QString::fromUtf8("最小化"), QString::fromUtf8("最大化")}
                                             : QStringList{QStringLiteral("Minimize"), QStringLiteral("Maximize")};
        for (const QString &button : buttons) {
            QVERIFY2(std::any_of(nodes.cbegin(), nodes.cend(),
                                 [&](const auto &node) { return node.first == QAccessible::Button && node.second == button; }),
                     qPrintable(button));
        }

        // The sentence comes above SQLite's own message and the trace, which stay.
        QQuickItem *explanation = item("errorScreenExplanation");
        QQuickItem *details = item("errorScreenText");
        QVERIFY(explanation && details);
        // Compared in scene coordinates, as the two items may have different parents. An
        // explanation at y 100 with height 40 needs the details at 140 or lower.
        QTRY_VERIFY(explanation->mapToScene(QPointF()).y() + explanation->height()
                    <= details->mapToScene(QPointF()).y());
        QVERIFY2(details->property("text").toString().contains("file is not a database"),
                 qPrintable(details->property("text").toString()));
        QVERIFY(!item("rootScreen"));
    }

    void screenshots()
    {
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        // Keeps the pointer at the bottom edge, away from the caption buttons, so none is pictured
        // as hovered.
        QTest::mouseMove(_window.get(), QPoint(_window->width() / 2, _window->height() - 5));
        for (const bool dark : {true, false}) {
            setDark(dark);
            // Gives names such as damaged-database-dark.png, or damaged-database-light-hant.png in
            // the Chinese run, so the two runs don't overwrite each other.
            screenshot(QStringLiteral("damaged-database-%1%2")
                           .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                _chinese ? QStringLiteral("-hant") : QString()));
        }
    }

    // Last: the window goes.
    void theCloseButtonClosesTheWindowAndTheFileIsUntouched()
    {
        QQuickItem *bar = item("captionButtons");
        QVERIFY(bar);
        // Null if the bar has no such property or it holds no item, which the next check catches.
        QQuickItem *close = bar->property("buttonClose").value<QQuickItem *>();
        QVERIFY(close && close->isVisible());
        const QPoint at = close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint();
        // The button's centre must be in the top right corner: in a window 1280 wide, x above 1240
        // and y under 30.
        QVERIFY(at.x() > _window->width() - 40 && at.y() < 30);
        QTest::mouseClick(_window.get(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY2(!_window->isVisible(), "the window is still shown after a click on Close");

        QFile file(_database);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), _damaged);
    }
};

int main(int argc, char *argv[])
{
    // Must come before the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TEST_SOURCE_DIR "/screens.json");
    QGuiApplication app(argc, argv);
    // As the host names itself: the application-support folder follows from these.
    QCoreApplication::setOrganizationName(QStringLiteral("com.ferrow"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    // The test goes on after the window closes.
    app.setQuitOnLastWindowClosed(false);
    // Declared after the application, so the window and bridge it owns are destroyed while the
    // application still exists.
    TestAppEntryDamagedDatabase test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_entry_damaged_database.moc"
