// The folders of the program's own (the player's start-up files in "cache/player", the caches):
// a way to them through links the user made to folders of the user's own is followed, as the
// system follows it (the caches moved to another disk); a way another account could have
// planted or could change is not used: nothing is emptied there, nothing made private.
#include "utils/own_folder.h"

#include "failuretexts/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// How "support/cache" is reached.
enum class Way {
    realFolders,                 // no link
    usersLink,                   // a link to a folder on another disk
    chainOfLinks,                // a link to a link to it
    relativeLink,                // "../disk/zelvo-cache"
    linkIntoAnOpenFolder,        // to a folder inside one every account may write to
    openTarget,                  // to a folder every account may write to
    groupWritableOnTheWay,       // "support" writable by its group, which others are in
    privateGroupOnTheWay,        // "support" writable by its group, whose one member is the user
    stickyFolder,                // to the user's folder inside one like /tmp
    othersLinkInAStickyFolder,   // through a link another account made there
    othersFolderOnTheWay,        // to a folder inside one of another account
    loopOfLinks,                 // never ends
};

constexpr uid_t kNobody = 65534;

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool giveToNobody(const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

// Root's group, whose one member is root; "nogroup", that of "nobody" and other accounts.
bool setGroup(const QString &path, gid_t group)
{
    return ::lchown(QFile::encodeName(path).constData(), uid_t(-1), group) == 0;
}

bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("keep") == 4;
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}   // namespace

Q_DECLARE_METATYPE(Way)

class TestOwnFolder : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _root;

    QString at(const QString &relative) const { return QDir(_root->path()).filePath(relative); }
    // The same place with no link in it, as the walk names it.
    QString real(const QString &relative) const
    {
        return QDir(QDir(_root->path()).canonicalPath()).filePath(relative);
    }

    // Lays the way out; gives the folder "support/cache" stands for, or {} when it cannot.
    QString layOut(Way way)
    {
        QDir().mkpath(at("support"));
        const QString cache = at("support/cache");
        const QString disk = at("disk/zelvo-cache");
        switch (way) {
        case Way::realFolders:
            QDir().mkpath(cache);
            return cache;
        case Way::usersLink:
        case Way::openTarget:
        case Way::othersFolderOnTheWay:
            QDir().mkpath(disk);
            if (way == Way::openTarget && !setMode(disk, 0777))
                return {};
            if (way == Way::othersFolderOnTheWay && !giveToNobody(at("disk")))
                return {};
            return makeLink(disk, cache) ? disk : QString();
        case Way::chainOfLinks:
            QDir().mkpath(disk);
            return makeLink(disk, at("hop")) && makeLink(at("hop"), cache) ? disk : QString();
        case Way::relativeLink:
            QDir().mkpath(disk);
            return makeLink(QStringLiteral("../disk/zelvo-cache"), cache) ? disk : QString();
        case Way::linkIntoAnOpenFolder:
            QDir().mkpath(at("open/zelvo-cache"));
            return setMode(at("open"), 0777) && makeLink(at("open/zelvo-cache"), cache) ? at("open/zelvo-cache")
                                                                                        : QString();
        case Way::groupWritableOnTheWay:
        case Way::privateGroupOnTheWay:
            QDir().mkpath(cache);
            return setGroup(at("support"), way == Way::privateGroupOnTheWay ? 0 : kNobody) && setMode(at("support"), 0770)
                ? cache
                : QString();
        case Way::stickyFolder:
            QDir().mkpath(at("shared/zelvo-cache"));
            return setMode(at("shared"), 01777) && makeLink(at("shared/zelvo-cache"), cache) ? at("shared/zelvo-cache")
                                                                                             : QString();
        case Way::othersLinkInAStickyFolder:
            QDir().mkpath(disk);
            QDir().mkpath(at("shared"));
            return setMode(at("shared"), 01777) && makeLink(disk, at("shared/theirs")) && giveToNobody(at("shared/theirs"))
                    && makeLink(at("shared/theirs"), cache)
                ? disk
                : QString();
        case Way::loopOfLinks:
            QDir().mkpath(disk);
            return makeLink(at("loop2"), at("loop1")) && makeLink(at("loop1"), at("loop2"))
                    && makeLink(at("loop1"), cache)
                ? disk
                : QString();
        }
        return {};
    }

private slots:
    // Folders are made writable by their owner alone unless a row says otherwise.
    void initTestCase() { ::umask(022); }
    void init()
    {
        _root = std::make_unique<QTemporaryDir>();
        QVERIFY(_root->isValid());
    }
    void cleanup() { _root.reset(); }

    void wayToTheFolder_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("untrusted");   // the place refused, relative to the root; {} when none
        QTest::addColumn<bool>("needsRoot");      // only root can give an entry to another account
        QTest::newRow("real folders") << Way::realFolders << QString() << false;
        QTest::newRow("the user's link to the user's folder") << Way::usersLink << QString() << false;
        QTest::newRow("a chain of the user's links") << Way::chainOfLinks << QString() << false;
        QTest::newRow("a relative link") << Way::relativeLink << QString() << false;
        QTest::newRow("to the user's folder in a sticky folder like /tmp") << Way::stickyFolder << QString() << false;
        QTest::newRow("into a folder all may write to") << Way::linkIntoAnOpenFolder << "open" << false;
        QTest::newRow("to a folder all may write to") << Way::openTarget << "disk/zelvo-cache" << false;
        QTest::newRow("a loop of links") << Way::loopOfLinks << "loop2" << false;
        QTest::newRow("a folder on the way a group of others may write to") << Way::groupWritableOnTheWay << "support"
                                                                            << true;
        QTest::newRow("a folder on the way the user's own group may write to") << Way::privateGroupOnTheWay << QString()
                                                                               << true;
        QTest::newRow("another account's link in a sticky folder") << Way::othersLinkInAStickyFolder << "shared/theirs"
                                                                   << true;
        QTest::newRow("to a folder inside another account's") << Way::othersFolderOnTheWay << "disk" << true;
    }
    void wayToTheFolder()
    {
        QFETCH(Way, way);
        QFETCH(QString, untrusted);
        QFETCH(bool, needsRoot);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("only root can give a file to another account");
        const QString target = layOut(way);
        QVERIFY2(!target.isEmpty(), "the way could not be laid out");
        QVERIFY(writeFile(QDir(target).filePath("precious.txt")));
        QVERIFY(writeFile(QDir(target).filePath("player/1700000000000.json")));
        QVERIFY(setMode(QDir(target).filePath("player"), 0755));
        const QString folder = at("support/cache/player");

        const QString refusal = own_folder::untrustedPlace(folder);
        QCOMPARE(refusal, untrusted.isEmpty() ? QString() : failuretexts::folderNotTrusted(folder, real(untrusted)));

        own_folder::clear(folder);
        QVERIFY2(QFile::exists(QDir(target).filePath("precious.txt")), "a file beside the folder went");
        QCOMPARE(QFile::exists(QDir(target).filePath("player/1700000000000.json")), !untrusted.isEmpty());

        QCOMPARE(own_folder::makePrivate(folder), refusal);
        if (untrusted.isEmpty()) {
            QCOMPARE(modeOf(QDir(target).filePath("player")), mode_t(0700));
            QVERIFY2(!QFileInfo(folder).isSymLink() && QFileInfo(folder).isDir(), "the folder was not made");
        } else {
            QCOMPARE(modeOf(QDir(target).filePath("player")), mode_t(0755));
        }
    }

    // A folder in the folder's own place that another account made (in /tmp, say) stays theirs:
    // it is not used, though the way to it is sound.
    void anotherAccountsFolderIsNotMadePrivate()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another account");
        const QString folder = at("shared/zelvo-player");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(setMode(at("shared"), 01777) && setMode(folder, 0777));
        QVERIFY(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody) == 0);
        QCOMPARE(own_folder::makePrivate(folder), failuretexts::folderNotTrusted(folder, folder));
        QCOMPARE(modeOf(folder), mode_t(0777));
        static_cast<void>(::chown(QFile::encodeName(folder).constData(), ::geteuid(), ::getegid()));
    }
};

QTEST_GUILESS_MAIN(TestOwnFolder)
#include "tst_own_folder.moc"
