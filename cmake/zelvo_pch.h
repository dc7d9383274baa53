// The headers that most units of the project's libraries include, precompiled once per library
// (ZELVO_PCH). Each part comes in only where the library uses it: Qt modules by their QT_*_LIB
// definitions, QCoro and the JSON library by what the library's include path reaches.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef QT_NETWORK_LIB
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#endif
#ifdef QT_QML_LIB
#include <QtQml/QQmlEngine>
#endif
#ifdef QT_QUICK_LIB
#include <QtQuick/QQuickItem>
#endif
#if __has_include(<qcoro/qcorotask.h>)
#include <qcoro/qcorotask.h>
#endif
// The JSON layer of `app` (utils/json.h) stands on nlohmann::json: only libraries that reach it.
#if __has_include("utils/json.h")
#include <nlohmann/json.hpp>
#endif
