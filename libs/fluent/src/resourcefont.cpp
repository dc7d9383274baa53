#include "resourcefont.h"

#include "localpath.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QResource>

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
    int id = -1;
    if (!path.startsWith(QLatin1Char(':'))) {
        // A font file outside the resources is read as FontLoader reads it.
        id = QFontDatabase::addApplicationFont(path);
    } else if (const QResource resource(path); resource.isValid() && resource.size() > 0) {
        // Uncompressed resource data lives in the binary for the whole process, so the font database
        // and every thread's font engine can share it without a copy.
        id = QFontDatabase::addApplicationFontFromData(
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                          static_cast<qsizetype>(resource.size()))
                : resource.uncompressedData());
    }
    const QString family = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
    families.insert(path, family);
    return family;
}

void FluResourceFont::setSource(const QUrl &source)
{
    if (source == _source)
        return;
    _source = source;
    emit sourceChanged();
    const QString path = fluLocalPath(source);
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
