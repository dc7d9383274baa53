#include "compositor.h"
#include "page_harness.h"

#include "common/app.h"
#include "common/cache/image_cache_manager.h"
#include "common/cache/image_provider.h"
#include "common/cache/response_cache_manager.h"
#include "common/db/app_database.h"
#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/network/http_util.h"
#include "common/network/network_context.h"
#include "common/network/repository.h"
#include "common/router/app_shell.h"
#include "common/state/emby_server_cubit.h"
#include "models/local/data_protection.h"
#include "presstarget.h"
#include "s.h"

#include <QCoro/QCoroQml>
#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QWheelEvent>
#include <QNetworkProxy>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

#define HARNESS_FAIL(message) QTest::qFail(qPrintable(message), __FILE__, __LINE__)

// The holder of the window's content: the theme's background, the theme switch, no animations
// unless a test turns them on (screenshots show settled states).
constexpr const char *kHostQml = R"(
import QtQuick
import Zelvo.Fluent
Rectangle {
    id: host
    objectName: "pageHost"
    property bool dark: true
    property bool animations: false
    color: FluTheme.windowBackgroundColor
    Binding { target: FluTheme; property: "darkMode"; value: host.dark ? FluThemeType.Dark : FluThemeType.Light }
    Binding { target: FluTheme; property: "animationEnabled"; value: host.animations }
}
)";

// Page tests share one X server, its one real pointer and its keyboard focus: another test's
// window mapped over or away from this one sends it enter and leave events at wherever that pointer
// is, which move or end the hover a test made with its own mouse moves, and may take the focus,
// which takes the scene's focused item with it. The tests drive the pointer and the focus
// themselves (focusScene), so the window drops those crossings and focus losses.
class PointerCrossingFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::Enter || event->type() == QEvent::Leave || event->type() == QEvent::FocusOut;
    }
};

// Runs a task to its end and keeps its failure as text (QCoro::waitFor hangs on a task that
// throws before its first suspension).
template <class T>
QCoro::Task<bool> capture(QCoro::Task<T> task, T *value, QString *error)
{
    try {
        *value = co_await std::move(task);
        co_return true;
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
    } catch (...) {
        *error = QStringLiteral("unknown failure");
    }
    co_return false;
}

QCoro::Task<bool> captureVoid(QCoro::Task<void> task, QString *error)
{
    try {
        co_await std::move(task);
        co_return true;
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
    } catch (...) {
        *error = QStringLiteral("unknown failure");
    }
    co_return false;
}

// An item as a failure message names it: its objectName, else its type, with the nearest named
// item around it.
QString describe(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("nothing");
    QString text = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                : item->objectName();
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->objectName().isEmpty())
            return text + QStringLiteral(" in ") + parent->objectName();
    }
    return text;
}

void collect(QObject *root, const QString &name, QList<QQuickItem *> *found)
{
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        if (item->objectName() == name)
            found->append(item);
        for (QQuickItem *child : item->childItems())
            collect(child, name, found);
    }
}

}   // namespace

PageHarness::PageHarness() = default;

PageHarness::~PageHarness()
{
    // Screens go before the engine that made them, the engine before the window.
    delete _shown.data();
    delete _host.data();
    delete _engine;
}

AppRouter *PageHarness::router() const
{
    return AppRouter::instance();
}

bool PageHarness::setUp(QSize windowSize)
{
    if (!_dir.isValid()) {
        HARNESS_FAIL(QStringLiteral("no temporary folder"));
        return false;
    }
    if (!_server.listen()) {
        HARNESS_FAIL(QStringLiteral("the fake server does not listen: %1").arg(_server.errorString()));
        return false;
    }
    // The application context, in a folder of its own.
    const QString support = _dir.filePath(QStringLiteral("support"));
    const QString temporary = _dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(support);
    QDir().mkpath(temporary);
    App::setForTesting(PackageInfo{QStringLiteral("Zelvo"), QStringLiteral("zelvo"), QStringLiteral("1.0.1"),
                                   QStringLiteral("14")},
                       WindowsDeviceInfo{QStringLiteral("PagePC"), QStringLiteral("lab-1"), QStringLiteral("machine-1")},
                       temporary, support);
    network_context::setIdentity({QStringLiteral("PagePC"), QStringLiteral("device-page"), QStringLiteral("1.0.1"),
                                  QStringLiteral("lab-1")});
    network_context::setApplicationSupportDir(support);
    // Loopback only: no system proxy between the screen and the fake server.
    HttpUtil::setProxyLookup([](const QUrl &) { return QList<QNetworkProxy>(); });
    DataProtection::setKeyDirectory(_dir.filePath(QStringLiteral("keys")));
    StorageUtil::setDirectory(support);
    AppDatabase::setInstance(std::make_unique<AppDatabase>(support, temporary));
    ResponseCacheManager::init();
    ImageCacheManager::init();

    AppConfigCubit *settings = nullptr;
    QString error;
    if (!QCoro::waitFor(capture(AppConfigCubit::init(support), &settings, &error))) {
        HARNESS_FAIL(QStringLiteral("the settings do not load: %1").arg(error));
        return false;
    }
    S::loadForLanguageSetting(QStringLiteral("en"));
    removeAllServers();

    _engine = new QQmlEngine;
    _engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QCoro::Qml::registerTypes();
    _engine->addImageProvider(QString::fromLatin1(ZelvoImageProvider::providerId), new ZelvoImageProvider);

    _window = std::make_unique<QQuickWindow>();
    // As the host's window: the in-app player's window form draws it transparent over libmpv's.
    windowsystem::prepareLeader(_window.get());
    _window->create();   // as the host's: before an opaque colour is set
    _window->setTitle(QStringLiteral("Page test"));
    _window->resize(windowSize);
    _window->installEventFilter(new PointerCrossingFilter(_window.get()));
    QQmlComponent host(_engine);
    host.setData(kHostQml, QUrl(QStringLiteral("qrc:/pagetest/Host.qml")));
    _host = qobject_cast<QQuickItem *>(host.create());
    if (!_host) {
        HARNESS_FAIL(QStringLiteral("the page host cannot be made: %1").arg(host.errorString()));
        return false;
    }
    _host->setParentItem(_window->contentItem());
    _host->setSize(windowSize);
    _window->show();
    if (!QTest::qWaitForWindowExposed(_window.get())) {
        HARNESS_FAIL(QStringLiteral("the window is not shown"));
        return false;
    }
    return true;
}

EmbyServer::Fields PageHarness::serverFields(const QString &name, bool jellyfin) const
{
    EmbyServer::Fields f;
    f.serverName = name;
    f.serverUrl = _server.baseUrl().toString();
    f.username = QStringLiteral("carol");
    f.password = QStringLiteral("pw-carol");
    f.authenticateJson = QStringLiteral(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-test"})");
    f.isJellyfin = jellyfin;
    return f;
}

qint64 PageHarness::addServer(const EmbyServer::Fields &fields)
{
    EmbyServer::Fields f = fields;
    // After the stored ones, as the add-server dialog does.
    if (f.orderIndex == 0) {
        const auto &servers = EmbyServerCubit::instance().state().servers;
        f.orderIndex = servers ? servers->size() : 0;
    }
    qint64 id = -1;
    QString error;
    if (!QCoro::waitFor(capture(Repository::saveServer(EmbyServer(f)), &id, &error))) {
        HARNESS_FAIL(QStringLiteral("the server cannot be stored: %1").arg(error));
        return -1;
    }
    if (!QCoro::waitFor(captureVoid(EmbyServerCubit::instance().getServerList(), &error)))
        HARNESS_FAIL(QStringLiteral("the server list does not load: %1").arg(error));
    return id;
}

void PageHarness::removeAllServers()
{
    QString error;
    if (!QCoro::waitFor(captureVoid(Repository::replaceServers({}), &error)))
        HARNESS_FAIL(QStringLiteral("the servers cannot be removed: %1").arg(error));
    if (!QCoro::waitFor(captureVoid(EmbyServerCubit::instance().getServerList(), &error)))
        HARNESS_FAIL(QStringLiteral("the server list does not load: %1").arg(error));
}

void PageHarness::setShellServer(std::optional<qint64> id)
{
    router()->shellServer()->emitServerId(id);
}

QQuickItem *PageHarness::_create(const QUrl &url, const QVariantMap &properties)
{
    clear();
    QQmlComponent component(_engine, url);
    if (component.isError()) {
        HARNESS_FAIL(QStringLiteral("%1 does not compile: %2").arg(url.toString(), component.errorString()));
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        HARNESS_FAIL(QStringLiteral("%1 is not made: %2").arg(url.toString(), component.errorString()));
        return nullptr;
    }
    item->setParent(_host);
    item->setParentItem(_host);
    item->setWidth(_host->width());
    if (item->height() <= 0)
        item->setHeight(_host->height());
    _shown = item;
    return item;
}

QQuickItem *PageHarness::showRoute(const QString &path, const QVariant &extra)
{
    RoutePage *page = nullptr;
    try {
        page = router()->push(path, extra);
    } catch (const std::exception &e) {
        HARNESS_FAIL(QStringLiteral("%1 cannot be opened: %2").arg(path, QString::fromUtf8(e.what())));
        return nullptr;
    }
    QQuickItem *view = _create(MyAppState::findComponent(QStringLiteral("RoutePageView")),
                               {{QStringLiteral("routePage"), QVariant::fromValue(page)}});
    if (!view)
        return nullptr;
    view->setHeight(_host->height());
    QObject *loader = view->findChild<QObject *>(QStringLiteral("routePageLoader"));
    auto *screen = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    if (!screen)
        HARNESS_FAIL(QStringLiteral("the page of %1 shows no screen").arg(path));
    return screen;
}

QQuickItem *PageHarness::showComponent(const QString &typeName, const QVariantMap &properties)
{
    const QUrl url = MyAppState::findComponent(typeName);
    if (url.isEmpty()) {
        HARNESS_FAIL(QStringLiteral("the module ZelvoApp has no %1").arg(typeName));
        return nullptr;
    }
    return _create(url, properties);
}

void PageHarness::clear()
{
    delete _shown.data();
}

void PageHarness::setDark(bool dark)
{
    if (_host)
        _host->setProperty("dark", dark);
}

void PageHarness::setAnimations(bool on)
{
    if (_host)
        _host->setProperty("animations", on);
}

QQuickItem *PageHarness::find(const QString &objectName) const
{
    const QList<QQuickItem *> found = findAll(objectName);
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem *PageHarness::findIn(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findIn(child, objectName))
            return found;
    }
    return nullptr;
}

QList<QQuickItem *> PageHarness::findAll(const QString &objectName) const
{
    QList<QQuickItem *> found;
    if (_window)
        collect(_window->contentItem(), objectName, &found);
    return found;
}

bool PageHarness::waitForRendering()
{
    if (!_window)
        return false;
    // The frame is swapped on the render thread, and may be before a wait begins: count every frame
    // since the request, there, asking again until one comes. Not a QSignalSpy: Qt 6.4's appends to
    // its list on the emitting thread while this one reads it, and a frame swapped as the spy goes
    // writes into a list being freed ("double free or corruption").
    auto swapped = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection counting = QObject::connect(
        _window.get(), &QQuickWindow::frameSwapped, _window.get(), [swapped] { ++*swapped; }, Qt::DirectConnection);
    _window->update();
    const bool drawn = QTest::qWaitFor(
        [&] {
            if (*swapped > 0)
                return true;
            _window->update();
            return false;
        },
        5000);
    QObject::disconnect(counting);
    return drawn;
}

bool PageHarness::_laidOut()
{
    // Positioners and views place their children at the next polish: a model changed since the last
    // frame leaves new items stacked at their origin, and the click would hit the wrong one.
    if (QQuickTest::qIsPolishScheduled(_window.get()) && !QQuickTest::qWaitForPolish(_window.get(), 5000)) {
        HARNESS_FAIL(QStringLiteral("the window was not laid out within 5 s"));
        return false;
    }
    return true;
}

void PageHarness::click(QQuickItem *item, Qt::MouseButton button)
{
    if (!item || !_window) {
        HARNESS_FAIL(QStringLiteral("nothing to click"));
        return;
    }
    _laidOut();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(_window.get(), button, Qt::NoModifier, centre.toPoint());
}

QQuickItem *PageHarness::pressTargetAt(QPointF scenePosition, Qt::MouseButton button) const
{
    return _window ? fluPressTargetIn(_window->contentItem(), scenePosition, button) : nullptr;
}

bool PageHarness::clickAt(QQuickItem *item)
{
    return item ? clickAt(item, QPointF(item->width() / 2, item->height() / 2)) : clickAt(nullptr, {});
}

bool PageHarness::clickAt(QQuickItem *item, QPointF local, Qt::MouseButton button)
{
    if (!item || !_window) {
        HARNESS_FAIL(QStringLiteral("nothing to click"));
        return false;
    }
    if (!_laidOut())
        return false;
    if (!item->isVisible()) {
        HARNESS_FAIL(QStringLiteral("%1 is not shown").arg(describe(item)));
        return false;
    }
    const QPointF scene = item->mapToScene(local);
    if (!QRectF(QPointF(0, 0), QSizeF(_window->size())).contains(scene)) {
        HARNESS_FAIL(QStringLiteral("%1 is drawn outside the window, at (%2, %3)")
                         .arg(describe(item))
                         .arg(scene.x())
                         .arg(scene.y()));
        return false;
    }
    QQuickItem *hit = pressTargetAt(scene, button);
    if (hit && hit != item && !item->isAncestorOf(hit) && !hit->isAncestorOf(item)) {
        HARNESS_FAIL(QStringLiteral("%1 is covered at (%2, %3): the press goes to %4")
                         .arg(describe(item))
                         .arg(scene.x())
                         .arg(scene.y())
                         .arg(describe(hit)));
        return false;
    }
    focusScene();
    QTest::mouseClick(_window.get(), button, Qt::NoModifier, scene.toPoint());
    return true;
}

bool PageHarness::clickInto(QQuickItem *field)
{
    if (!clickAt(field))
        return false;
    // What the press set off runs to its end (a focus change left for later included) before the
    // focus is read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QQuickItem *focused = _window->activeFocusItem();
    if (focused != field && !field->isAncestorOf(focused)) {
        HARNESS_FAIL(QStringLiteral("a click into %1 leaves the keyboard focus with %2")
                         .arg(describe(field), describe(focused)));
        return false;
    }
    return true;
}

bool PageHarness::wheel(QQuickItem *over, int notches, Qt::Orientation orientation, Qt::KeyboardModifiers modifiers)
{
    if (!over || !_window) {
        HARNESS_FAIL(QStringLiteral("nothing to scroll"));
        return false;
    }
    if (!_laidOut())
        return false;
    const QPointF scene = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
    if (!QRectF(QPointF(0, 0), QSizeF(_window->size())).contains(scene)) {
        HARNESS_FAIL(QStringLiteral("the middle of %1 lies outside the window").arg(describe(over)));
        return false;
    }
    const QPointF global = _window->mapToGlobal(scene);
    // The pointer rests over the view, as the hand on the wheel has it.
    QTest::mouseMove(_window.get(), scene.toPoint());
    const int angle = notches > 0 ? -120 : 120;
    const QPoint delta = orientation == Qt::Vertical ? QPoint(0, angle) : QPoint(angle, 0);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent step(scene, global, QPoint(), delta, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(_window.get(), &step);
        if (!_laidOut())
            return false;
    }
    return true;
}

std::optional<QPointF> PageHarness::wheelMoves(QQuickItem *row, QQuickItem *page, int notches,
                                               Qt::Orientation orientation, Qt::KeyboardModifiers modifiers)
{
    if (!row || !page) {
        HARNESS_FAIL(QStringLiteral("no row or page to watch"));
        return std::nullopt;
    }
    const QPointF before(row->property("contentX").toDouble(), page->property("contentY").toDouble());
    if (!wheel(row, notches, orientation, modifiers))
        return std::nullopt;
    return QPointF(row->property("contentX").toDouble(), page->property("contentY").toDouble()) - before;
}

void PageHarness::addWheelColumns()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("pageMoves");
    QTest::addColumn<bool>("rowMoves");
}

bool PageHarness::wheelAsTabled(QQuickItem *row, QQuickItem *page)
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, pageMoves);
    QFETCH(bool, rowMoves);
    const std::optional<QPointF> moved = wheelMoves(row, page, 2, orientation, modifiers);
    if (!moved)
        return false;
    if ((moved->y() > 0) != pageMoves || (moved->x() > 0) != rowMoves) {
        HARNESS_FAIL(QStringLiteral("the page moved by %1 (expected %2), the row by %3 (expected %4)")
                         .arg(moved->y())
                         .arg(pageMoves ? QStringLiteral("down") : QStringLiteral("none"))
                         .arg(moved->x())
                         .arg(rowMoves ? QStringLiteral("sideways") : QStringLiteral("none")));
        return false;
    }
    return true;
}

bool PageHarness::typeText(const QString &text)
{
    if (!_window || !_window->activeFocusItem()) {
        HARNESS_FAIL(QStringLiteral("nothing has the keyboard focus to type \"%1\" into").arg(text));
        return false;
    }
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(_window.get(), Qt::Key_Return);
        } else if (c.unicode() < 0x80 && c.isPrint()) {
            QTest::keyClick(_window.get(), char(c.unicode()));
        } else {
            // No key of its own: the text as an input method hands it over.
            QTest::sendKeyEvent(QTest::Click, _window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    return true;
}

void PageHarness::key(int key, Qt::KeyboardModifiers modifiers)
{
    if (_window)
        QTest::keyClick(_window.get(), Qt::Key(key), modifiers);
}

QQuickItem *PageHarness::findVisible(const QString &objectName) const
{
    for (QQuickItem *item : findAll(objectName))
        if (item->isVisible())
            return item;
    return nullptr;
}

QString PageHarness::visibleText(const QString &objectName) const
{
    QQuickItem *item = findVisible(objectName);
    return item ? item->property("text").toString() : QString();
}

bool PageHarness::picturesLoaded() const
{
    // A rounded picture's Image is hidden (a shape draws its texture): the control's visibility counts.
    for (QQuickItem *picture : findAll(QStringLiteral("zelvoImagePicture")))
        if (picture->parentItem() && picture->parentItem()->isVisible() && !picture->property("source").toUrl().isEmpty()
            && picture->property("status").toInt() != 1)
            return false;
    return true;
}

namespace {

QAccessibleInterface *findAccessibleBelow(QAccessibleInterface *node, QAccessible::Role role, const QString &name,
                                          int depth)
{
    if (!node || !node->isValid() || depth > 64 || node->state().invisible)
        return nullptr;
    if (node->role() == role && node->text(QAccessible::Name) == name)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface *found = findAccessibleBelow(node->child(i), role, name, depth + 1))
            return found;
    return nullptr;
}

}   // namespace

QAccessibleInterface *PageHarness::findAccessible(QWindow *window, QAccessible::Role role, const QString &name)
{
    return findAccessibleBelow(QAccessible::queryAccessibleInterface(window), role, name, 0);
}

void PageHarness::focusScene()
{
    if (!_window)
        return;
    QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(_window.get(), &focusIn);
}

void PageHarness::moveMouseAway()
{
    if (_window)
        QTest::mouseMove(_window.get(), QPoint(_window->width() - 1, _window->height() - 1));
}

QImage PageHarness::grab()
{
    waitForRendering();
    return _window ? _window->grabWindow() : QImage();
}

QString PageHarness::screenshot(const QString &name)
{
    // Screenshots stay inside the build tree: a test started by hand, without the folder CTest
    // gives it, writes to the build's screenshots folder under its own name, never to the working
    // folder (which may be the source tree).
    QString dir = qEnvironmentVariable("ZELVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(ZELVO_BINARY_DIR "/screenshots/") + QCoreApplication::applicationName();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const QImage image = grab();
    if (image.isNull() || !image.save(path)) {
        HARNESS_FAIL(QStringLiteral("the screenshot %1 cannot be saved").arg(path));
        return {};
    }
    return path;
}
