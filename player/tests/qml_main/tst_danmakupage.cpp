// The danmaku page in the web engine (on the X display): comments come from a file served through the
// "local" scheme, and the settings the player pushes over the web channel change what is drawn.

#include "danmufile.h"
#include "localschemehandler.h"
#include "playerweb.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>
#include <QApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

// Stands in for the danmaku view's relay object: the same signals in the same order.
class PageRelay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int initialized = 0;

signals:
    void load(const QString &path);
    void updateTime(int time);
    void pause();
    void resume();
    void setScrollSpeed(double speed);
    void setScale(double scale);
    void setOpacity(double opacity);
    void setMaxScrollLines(int maxLines);
    void setMaxTopLines(int maxLines);
    void setMaxBottomLines(int maxLines);
    void setBold(bool bold);
    void setBlockedWords(const QString &blockedWords);
    void clear();
    void ready();

public slots:
    void jsInitialized()
    {
        ++initialized;
        emit ready();
    }
};

class ConsolePage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList messages;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        messages << message;
    }
};

class TestDanmakuPage : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QWebEngineView *view = nullptr;
    ConsolePage *page = nullptr;
    QWebChannel *channel = nullptr;
    PageRelay *relay = nullptr;

    QVariant eval(const QString &script)
    {
        QVariant result;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("<no answer>");
        return result;
    }

    // Resizing the view reaches the renderer through the page's size watch.
    void setStageWidth(int width)
    {
        view->resize(width, 600);
    }

    // Comment text of every comment element on the stage.
    QStringList shownTexts()
    {
        return eval("Array.from(document.querySelectorAll('#commentCanvas .cmt')).map(e => e.textContent)")
            .toStringList();
    }

    // A comment file as the player writes it: times in seconds, the mode, white.
    QString writeComments(const QString &name, const QList<QPair<double, QString>> &comments, int mode = 1)
    {
        QList<DanmuComment> list;
        for (const auto &c : comments)
            list.append({QStringLiteral("%1,%2,16777215").arg(c.first).arg(mode), c.second});
        return writeFile(name, buildDanmuXmlUtf8(list));
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        f.close();
        DanmuFileRegistry::instance().registerFile(path);
        return DanmuFileRegistry::localUrl(path).toString();
    }

    QStringList errors() const
    {
        QStringList found;
        for (const QString &m : std::as_const(page->messages)) {
            if (m.startsWith(QLatin1String("Error loading danmaku:")))
                found << m;
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        LocalSchemeHandler::install(this);
        view = new QWebEngineView;
        page = new ConsolePage(view);
        view->setPage(page);
        view->resize(1080, 600);
        view->show();
        channel = new QWebChannel(this);
        relay = new PageRelay(this);
        channel->registerObject(QStringLiteral("danmakuManager"), relay);
        page->setWebChannel(channel);
        QSignalSpy ready(relay, &PageRelay::ready);
        page->load(QUrl(QStringLiteral("qrc:/res/danmaku/danmaku.html")));
        QVERIFY2(ready.wait(30000), qPrintable(page->messages.join('\n')));
        QCOMPARE(relay->initialized, 1);
        QCOMPARE(page->title(), QStringLiteral("弹幕播放器"));
        QTRY_COMPARE(eval("cm.width").toInt(), 1080);
        QVERIFY(page->messages.contains("CommentManager initialized successfully"));
    }

    void init()
    {
        emit relay->setBlockedWords(QString());
        emit relay->setScale(1.0);
        emit relay->setMaxScrollLines(5);
        emit relay->setMaxTopLines(3);
        emit relay->setMaxBottomLines(3);
        emit relay->load(QString());
        QTRY_COMPARE(eval("cm.timeline.length").toInt(), 0);
        page->messages.clear();
    }

    // The file is fetched through "local", parsed, and time steps bring its comments on screen;
    // an empty path empties the screen and the timeline again.
    void loadAndTimeFillTheScreen()
    {
        const QString url = writeComments("a.xml", {{0.5, "first"}, {1.0, "<b>second</b>"}, {30.0, "later"}});
        emit relay->updateTime(0);
        emit relay->load(url);
        QTRY_COMPARE(eval("cm.timeline.length").toInt(), 3);
        emit relay->updateTime(1500);
        QTRY_COMPARE(shownTexts().size(), 2);
        // Markup in a comment is text, never HTML.
        QVERIFY(shownTexts().contains("<b>second</b>"));
        QTest::qWait(500);
        view->grab().save(QStringLiteral(ZELVO_BINARY_DIR "/player-danmaku-page.png"));
        QCOMPARE(eval("document.querySelectorAll('#commentCanvas b').length").toInt(), 0);

        emit relay->load(QString());
        QTRY_COMPARE(shownTexts().size(), 0);
        QCOMPARE(eval("cm.timeline.length").toInt(), 0);
    }

    // A file the player wrote is kept as it is with an index by time, and the renderer holds only
    // the comments around the clock. Played on through steps, jumps and steps back, it takes the
    // same comments at the same moments as a renderer holding the whole file as the provider reads it.
    void ownFileTakesTheSameComments()
    {
        const int count = 20000;
        QList<DanmuComment> list;
        for (int i = 0; i < count; ++i) {
            // Ten minutes, out of time order, with many comments of the same time.
            list.append({QStringLiteral("%1,%2,%3").arg((i * 7919) % 60000 / 100.0).arg(i % 10 ? 1 : 5).arg(i % 5 ? 16777215 : 255),
                         i % 7 ? QStringLiteral("c%1 <&>").arg(i)
                               : QString::fromUtf8("line\r\nbreak\rcr\ttab \"q\" it's &amp; 弹幕 😀 /n %1").arg(i)});
        }
        const QString url = writeFile("whole.xml", buildDanmuXmlUtf8(list));
        emit relay->updateTime(0);
        emit relay->load(url);
        QTRY_VERIFY_WITH_TIMEOUT(eval("cm.timeline.length").toInt() > 0, 30000);

        eval(QStringLiteral("window.reference = null; CommentProvider.XMLProvider('GET', '%1').then(function (doc) {"
                            " var whole = new CommentManager(document.createElement('div'));"
                            " whole.init(); whole.load(new BilibiliFormat.XMLParser().parseMany(doc));"
                            " whole.seek(time); window.reference = whole; }); true")
                 .arg(url));
        QTRY_VERIFY(eval("window.reference !== null").toBool());
        QCOMPARE(eval("window.reference.timeline.length").toInt(), count);
        const QVariantList played = eval(R"JS(
            (function () {
                var steps = [];
                var walk = function (from, to) { for (var t = from; t <= to; t += 40) steps.push(t); };
                walk(40, 90000);            // on past the first window
                walk(300000, 370000);       // a jump ahead
                walk(200000, 204000);       // a jump back
                walk(202500, 206000);       // a small step back
                walk(203000, 210000);       // back by 3 s
                walk(590000, 610000);       // past the last comment
                var key = function (d) { return d.map(function (c) {
                    return [c.stime, c.mode, c.color, c.size, c.text, c.date, c.pool, c.hash, c.dbid].join("|"); }); };
                var mine = [], theirs = [], most = 0;
                cm.send = function (d) { mine.push(key(d)); };
                window.reference.send = function (d) { theirs.push(key(d)); };
                steps.forEach(function (t) {
                    updateTime(t);
                    window.reference.time(t);
                    most = Math.max(most, cm.timeline.length);
                });
                delete cm.send;
                var same = JSON.stringify(mine) === JSON.stringify(theirs);
                return [same, mine.length, most];
            })()
        )JS")
                                        .toList();
        QCOMPARE(played.size(), 3);
        QVERIFY2(played.at(0).toBool(), "the same comments at the same moments");
        QVERIFY(played.at(1).toInt() > 100);
        // The renderer never held much more than its minute and a bit of the ten.
        QVERIFY2(played.at(2).toInt() < count / 4, qPrintable(played.at(2).toString()));
    }

    // A file of the player's own that is not well-formed after all (a character XML does not
    // allow, far into the file) ends as it always has: nothing to show and the error reported.
    void ownFileNotWellFormed()
    {
        QList<DanmuComment> list;
        for (int i = 0; i < 5000; ++i)
            list.append({QStringLiteral("%1,1,16777215").arg(i % 60), QStringLiteral("c%1").arg(i)});
        list[4500].m = QString(QChar(0xffff));
        emit relay->updateTime(0);
        emit relay->load(writeFile("broken.xml", buildDanmuXmlUtf8(list)));
        QTRY_VERIFY_WITH_TIMEOUT(!errors().isEmpty(), 30000);
        QCOMPARE(eval("cm.timeline.length").toInt(), 0);
        emit relay->updateTime(30000);
        QTRY_COMPARE(eval("time").toInt(), 30000);
        QCOMPARE(shownTexts(), QStringList());
    }

    // A file from elsewhere is read whole by the renderer's provider, in the encoding it declares.
    void foreignFileReadWhole()
    {
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><i><chatserver>chat.example</chatserver>"
                               "<d p=\"1.5,1,25,16777215,1600000000,0,abc,7\">caf\xe9</d></i>";
        emit relay->updateTime(0);
        emit relay->load(writeFile("foreign.xml", xml));
        QTRY_COMPARE(eval("cm.timeline.length").toInt(), 1);
        QCOMPARE(eval("cm.timeline[0].text").toString(), QString::fromUtf8("caf\u00e9"));
        QCOMPARE(eval("cm.timeline[0].dbid").toInt(), 7);
        QVERIFY(errors().isEmpty());
    }

    void timeJumps_data()
    {
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("forward by exactly 5 s keeps the comments") << 6500 << false;
        QTest::newRow("forward by more than 5 s clears") << 6501 << true;
        QTest::newRow("backward by more than 5 s clears") << -4000 << true;
        QTest::newRow("small step back keeps them") << 1000 << false;
    }

    void timeJumps()
    {
        QFETCH(int, to);
        QFETCH(bool, cleared);
        const QString url = writeComments("jump.xml", {{1.0, "stays"}});
        emit relay->updateTime(0);
        emit relay->load(url);
        QTRY_COMPARE(eval("cm.timeline.length").toInt(), 1);
        emit relay->pause();   // nothing leaves the screen by itself meanwhile
        emit relay->updateTime(1500);
        QTRY_COMPARE(shownTexts(), QStringList{"stays"});
        emit relay->updateTime(to);
        QTRY_COMPARE(eval("time").toInt(), to);
        QCOMPARE(shownTexts().isEmpty(), cleared);
        emit relay->resume();
    }

    void blockedWords_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("log");
        const QStringList texts{"a spoiler here", "see ep12 now", "a.b literal", "axb", "episode", "SPOILER"};
        QTest::newRow("keyword, expression and literal dot")
            << "spoiler\n/ep\\d+/\r\na.b" << QStringList{"a spoiler here", "see ep12 now", "a.b literal"}
            << QStringList{"axb", "episode", "SPOILER"} << QStringLiteral("已加载 3 个过滤规则");
        QTest::newRow("blank lines and spaces are dropped")
            << "  \n  spoiler  \n\n"
            << QStringList{"a spoiler here"}
            << QStringList{"see ep12 now", "a.b literal", "axb", "episode", "SPOILER"}
            << QStringLiteral("已加载 1 个过滤规则");
        QTest::newRow("only an invalid expression blocks nothing")
            << "/(/" << QStringList{} << texts << QStringLiteral("已加载 0 个过滤规则，跳过 1 个无效规则");
        QTest::newRow("an invalid line beside a valid one")
            << "/[/\nepisode" << QStringList{"episode"}
            << QStringList{"a spoiler here", "see ep12 now", "a.b literal", "axb", "SPOILER"}
            << QStringLiteral("已加载 1 个过滤规则，跳过 1 个无效规则");
        QTest::newRow("empty text removes all blocking") << "" << QStringList{} << texts << QString();
        QTest::newRow("slashes alone are a literal keyword")
            << "//" << QStringList{} << texts << QStringLiteral("已加载 1 个过滤规则");
    }

    // What reaches the screen: the comments pass the page's filter on their way in.
    void blockedWords()
    {
        QFETCH(QString, words);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, shown);
        QFETCH(QString, log);
        emit relay->setBlockedWords("spoiler");   // a rule from before, replaced by the next text
        emit relay->setBlockedWords(words);
        QList<QPair<double, QString>> comments;
        for (const QString &t : hidden + shown)
            comments << qMakePair(1.0, t);
        const QString url = writeComments("blocked.xml", comments);
        emit relay->updateTime(0);
        emit relay->load(url);
        QTRY_COMPARE(eval("cm.timeline.length").toInt(), comments.size());
        emit relay->pause();
        emit relay->updateTime(1500);
        QTRY_VERIFY(!shownTexts().isEmpty() || shown.isEmpty());
        QStringList onScreen = shownTexts();
        onScreen.sort();
        QStringList expected = shown;
        expected.sort();
        QCOMPARE(onScreen, expected);
        if (!log.isEmpty())
            QVERIFY2(page->messages.contains(log), qPrintable(page->messages.join('\n')));
        emit relay->resume();
    }

    void scrollSpeedScale_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("scale");
        QTest::newRow("speed 2 at 1080 px") << 1080 << 2.0 << 0.875;
        QTest::newRow("speed 2 at 2160 px") << 2160 << 2.0 << 1.75;
        QTest::newRow("speed 1 at 1080 px") << 1080 << 1.0 << 1.75;
    }

    // The renderer's global scale follows the page width and the speed factor divides it.
    void scrollSpeedScale()
    {
        QFETCH(int, width);
        QFETCH(double, speed);
        QFETCH(double, scale);
        setStageWidth(width);
        QTRY_COMPARE(eval("cm.width").toInt(), width);
        emit relay->setScrollSpeed(speed);
        QTRY_COMPARE(eval("cm.options.global.scale").toDouble(), scale);
        setStageWidth(1080);
        QTRY_COMPARE(eval("cm.width").toInt(), 1080);
    }

    void lineLimitsAndSize()
    {
        emit relay->setMaxTopLines(0);
        emit relay->setScale(1.5);
        QTRY_COMPARE(eval("scale").toDouble(), 1.5);
        const QString url = writeComments("top.xml", {{1.0, "top one"}}, 5);
        emit relay->updateTime(0);
        emit relay->load(url);
        QTRY_COMPARE(eval("cm.timeline.length").toInt(), 1);
        emit relay->updateTime(1500);
        // A limit of 0 lines lets no top comment stay; a scaled one would be 25 x 1.5 px.
        QTRY_COMPARE(eval("cm.runline.length").toInt(), 0);

        emit relay->setMaxTopLines(3);
        const QString url2 = writeComments("top2.xml", {{1.0, "top two"}}, 5);
        emit relay->updateTime(0);
        emit relay->load(url2);
        QTRY_COMPARE(eval("cm.timeline.length").toInt(), 1);
        emit relay->pause();
        emit relay->updateTime(1500);
        QTRY_COMPARE(eval("cm.runline.length").toInt(), 1);
        QCOMPARE(eval("cm.runline[0].size").toDouble(), 37.5);
        emit relay->resume();
    }

    void cleanupTestCase()
    {
        delete view;
    }

    void boldAndOpacity()
    {
        emit relay->setBold(true);
        emit relay->setOpacity(0.5);
        QTRY_COMPARE(eval("cm.options.global.className").toString(), QStringLiteral("cmt bold"));
        QCOMPARE(eval("cm.options.global.opacity").toDouble(), 0.5);
        emit relay->setBold(false);
        emit relay->setOpacity(1.0);
        QTRY_COMPARE(eval("cm.options.global.className").toString(), QStringLiteral("cmt"));
        // The style sheet draws the bold class in bold.
        QVERIFY(eval("Array.from(document.styleSheets).some(s => Array.from(s.cssRules).some("
                     "r => r.selectorText && r.selectorText.includes('.bold') && r.style.fontWeight === 'bold'))")
                    .toBool());
    }
};

int main(int argc, char *argv[])
{
    // The web engine with the switches the player gives it.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", player_web::chromiumFlags(QProcessEnvironment::systemEnvironment()));
    QWebEngineUrlScheme scheme("local");
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed
                    | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    TestDanmakuPage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_danmakupage.moc"
