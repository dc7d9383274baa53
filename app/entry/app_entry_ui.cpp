#include "entry/app_entry_ui.h"
#include "entry/picture_requests.h"

#include "common/cache/image_provider.h"
#include "common/global/stack_trace.h"
#include "common/global/startup.h"
#include "common/router/app_shell.h"
#include "failuretexts/language.h"
#include "fluentcatalogue.h"
#include "fluenttypes.h"
#include "objectguard.h"
#include "timedwait.h"
#include "l10n/message_lookup.h"

#include <QCoro/QCoroQml>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

AppUi::AppUi(QQuickWindow *window, QObject *parent)
    : QObject(parent), _window(window)
{
    _engine = new QQmlEngine(this);
    // The module is compiled into this library under /qt/qml; Qt 6.4 does not look there itself.
    _engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QCoro::Qml::registerTypes();
    // Covers, backdrops and avatars: "image://zelvo/<address>" through the image cache. The picture
    // reader's thread may ask for pictures until the engine goes: the object it reports to lives
    // as long as the program.
    _pictures = new PictureRequestsSettle(TimerSource::system(), PictureRequestsSettle::startQuiet,
                                          PictureRequestsSettle::startCap, QCoreApplication::instance());
    _engine->addImageProvider(QString::fromLatin1(ZelvoImageProvider::providerId),
                              new SettlingImageProvider(new ZelvoImageProvider, _pictures));
    // The window's first frame is noted where it is swapped, for a root screen due before this
    // thread has had the notice.
    if (_window) {
        auto noted = std::make_shared<QMetaObject::Connection>();
        *noted = connect(
            _window, &QQuickWindow::frameSwapped, _window,
            [noted, drawn = _windowDrawn] {
                QObject::disconnect(*noted);
                drawn->store(true);
            },
            Qt::DirectConnection);
    }
    // The Fluent module's own texts (the caption buttons' names, the dialogs' buttons) follow the
    // interface's language as `S` does; the failure texts' language is the interface's.
    const auto followLanguage = [this] {
        using failuretexts::Language;
        switch (failuretexts::language()) {
        case Language::simplifiedChinese:
            fluentcatalogue::use(QStringLiteral("zh_Hans"), _engine);
            return;
        case Language::traditionalChinese:
            fluentcatalogue::use(QStringLiteral("zh_Hant"), _engine);
            return;
        case Language::english:
            break;
        }
        fluentcatalogue::use(QStringLiteral("en"), _engine);
    };
    followLanguage();
    _languageListener = l10n::addLoadListener(followLanguage);
}

AppUi::~AppUi()
{
    l10n::removeLoadListener(_languageListener);
    // Screens go before the engine that made them.
    delete _screen.data();
}

QColor AppUi::windowBackground(ThemeMode mode)
{
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && FluSystemTheme::systemDark());
    return FluColors::windowBackground(dark);
}

QQuickItem *AppUi::_create(const QUrl &url, const QVariantMap &properties, QString *error)
{
    QQmlComponent component(_engine, url);
    qCDebug(lcStartup, "%s compiled", qPrintable(url.fileName()));
    if (component.isError()) {
        *error = component.errorString();
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        *error = component.isError() ? component.errorString()
                                     : QStringLiteral("%1 is not a visual item").arg(url.toString());
        return nullptr;
    }
    return item;
}

void AppUi::_replaceScreen(QQuickItem *item)
{
    delete _warmUp.data();
    delete _screen.data();
    _screen = item;
    if (_window) {
        item->setParentItem(_window->contentItem());
        item->setParent(_window->contentItem());
    }
}

void AppUi::prepareRoot()
{
    if (!_prepared.isEmpty() || _showingError)
        return;
    // Only the types are loaded (imports, compiled units, plugins): no object exists until
    // `showRoot`.
    QList<QUrl> urls{QUrl(QString::fromLatin1(rootScreenUrl))};
    for (const char *name : {"ServerListView", "HomePage"}) {
        const QUrl url = MyAppState::findComponent(QString::fromLatin1(name));
        if (!url.isEmpty())
            urls.append(url);
    }
    for (const QUrl &url : urls) {
        auto *component = new QQmlComponent(_engine, url, QQmlComponent::Asynchronous, this);
        _prepared.append(component);
        // Once the root screen's types are compiled, the Fluent theme (a singleton the root screen
        // makes first) is made meanwhile: it reads the two icon fonts, some 15 ms.
        if (_prepared.size() == 1) {
            connect(component, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
                if (status == QQmlComponent::Ready)
                    _makeThemeWhenIdle();
            });
        }
        if (lcStartup().isDebugEnabled()) {
            connect(component, &QQmlComponent::statusChanged, this, [url](QQmlComponent::Status status) {
                qCDebug(lcStartup, "%s prepared (status %d)", qPrintable(url.fileName()), int(status));
            });
        }
    }
}

void AppUi::warmUpRenderer()
{
    if (!_window || _screen || _showingError)
        return;
    _warmUpComponent = new QQmlComponent(_engine, QUrl(QString::fromLatin1(rendererWarmUpUrl)),
                                         QQmlComponent::Asynchronous, this);
    connect(_warmUpComponent, &QQmlComponent::statusChanged, this, &AppUi::_makeWarmUp);
    // The window's first frame holds this thread until it is on the screen: the items come in a
    // later one, whose drawing this thread does not wait for.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        _window, &QQuickWindow::frameSwapped, this, [this, connection] {
            disconnect(*connection);
            _makeWarmUp();
        },
        Qt::QueuedConnection);
}

void AppUi::_makeWarmUp()
{
    QQmlComponent *component = _warmUpComponent;
    if (!component || component->isLoading() || !_windowDrawn->load())
        return;
    _warmUpComponent.clear();
    component->deleteLater();
    auto *item = component->isReady() && !_screen && !_showingError && _window
        ? qobject_cast<QQuickItem *>(component->create())
        : nullptr;
    if (!item) {
        // Nothing to draw: a root screen waiting for the warm-up goes on.
        emit warmUpSettled();
        return;
    }
    item->setParent(this);
    _warmUp = item;
    item->setParentItem(_window->contentItem());
    qCDebug(lcStartup, "renderer warm-up made");
    // The next synchronisation takes the items; the frame is drawn after it, beside this thread.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        _window, &QQuickWindow::afterSynchronizing, this, [this, connection] {
            disconnect(*connection);
            if (std::exchange(_warmUpIsTaken, true))
                return;
            qCDebug(lcStartup, "renderer warm-up taken");
            emit warmUpSettled();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> AppUi::untilWarmUpTaken()
{
    const ObjectGuard self(this);
    // The window is on the screen but has not drawn yet: its first frame first (its notice is
    // handled after the warm-up's own, which makes the items).
    if (_window && _window->isVisible() && !_windowDrawn->load() && !_screen && !_showingError) {
        qCDebug(lcStartup, "waiting for the window's first frame");
        std::function<bool()> alreadyDrawn = [swapped = _windowDrawn] { return swapped->load(); };
        QCoro::Task<bool> firstFrame =
            zelvo::untilSignalOrTime(_window.data(), &QQuickWindow::frameSwapped,
                                     std::chrono::milliseconds(firstFrameWaitMs), std::move(alreadyDrawn), Qt::QueuedConnection);
        co_await std::move(firstFrame);
        if (!self)
            co_return;
    }
    _makeWarmUp();
    if (_warmUpIsTaken || !_window || !_window->isExposed())
        co_return;
    // A component still loading once the window has drawn is one whose completion this thread has
    // not taken up yet: the warm-up is made as soon as it does.
    const bool coming = _warmUp || (_warmUpComponent && _windowDrawn->load() && !_screen && !_showingError);
    if (!coming)
        co_return;
    QCoro::Task<bool> taken =
        zelvo::untilSignalOrTime(this, &AppUi::warmUpSettled, std::chrono::milliseconds(warmUpSyncWaitMs));
    co_await std::move(taken);
}

void AppUi::_makeThemeWhenIdle()
{
    // The types are compiled while the start-up steps wait for their answers. The theme waits for
    // this thread's next turn of its event loop and then goes behind whatever that turn brought, so
    // that an answer that has come is handled first: made in the same turn, the theme held such an
    // answer for the theme's 20 to 60 ms. A thread that processes its events without ever waiting (no
    // event loop running) never says it is about to wait: a timer of no interval, run once nothing
    // else is there, stands in for it.
    auto *dispatcher = QAbstractEventDispatcher::instance(thread());
    auto *idle = new QTimer(this);
    idle->setSingleShot(true);
    auto turn = std::make_shared<QMetaObject::Connection>();
    const auto make = [this, idle, turn] {
        QObject::disconnect(*turn);
        idle->stop();
        idle->deleteLater();
        QMetaObject::invokeMethod(this, &AppUi::_makeTheme, Qt::QueuedConnection);
    };
    connect(idle, &QTimer::timeout, this, make);
    if (dispatcher)
        *turn = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, make);
    idle->start(0);
}

void AppUi::_makeTheme()
{
    const auto idle = [this] { return !_screen && !_showingError; };
    if (!idle())
        return;
    qCDebug(lcStartup, "making the theme");
    // The theme is a singleton of QML, which Qt 6.4 cannot look up by a type id: an object reading
    // it makes it, with the text styles the root screen's texts use.
    QQmlComponent probe(_engine);
    probe.setData("import QtQuick\nimport Zelvo.Fluent\nQtObject {\n"
                  "    readonly property string iconFamily: FluTheme.iconFontFamily\n"
                  "    readonly property var fonts: [FluTextStyle.Body, FluTextStyle.BodyStrong, FluTextStyle.Caption]\n"
                  "}",
                  QUrl());
    const std::unique_ptr<QObject> object(probe.create());
    if (!object) {
        qCDebug(lcStartup, "theme not made: %s", qPrintable(probe.errorString()));
        return;
    }
    qCDebug(lcStartup, "theme made");
    // The first text in a typeface reads the typeface (the icon fonts from the resources, all of
    // their data) once on each thread; the root screen's texts are laid out on this one, so they
    // are read here, while libmpv loads, at the sizes the shell draws: the outlined icons first,
    // the most of them (the filled ones show only later, in messages and menus).
    QList<QFont> fonts;
    for (int pixelSize : {16, 12, 20}) {
        QFont font(object->property("iconFamily").toString());
        font.setPixelSize(pixelSize);
        fonts.append(font);
    }
    for (const QVariant &font : object->property("fonts").toList())
        fonts.append(font.value<QFont>());
    for (const QFont &font : std::as_const(fonts)) {
        if (!idle())
            return;
        QFontMetricsF(font).height();
    }
    qCDebug(lcStartup, "fonts read");
}

void AppUi::_dropPrepared()
{
    // The compiled types stay in the engine's cache while anything uses them.
    for (const QPointer<QQmlComponent> &component : std::exchange(_prepared, {}))
        delete component.data();
}

void AppUi::showRoot()
{
    if (_showingError)
        return;
    QString error;
    // A synchronous component of the same address takes the prepared type; one still loading is
    // completed here, on this thread, without running the event loop.
    QQuickItem *item = _create(QUrl(QString::fromLatin1(rootScreenUrl)), {}, &error);
    if (!item)
        throw TracedError(QStringLiteral("The root screen cannot be made: %1").arg(error));
    _replaceScreen(item);
}

void AppUi::showErrorScreen(const StartupFailure &failure)
{
    QString error;
    QQuickItem *item = _create(QUrl(QString::fromLatin1(errorScreenUrl)),
                               {{QStringLiteral("explanation"), failure.explanation},
                                {QStringLiteral("errorText"), failure.message},
                                {QStringLiteral("stackTrace"), failure.stackTrace}},
                               &error);
    if (!item) {
        qCritical("Start-up failed: %s\n%s\n%s\n(the error screen cannot be made: %s)",
                  qPrintable(failure.explanation), qPrintable(failure.message), qPrintable(failure.stackTrace),
                  qPrintable(error));
        return;
    }
    _showingError = true;
    _dropPrepared();
    _replaceScreen(item);
    if (_window && !_window->isVisible())
        _window->show();
}
