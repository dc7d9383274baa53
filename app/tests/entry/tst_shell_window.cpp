// The main window as the host shows it (real entry in libapp.so, the host's own bridge and window
// controller channel) on a first start with no server: title bar with search box and caption
// buttons, navigation pane, the empty-servers hint in the dark theme; the search box opening the
// search page and the back button closing it; a failed request shown as an error bar at the
// bottom; a moved window stored as `lastWindowInfo` in the form the next start reads.
#include "host_application.h"
#include "window_controller_channel.h"

#include "common/global/main_window_restore.h"
#include "common/global/window_helper.h"
#include "common/network/error_toast.h"
#include "common/router/app_router.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

extern "C" int zelvo_app_main(zelvo::host::HostBridge *bridge);

using namespace zelvo::host;

class TestShellWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQuickWindow> _window;
    std::unique_ptr<HostBridgeImpl> _bridge;

    // By object name, in the visual tree (items made by repeaters are not QObject children).
    static QQuickItem *find(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

    QQuickItem *item(const char *name) const
    {
        return find(_window->contentItem(), QString::fromLatin1(name));
    }

    // The visible items in the visual tree under `root` whose text is `text`.
    static QList<QQuickItem *> textItems(QQuickItem *root, const QString &text)
    {
        QList<QQuickItem *> found;
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (!child->isVisible())
                continue;
            if (child->property("text").toString() == text)
                found.append(child);
            found += textItems(child, text);
        }
        return found;
    }

    // The colour the window shows where the shell draws nothing of its own: the home's body at its
    // bottom right, below the hint and clear of the pane, the title bar and the toasts' place.
    QColor backgroundShown() const
    {
        const QImage shot = _window->grabWindow();
        if (shot.isNull())
            return {};
        const qreal ratio = shot.devicePixelRatio();
        return shot.pixelColor(QPoint(int((_window->width() - 24) * ratio), int((_window->height() * 0.75) * ratio)));
    }

    // The colour the navigation pane shows in an empty spot of its own, below its entries.
    QColor paneShown() const
    {
        const QImage shot = _window->grabWindow();
        if (shot.isNull())
            return {};
        const qreal ratio = shot.devicePixelRatio();
        return shot.pixelColor(QPoint(int(200 * ratio), int((_window->height() * 0.6) * ratio)));
    }

    static bool shown(QQuickItem *item)
    {
        for (QQuickItem *i = item; i; i = i->parentItem()) {
            if (!i->isVisible())
                return false;
        }
        return item != nullptr;
    }

    // The theme as the settings screen sets it, and whether it is dark now (`dark`).
    std::unique_ptr<QObject> themeProbe() const
    {
        QQmlEngine *engine = qmlEngine(item("rootScreen"));
        if (!engine)
            return nullptr;
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport Zelvo.Fluent\nimport ZelvoApp\n"
                          "QtObject { property bool dark: FluTheme.dark; property SettingsView settings: SettingsView {} }",
                          QUrl());
        std::unique_ptr<QObject> probe(component.create());
        if (!probe)
            qWarning() << component.errorString();
        return probe;
    }
    static bool setThemeMode(QObject *probe, const char *mode)
    {
        auto *settings = probe->property("settings").value<QObject *>();
        auto *values = settings->property("values").value<QObject *>();
        bool ok = false;
        QMetaObject::invokeMethod(values, "setThemeMode", Q_RETURN_ARG(bool, ok), Q_ARG(QString, QString::fromLatin1(mode)));
        return ok;
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        _window = std::make_unique<QQuickWindow>();
        _window->setTitle("Zelvo Kivra");
        _window->setGeometry(kInitialX, kInitialY, kInitialWidth, kInitialHeight);
        _bridge = std::make_unique<HostBridgeImpl>(QStringList{}, _window.get());
        registerWindowControllerChannel(_bridge->channels(), _window.get());
        QCOMPARE(zelvo_app_main(_bridge.get()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(item("myHomePage"), 20000);
        QVERIFY(!item("errorScreen"));
        QTRY_VERIFY(_window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void theShellIsOnScreen()
    {
        for (const char *name : {"titleBar", "backButton", "windowTitle", "searchBox", "captionButtons", "navigationView"})
            QVERIFY2(shown(item(name)), name);
        QCOMPARE(item("windowTitle")->property("text").toString(), QStringLiteral("Zelvo Kivra"));
        QCOMPARE(item("searchBox")->property("placeholderText").toString(), QStringLiteral("Search"));
        QCOMPARE(item("searchBox")->width(), 320.0);
        QCOMPARE(item("titleBar")->height(), 50.0);
        // Nothing to go back to yet.
        QCOMPARE(item("backButton")->property("disabled").toBool(), true);
        // The pane's items in the loaded language.
        for (const char *label : {"Home", "Favorites", "Federated Vision", "Servers", "Add Server", "Settings"})
            QVERIFY2(!textItems(item("navigationView"), QString::fromLatin1(label)).isEmpty(), label);
        // No server: home shows the hint, on the dark background of the default theme.
        const QList<QQuickItem *> hints =
            textItems(item("branch0"), QStringLiteral("Add an Emby server now to start your media journey!"));
        QVERIFY(!hints.isEmpty());
        for (QQuickItem *hint : hints)
            QVERIFY(shown(hint));
        QCOMPARE(backgroundShown(), QColor("#202020"));
        QCOMPARE(paneShown(), QColor("#202020"));
    }

    void searchBoxOpensTheSearchPageAndBackClosesIt()
    {
        AppRouter *router = AppRouter::instance();
        QQuickItem *search = item("searchBox");
        search->forceActiveFocus();
        QTRY_COMPARE(router->currentPath(), QStringLiteral("/search"));
        QTRY_VERIFY(find(item("branch3"), QStringLiteral("searchScreen")));
        // What is typed is the shell state's search text, which the search screen follows.
        for (const char key : {'d', 'u', 'n', 'e'})
            QTest::keyClick(_window.get(), key);
        QCOMPARE(item("myHomePage")->property("homeState").value<QObject *>()->property("searchText").toString(),
                 QStringLiteral("dune"));
        QTRY_COMPARE(item("backButton")->property("disabled").toBool(), false);

        // Focus again on the search page: no second search page.
        item("shellBody")->forceActiveFocus();
        search->forceActiveFocus();
        QCOMPARE(router->branchStack(3)->rowCount(), 1);

        QQuickItem *back = item("backButton");
        const QPointF centre = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
        QTest::mouseClick(_window.get(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(router->currentPath(), QStringLiteral("/"));
        QTRY_COMPARE(item("backButton")->property("disabled").toBool(), true);
        // Back home, the search box let go of the focus: a click on it opens the search page again.
        QVERIFY(!search->hasActiveFocus());
        search->forceActiveFocus();
        QTRY_COMPARE(router->currentPath(), QStringLiteral("/search"));
        router->pop();
        QTRY_VERIFY(!search->hasActiveFocus());
    }

    void backMouseButtonPopsOverTheShellAndThePlayer()
    {
        AppRouter *router = AppRouter::instance();
        const QPoint middle(_window->width() / 2, _window->height() / 2);
        router->push(QStringLiteral("/people"), QVariantList{1, QStringLiteral("p1")});
        QTRY_VERIFY(find(item("branch3"), QStringLiteral("peopleScreen")));
        QTest::mouseClick(_window.get(), Qt::BackButton, {}, middle);
        QCOMPARE(router->currentPath(), QStringLiteral("/"));

        // The in-app player covers the shell; a request it cannot play (no server here) leaves at
        // once with a toast, and the shell is back.
        router->push(QStringLiteral("/player"), QVariantList{1, QVariantMap{{"itemId", "x"}}});
        QTRY_VERIFY(!router->isFullWindow());
        QTRY_VERIFY(shown(item("myHomePage")));
        QCOMPARE(router->currentPath(), QStringLiteral("/"));
        QTRY_VERIFY(!textItems(item("toasts"), QStringLiteral("source is empty")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(item("toasts")->property("count").toInt(), 0, 10000);
        // Nothing left to pop: the back button does nothing.
        QTest::mouseClick(_window.get(), Qt::BackButton, {}, middle);
        QCOMPARE(router->currentPath(), QStringLiteral("/"));
    }

    // The player's overlay is dark whatever the theme setting; the shell is light again after it.
    void thePlayerIsDarkInTheLightTheme()
    {
        const std::unique_ptr<QObject> probe = themeProbe();
        QVERIFY(probe);
        const auto setTheme = [&probe](const char *mode) { return setThemeMode(probe.get(), mode); };
        QVERIFY(setTheme("light"));
        QTRY_VERIFY(!probe->property("dark").toBool());
        QTRY_COMPARE(backgroundShown(), QColor("#F3F3F3"));
        QCOMPARE(paneShown(), QColor("#F3F3F3"));

        AppRouter *router = AppRouter::instance();
        router->push(QStringLiteral("/player"), QVariantList{1, QVariantMap{{"itemId", "x"}}});
        QVERIFY(router->isFullWindow());
        QVERIFY(probe->property("dark").toBool());
        // The request cannot play here: the page leaves, and the shell is light again.
        QTRY_VERIFY(!router->isFullWindow());
        QTRY_VERIFY(!probe->property("dark").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(item("toasts")->property("count").toInt(), 0, 10000);
        QTRY_COMPARE(backgroundShown(), QColor("#F3F3F3"));
        QCOMPARE(paneShown(), QColor("#F3F3F3"));

        QVERIFY(setTheme("dark"));
        QTRY_VERIFY(probe->property("dark").toBool());
        QTRY_COMPARE(backgroundShown(), QColor("#202020"));
        QCOMPARE(paneShown(), QColor("#202020"));
    }

    void failedRequestShowsAnErrorBarAtTheBottom()
    {
        const QString text = QString(1200, QLatin1Char('e'));
        ToastUtil::showToast(text, ToastSeverity::error);
        QQuickItem *toasts = item("toasts");
        QTRY_COMPARE(toasts->property("count").toInt(), 1);
        const QString cut = QString(1000, QLatin1Char('e')) + QStringLiteral("...");
        QList<QQuickItem *> shownTexts;
        QTRY_VERIFY(!(shownTexts = textItems(toasts, cut)).isEmpty());
        QCOMPARE(shownTexts.first()->property("textFormat").toInt(), int(Qt::PlainText));
        // Drawn in the lower half of the window, and gone after its time.
        QVERIFY(shownTexts.first()->mapToScene(QPointF()).y() > _window->height() / 2);
        QTRY_COMPARE_WITH_TIMEOUT(toasts->property("count").toInt(), 0, 6000);

        // Its close button removes it at once.
        ToastUtil::showToast(QStringLiteral("Network connection timeout"), ToastSeverity::error);
        QTRY_COMPARE(toasts->property("count").toInt(), 1);
        QQuickItem *close = nullptr;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *node) {
            for (QQuickItem *child : node->childItems()) {
                if (child->isVisible() && child->property("iconSource").toInt() == 0xE5CD
                    && child->inherits("QQuickAbstractButton"))
                    close = child;
                walk(child);
            }
        };
        QTRY_VERIFY((walk(toasts), close != nullptr));
        const QPointF centre = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
        QTest::mouseClick(_window.get(), Qt::LeftButton, {}, centre.toPoint());
        // At once, well before its 3 s are up.
        QCOMPARE(toasts->property("count").toInt(), 0);
    }

    // A server's answer of 200,000 characters is a few lines over the page, not a wall: the bar
    // draws four lines of it, the last one ending in an ellipsis, and its copy button puts the
    // whole text on the clipboard.
    void longTextsAreAFewLinesAndCopiedWhole()
    {
        QString body;
        for (int line = 0; body.size() < 200000; ++line)
            body += QStringLiteral("at Emby.Server.Implementations.Library.Frame%1 () in /src/Frame.cs:line %1 ").arg(line);
        ToastUtil::showToast(body, ToastSeverity::error);
        QQuickItem *toasts = item("toasts");
        QTRY_COMPARE(toasts->property("count").toInt(), 1);
        // The bar holds the text as a property too: the text item is the one that lays it out.
        QQuickItem *text = nullptr;
        QTRY_VERIFY([&] {
            for (QQuickItem *candidate : textItems(toasts, ToastUtil::toastText(body)))
                if (candidate->property("lineCount").isValid())
                    text = candidate;
            return text != nullptr;
        }());
        QQuickItem *bar = text->parentItem()->parentItem()->parentItem();
        QVERIFY2(text->property("lineCount").toInt() <= 4 && bar->height() < 150,
                 qPrintable(QStringLiteral("%1 lines, a bar of %2 x %3 px")
                                .arg(text->property("lineCount").toInt())
                                .arg(bar->width())
                                .arg(bar->height())));
        QVERIFY(text->property("truncated").toBool());

        QQuickItem *copy = find(bar, QStringLiteral("copyButton"));
        QVERIFY(copy && shown(copy));
        QGuiApplication::clipboard()->clear();
        const QPointF centre = copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2));
        QTest::mouseClick(_window.get(), Qt::LeftButton, {}, centre.toPoint());
        QCOMPARE(QGuiApplication::clipboard()->text(), body);

        // Pictures of it in both themes, while it is shown (it goes after its 3 s).
        if (const QString dir = qEnvironmentVariable("ZELVO_SCREENSHOT_DIR"); !dir.isEmpty() && QDir().mkpath(dir)) {
            const std::unique_ptr<QObject> probe = themeProbe();
            QVERIFY(probe);
            for (const char *mode : {"light", "dark"}) {
                QVERIFY(setThemeMode(probe.get(), mode));
                QTRY_COMPARE(probe->property("dark").toBool(), qstrcmp(mode, "dark") == 0);
                const QImage shot = _window->grabWindow();
                if (toasts->property("count").toInt() == 1)
                    shot.save(QDir(dir).filePath(QStringLiteral("long-toast-%1.png").arg(QLatin1String(mode))));
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(toasts->property("count").toInt(), 0, 6000);
    }

    void movedWindowIsStoredForTheNextStart()
    {
        _window->setPosition(211, 143);
        const QRect frame = _window->frameGeometry();
        std::optional<WindowInfo> stored;
        QTRY_VERIFY((stored = QCoro::waitFor(main_window_restore::readLastWindowInfo()))
                    && stored->x == double(frame.x()) && stored->y == double(frame.y()));
        QCOMPARE(stored->width, std::optional<double>(frame.width()));
        QCOMPARE(stored->height, std::optional<double>(frame.height()));
        QVERIFY(!stored->isMaximized && !stored->isFullscreen);
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZELVO_SOURCE_DIR "/app/tests/entry/screens.json");
    QApplication app(argc, argv);
    TestShellWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell_window.moc"
