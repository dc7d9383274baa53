#include "resourcefont.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QResource>

namespace {

QString resourcePath(const QUrl &url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.scheme().isEmpty() && url.path().startsWith(QLatin1String(":/")))
        return url.path();
    return {};
}

} // namespace

FluResourceFont::FluResourceFont(QObject *parent)
    : QObject(parent)
{
}

QString FluResourceFont::familyOf(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, QString> families;
    const QMutexLocker lock(&mutex);
    if (const auto found = families.constFind(path); found != families.cend())
        return *found;
    QString family;
    const QResource resource(path);
    if (resource.isValid() && resource.size() > 0) {
        // Uncompressed resource data lives in the binary for the whole process, so the font database
        // and every thread's font engine can share it without a copy.
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
                                    ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                                              static_cast<qsizetype>(resource.size()))
                                    : resource.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(data);
        if (id >= 0)
            family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    families.insert(path, family);
    return family;
}

void FluResourceFont::setSource(const QUrl &source)
{
    if (source == _source)
        return;
    _source = source;
    emit sourceChanged();
    const QString path = resourcePath(source);
    const QString family = path.isEmpty() ? QString() : familyOf(path);
    const Status status = source.isEmpty() ? Null : (family.isEmpty() ? Error : Ready);
    if (family != _name) {
        _name = family;
        emit nameChanged();
    }
    if (status != _status) {
        _status = status;
        emit statusChanged();
    }
}
