/*
 * Turns danmaku comments into an XML document and keeps track of the files it is saved in.
 * danmuCommentToXml parses one comment's field list and formatDanmuElement writes it as an
 * element; the two document builders join those elements. DanmuFileStore names a file, writes it
 * through a Writer and enters it in the process-wide DanmuFileRegistry, and takes file and entry
 * away when it ends. Code that uses writer() itself must keep the order newFilePath, write, then
 * registerWritten on success.
 */
#include "danmufile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int DefaultMode = 1;
constexpr int DefaultSize = 25;
constexpr qint64 White = 16777215;

// Text such as nan or inf parses as a float, so isfinite sends it to 0 along with unreadable
// input.
float parseTime(const QString &field)
{
    bool ok = false;
    const float value = field.trimmed().toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

int parseInt(const QString &field, int fallback)
{
    bool ok = false;
    const int value = field.trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

}   // namespace

QString escapeDanmuText(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // XML 1.0 does not allow control characters below 32 even when escaped, except tab, line
        // feed and carriage return. 127 is dropped as well.
        if ((u < 32 && u != 9 && u != 10 && u != 13) || u == 127)
            continue;
        switch (u) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::optional<QString> formatDanmuElement(const QString &text, double time, int mode, int size, qint64 colour,
                                          qint64 date, int pool, qint64 hash, qint64 id)
{
    if (text.isEmpty())
        return std::nullopt;
    // An element never carries colour 0 or -1; both become white, 16777215.
    if (colour == 0 || colour == -1)
        colour = White;
    // Put together piece by piece: a "%1" in the comment text must stay literal.
    QString element = QStringLiteral("<d p=\"");
    element += QString::number(time, 'g', 6);
    element += QLatin1Char(',') + QString::number(mode);
    element += QLatin1Char(',') + QString::number(size);
    element += QLatin1Char(',') + QString::number(colour);
    element += QLatin1Char(',') + QString::number(date);
    element += QLatin1Char(',') + QString::number(pool);
    element += QLatin1Char(',') + QString::number(hash);
    element += QLatin1Char(',') + QString::number(id);
    element += QLatin1String("\">");
    element += escapeDanmuText(text);
    element += QLatin1String("</d>");
    return element;
}

std::optional<QString> danmuCommentToXml(const DanmuComment &comment)
{
    if (comment.p.isEmpty() || comment.m.isEmpty())
        return std::nullopt;
    const QStringList fields = comment.p.split(QLatin1Char(','), Qt::KeepEmptyParts);
    const auto field = [&fields](int index) { return index < fields.size() ? fields.at(index) : QString(); };

    const float time = parseTime(field(0));
    const int mode = parseInt(field(1), DefaultMode);
    int size = DefaultSize;
    QString colourField;
    // Nine fields carry a size before the colour; with any other count the third field is the
    // colour and the size is 25. So 12.5,1,255,7 is written as 12.5,1,25,255,0,0,0,0.
    if (fields.size() == 9) {
        size = parseInt(field(2), DefaultSize);
        colourField = field(3);
    } else {
        colourField = field(2);
    }
    // A colour beyond the int range, such as 4294967295, does not parse and becomes white.
    const qint64 colour = parseInt(colourField, int(White));
    return formatDanmuElement(comment.m, double(time), mode, size, colour, 0, 0, 0, 0);
}

namespace {

const QLatin1String DocumentHead("<?xml version=\"1.0\" encoding=\"utf-8\"?><i>\n");
const QLatin1String DocumentTail("\n</i>");

}   // namespace

std::optional<QString> buildDanmuXml(const QList<DanmuComment> &comments)
{
    QStringList elements;
    for (const DanmuComment &comment : comments) {
        if (auto element = danmuCommentToXml(comment))
            elements.append(*element);
    }
    if (elements.isEmpty())
        return std::nullopt;
    return DocumentHead + elements.join(QLatin1Char('\n')) + DocumentTail;
}

// The head is added only with the first element, so a list without usable comments gives an empty
// array, where buildDanmuXml gives nullopt.
QByteArray buildDanmuXmlUtf8(const QList<DanmuComment> &comments)
{
    // Element by element: a surrogate pair never straddles two elements, so the bytes are those
    // of the whole text converted at once.
    QByteArray document;
    bool any = false;
    for (const DanmuComment &comment : comments) {
        const std::optional<QString> element = danmuCommentToXml(comment);
        if (!element)
            continue;
        if (!any) {
            // Comments are some 80 bytes each in the file; a close guess saves most regrowing.
            document.reserve(DocumentHead.size() + comments.size() * 80);
            document += DocumentHead;
        } else {
            document += '\n';
        }
        any = true;
        document += element->toUtf8();
    }
    if (any)
        document += DocumentTail;
    return document;
}

// Must apply the same test as danmuCommentToXml: it tells, without building anything, whether the
// builders would return a document.
bool hasDanmuElements(const QList<DanmuComment> &comments)
{
    return std::any_of(comments.cbegin(), comments.cend(),
                       [](const DanmuComment &c) { return !c.p.isEmpty() && !c.m.isEmpty(); });
}

// Counts opening tags by their first two characters. Comment text cannot add to the count, because
// escapeDanmuText replaces each opening angle bracket, and closing tags have a slash in between.
int countDanmuComments(const QString &document)
{
    return int(document.count(QLatin1String("<d")));
}

int countDanmuComments(const QByteArray &utf8Document)
{
    // "<d" is ASCII: its occurrences in the UTF-8 bytes are those in the text.
    return int(utf8Document.count("<d"));
}

// --- DanmuFileRegistry -----------------------------------------------------------------------

DanmuFileRegistry &DanmuFileRegistry::instance()
{
    static DanmuFileRegistry registry;
    return registry;
}

// A relative path or one with .. in it gets the same key as the plain absolute path. An empty path
// gives an empty key, which registerFile does not store.
QString DanmuFileRegistry::normalisedPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#ifdef _WIN32
    clean = clean.toLower();   // one file, however its name is cased
#endif
    return clean;
}

QUrl DanmuFileRegistry::localUrl(const QString &path)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setScheme(QStringLiteral("local"));
    return url;
}

void DanmuFileRegistry::registerFile(const QString &path)
{
    const QString key = normalisedPath(path);
    if (!key.isEmpty())
        _paths.insert(key);
}

void DanmuFileRegistry::unregisterFile(const QString &path)
{
    _paths.remove(normalisedPath(path));
}

void DanmuFileRegistry::clear()
{
    _paths.clear();
}

bool DanmuFileRegistry::isRegistered(const QString &path) const
{
    const QString key = normalisedPath(path);
    return !key.isEmpty() && _paths.contains(key);
}

QStringList DanmuFileRegistry::registeredFiles() const
{
    QStringList out(_paths.begin(), _paths.end());
    out.sort();
    return out;
}

// --- DanmuFileStore --------------------------------------------------------------------------

DanmuFileStore::DanmuFileStore(const QString &folder)
    : _folder(folder) {}

// The flag is raised before the files are removed. A writer that finishes after the removal then
// sees it and deletes its own file; the other way round, one finishing in between would leave its
// file behind.
DanmuFileStore::~DanmuFileStore()
{
    _gone->store(true);
    removeWrittenFiles();
}

QString DanmuFileStore::defaultFolder()
{
    const QString fromEnv = qEnvironmentVariable("CACHE_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

// The path is registered and returned only after a complete write. On failure the error is filled
// in, and a partial file waits for removeWrittenFiles().
DanmuFileStore::SaveResult DanmuFileStore::saveDanmuFile(const QString &document)
{
    SaveResult result;
    const QString path = newFilePath();
    result.error = writer().write(path, document.toUtf8());
    if (result.error.isEmpty()) {
        registerWritten(path);
        result.path = path;
    }
    return result;
}

QString DanmuFileStore::newFilePath()
{
    const QString name =
        QStringLiteral("Zelvo_Danmaku_%1.xml").arg(QUuid::createUuid().toString(QUuid::WithBraces).toLower());
    const QString path = QDir(_folder).absoluteFilePath(name);
    // Listed before anything is written, so a half-written file also goes at the end.
    _files.append(path);
    return path;
}

// The Writer takes along the shared flag and nothing else of the store, so write() still works
// once the store is gone.
DanmuFileStore::Writer DanmuFileStore::writer() const
{
    Writer w;
    w._storeGone = _gone;
    return w;
}

QString DanmuFileStore::Writer::write(const QString &path, const QByteArray &utf8) const
{
    QString error;
    QFile file(path);
    // ReadWrite creates a missing file but does not cut an existing one, so the path should be a
    // fresh one from newFilePath().
    if (!file.open(QIODevice::ReadWrite)) {
        error = QStringLiteral("Open danmaku file failed");
    } else {
        const qint64 written = file.write(utf8);
        // Buffered bytes that never reached the disk are a short write too.
        if (written < utf8.size() || !file.flush())
            error = QStringLiteral("Write danmaku file failed! Error:") + file.errorString();
        file.close();
    }
    // The store removes at its end what exists then; a file finished after that is removed here.
    if (_storeGone && _storeGone->load())
        QFile::remove(path);
    return error;
}

void DanmuFileStore::registerWritten(const QString &path)
{
    DanmuFileRegistry::instance().registerFile(path);
}

// Each path is unregistered before its file is removed, so the registry does not list a file that
// is already gone. Clearing the list leaves a second call nothing to do.
void DanmuFileStore::removeWrittenFiles()
{
    for (const QString &path : std::as_const(_files)) {
        DanmuFileRegistry::instance().unregisterFile(path);
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
    _files.clear();
}
