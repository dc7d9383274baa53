#pragma once
// Danmaku comment files: the comments of the service or the media server's plug-in written as a
// Bilibili-format XML document that the danmaku page's renderer reads, the store that writes those
// documents into the danmaku cache folder and removes them at the end of the run, and the registry
// of files the "local" scheme may serve.
#include "danmurecords.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <memory>
#include <optional>

// The comment text with control characters (below 32 but tab, line feed, carriage return; and 127)
// removed and &, ", >, < escaped, in one pass. The apostrophe stays.
QString escapeDanmuText(const QString &text);

// One <d p="time,mode,size,colour,date,pool,hash,id">text</d> element; none for an empty text.
// A colour of 0 or -1 is written as white (16777215).
std::optional<QString> formatDanmuElement(const QString &text, double time, int mode, int size, qint64 colour,
                                          qint64 date, int pool, qint64 hash, qint64 id);

// The element of one comment; none when its attributes or its text are empty.
std::optional<QString> danmuCommentToXml(const DanmuComment &comment);

// The whole document; none when no comment gave an element.
std::optional<QString> buildDanmuXml(const QList<DanmuComment> &comments);
// The same document as the UTF-8 bytes of the comment file, made element by element without a
// copy of the whole text; empty when no comment gave an element. Safe on any thread.
QByteArray buildDanmuXmlUtf8(const QList<DanmuComment> &comments);
// Whether buildDanmuXml would give a document: some comment has both attributes and text.
bool hasDanmuElements(const QList<DanmuComment> &comments);

// The number of comments in a document: occurrences of "<d".
int countDanmuComments(const QString &document);
int countDanmuComments(const QByteArray &utf8Document);

// Paths the "local" scheme may serve: the comment files this run wrote and the files the user chose.
// GUI thread only (the danmaku manager registers, the scheme handler asks).
class DanmuFileRegistry
{
public:
    static DanmuFileRegistry &instance();

    void registerFile(const QString &path);
    void unregisterFile(const QString &path);
    void clear();
    bool isRegistered(const QString &path) const;
    QStringList registeredFiles() const;

    // The path in the one form used for comparing: absolute, "." and ".." resolved.
    static QString normalisedPath(const QString &path);
    // The page's address of a local file: its file URL with the scheme "local"
    // (C:/cache/a.xml -> local:///C:/cache/a.xml).
    static QUrl localUrl(const QString &path);

private:
    QSet<QString> _paths;
};

// Writes comment documents into one folder under fresh names, remembers every name it produced
// (also of files it failed to fill) and removes those files when asked or when it is destroyed.
class DanmuFileStore
{
public:
    struct SaveResult
    {
        QString path;    // empty on failure
        QString error;   // the message for the user on failure
        bool ok() const { return !path.isEmpty(); }
    };

    explicit DanmuFileStore(const QString &folder);
    // Files whose writing a worker thread has not finished yet are removed by that worker.
    ~DanmuFileStore();
    DanmuFileStore(const DanmuFileStore &) = delete;
    DanmuFileStore &operator=(const DanmuFileStore &) = delete;

    QString folder() const { return _folder; }
    QStringList writtenFiles() const { return _files; }

    // Writes the document as UTF-8 into "Zelvo_Danmaku_{uuid}.xml" and registers it for the
    // "local" scheme. Errors: "Open danmaku file failed", "Write danmaku file failed! Error:<why>".
    SaveResult saveDanmuFile(const QString &document);

    // The same in three steps, so that the bytes can be written on a worker thread: a fresh name,
    // listed at once (a file whose writing is cut short also goes at the end); the writing, which
    // touches nothing of the store; and the registration of a file that was written.
    QString newFilePath();
    class Writer
    {
    public:
        // The message for the user on failure, empty on success. A writer whose store has gone
        // meanwhile removes the file again: nothing would remove it at the end of the run.
        QString write(const QString &path, const QByteArray &utf8) const;

    private:
        friend class DanmuFileStore;
        std::shared_ptr<std::atomic<bool>> _storeGone;
    };
    Writer writer() const;
    void registerWritten(const QString &path);
    // Deletes every written file that still exists and forgets them.
    void removeWrittenFiles();

    // The folder for comment files: $CACHE_DIR, else the system's temporary folder.
    static QString defaultFolder();

private:
    QString _folder;
    QStringList _files;
    std::shared_ptr<std::atomic<bool>> _gone = std::make_shared<std::atomic<bool>>(false);
};
