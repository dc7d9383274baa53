#include "common/app_entry_ui.h"

#include "common/cache/image_provider.h"
#include "common/global/stack_trace.h"

#include <QCoro/QCoroQml>
#include <QCoro/QCoroSignal>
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

QQuickItem *AppUi::_create(QQmlComponent &component, const QVariantMap &properties, QString *error)
{
    if (component.isError()) {
        *error = component.errorString();
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        *error = component.isError() ? component.errorString()
                                     : QStringLiteral("%1 is not a visual item").arg(component.url().toString());
        return nullptr;
    }
    return item;
}

void AppUi::prepareRoot()
{
    if (!_rootComponent)
        _rootComponent = new QQmlComponent(_engine, QUrl(QString::fromLatin1(rootScreenUrl)),
                                           QQmlComponent::Asynchronous, this);
}

QCoro::Task<> AppUi::rootPrepared()
{
    prepareRoot();
    QPointer<QQmlComponent> component = _rootComponent;
    while (component && component->isLoading()) {
        auto changed = qCoro(component.data(), &QQmlComponent::statusChanged);
        co_await changed;
    }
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

void AppUi::showRoot()
{
    if (_showingError)
        return;
    // Made at once when not prepared or not loaded yet: a synchronous load finishes the reading.
    if (!_rootComponent || _rootComponent->isLoading()) {
        delete _rootComponent.data();
        _rootComponent = new QQmlComponent(_engine, QUrl(QString::fromLatin1(rootScreenUrl)), this);
    }
    QString error;
    QQuickItem *item = _create(*_rootComponent, {}, &error);
    if (!item)
        throw TracedError(QStringLiteral("The root screen cannot be made: %1").arg(error));
    _replaceScreen(item);
}

void AppUi::showErrorScreen(const QString &errorText, const QString &stackTrace)
{
    QString error;
    QQmlComponent component(_engine, QUrl(QString::fromLatin1(errorScreenUrl)));
    QQuickItem *item = _create(component,
                               {{QStringLiteral("errorText"), errorText}, {QStringLiteral("stackTrace"), stackTrace}},
                               &error);
    if (!item) {
        qCritical("Start-up failed: %s\n%s\n(the error screen cannot be made: %s)", qPrintable(errorText),
                  qPrintable(stackTrace), qPrintable(error));
        return;
    }
    _showingError = true;
    _replaceScreen(item);
    if (_window && !_window->isVisible())
        _window->show();
}
