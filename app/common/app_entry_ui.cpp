#include "common/app_entry_ui.h"

#include "common/cache/image_provider.h"
#include "common/global/stack_trace.h"
#include "common/global/startup.h"

#include <QCoro/QCoroQml>
#include <QQmlComponent>
#include <QQmlEngine>

AppUi::AppUi(QQuickWindow *window, QObject *parent) : QObject(parent), _window(window)
{
    _engine = new QQmlEngine(this);
    // The module is compiled into this library under /qt/qml; Qt 6.4 does not look there itself.
    _engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QCoro::Qml::registerTypes();
    // Covers, backdrops and avatars: "image://zelvo/<address>" through the image cache.
    _engine->addImageProvider(QString::fromLatin1(ZelvoImageProvider::providerId), new ZelvoImageProvider);
}

AppUi::~AppUi()
{
    // Screens go before the engine that made them.
    delete _screen.data();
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
    delete _screen.data();
    _screen = item;
    if (_window) {
        item->setParentItem(_window->contentItem());
        item->setParent(_window->contentItem());
    }
}

void AppUi::prepareRoot()
{
    if (_preparedRoot || _showingError)
        return;
    // Only the type is loaded (imports, compiled units, plugins): no object exists until `showRoot`.
    _preparedRoot = new QQmlComponent(_engine, QUrl(QString::fromLatin1(rootScreenUrl)), QQmlComponent::Asynchronous, this);
    if (lcStartup().isDebugEnabled()) {
        connect(_preparedRoot, &QQmlComponent::statusChanged, this,
                [](QQmlComponent::Status status) { qCDebug(lcStartup, "root screen's component prepared (status %d)", int(status)); });
    }
}

void AppUi::showRoot()
{
    if (_showingError)
        return;
    QString error;
    // A synchronous component of the same address takes the prepared type; one still loading is
    // completed here, on this thread, without running the event loop.
    QQuickItem *item = _create(QUrl(QString::fromLatin1(rootScreenUrl)), {}, &error);
    delete _preparedRoot.data();
    if (!item)
        throw TracedError(QStringLiteral("The root screen cannot be made: %1").arg(error));
    _replaceScreen(item);
}

void AppUi::showErrorScreen(const QString &errorText, const QString &stackTrace)
{
    QString error;
    QQuickItem *item = _create(QUrl(QString::fromLatin1(errorScreenUrl)),
                               {{QStringLiteral("errorText"), errorText}, {QStringLiteral("stackTrace"), stackTrace}},
                               &error);
    if (!item) {
        qCritical("Start-up failed: %s\n%s\n(the error screen cannot be made: %s)", qPrintable(errorText),
                  qPrintable(stackTrace), qPrintable(error));
        return;
    }
    _showingError = true;
    delete _preparedRoot.data();
    _replaceScreen(item);
    if (_window && !_window->isVisible())
        _window->show();
}
