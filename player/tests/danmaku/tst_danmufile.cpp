// Comment documents (golden files), the store that writes them, and the rules of the "local"
// scheme: which addresses name which files and which requests are served.
#include "danmufile.h"
#include "localschemehandler.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The name is appended to the golden folder under TEST_SOURCE_DIR, so the files are read from the
// source tree. If one cannot be opened, a text naming it is returned, and the comparison in
// documents() then fails showing that name rather than an empty string.
QString golden(const QString &name)
{
    QFile f(QStringLiteral(TEST_SOURCE_DIR "/golden/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing golden file %1>").arg(name);
    return QString::fromUtf8(f.readAll());
}

// The bytes come back raw, without text mode, so a byte-order mark or a changed line end would
// show in a comparison. A file that cannot be opened gives "<unreadable>", which differs from
// every content expected here.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}   // namespace

// Qt Test runs the private slots in the order they are declared and calls a test once for each row
// of its _data partner. DanmuFileRegistry is one instance shared by all of them, and a
// QTemporaryDir does not reset it. The tests that register files must therefore leave it empty,
// because the open-failure and late-writer tests check that nothing is registered at their end.
class TestDanmuFile : public QObject
{
    Q_OBJECT
private slots:
    void escape_data();
    void escape();
    void commentElement_data();
    void commentElement();
    void documents_data();
    void documents();
    void utf8Documents_data();
    void utf8Documents();

    void storeWritesAndRemoves();
    void storeReportsOpenFailure();
    void writerOfAStoreThatWentRemovesItsFile();

    void pathFromUrl_data();
    void pathFromUrl();
    void requests_data();
    void requests();
    void removedFileIsNotFound();
};

void TestDanmuFile::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("markup characters") << "a<b>&\"c\""
                                       << "a&lt;b&gt;&amp;&quot;c&quot;";
    // The ampersand is escaped wherever it stands, so "&amp;" becomes "&amp;amp;" and a reader of
    // the XML gets back exactly the five characters the comment held.
    QTest::newRow("an entity is escaped again, not kept") << "&amp;"
                                                          << "&amp;amp;";
    QTest::newRow("apostrophe stays") << "it's"
                                      << "it's";
    // U+0001, U+001F and U+007F are dropped without a replacement. Tab, line feed and carriage
    // return are the control characters that must survive, so a filter on "below 0x20" alone would
    // fail this row.
    QTest::newRow("control characters go, tab/LF/CR stay") << QString::fromUtf8("a\x01\tb\nc\rd\x1f\x7f") << "a\tb\nc\rd";
    // The emoji is two UTF-16 code units and U+00A0 lies just above the control range. Neither may
    // be dropped, split or turned into an entity.
    QTest::newRow("non-ASCII stays") << QString::fromUtf8("弹幕 😀 é\u00a0") << QString::fromUtf8("弹幕 😀 é\u00a0");
    // These would be altered if the text were put through QString::arg() as part of a pattern, so
    // this row guards the way the element is assembled.
    QTest::newRow("placeholder text stays literal") << "%1 %9"
                                                    << "%1 %9";
}

void TestDanmuFile::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(escapeDanmuText(text), escaped);
}

// The written p attribute has eight fields: time, mode, size, colour and four zeros. A field that
// is missing or does not parse takes its own default, which are 0, 1, 25 and 16777215 in that
// order, without affecting its neighbours.
void TestDanmuFile::commentElement_data()
{
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("element");   // empty: no element

    // With four fields the third is the colour, so 16777215 lands in fourth place and the size is
    // filled in as 25. The "abc" is not carried over.
    QTest::newRow("service form with an unused fourth field")
        << "12.5,1,16777215,abc"
        << "Hi & bye"
        << "<d p=\"12.5,1,25,16777215,0,0,0,0\">Hi &amp; bye</d>";
    // With nine fields the size comes third and the colour fourth: 36 and 255 are kept, and the
    // five fields after them give way to the four zeros.
    QTest::newRow("nine-field Bilibili form") << "1.5,5,36,255,1234,0,abc,1,10"
                                              << "x"
                                              << "<d p=\"1.5,5,36,255,0,0,0,0\">x</d>";
    QTest::newRow("a time alone") << "7"
                                  << "x"
                                  << "<d p=\"7,1,25,16777215,0,0,0,0\">x</d>";
    QTest::newRow("nothing parses") << "x,y,z"
                                    << "x"
                                    << "<d p=\"0,1,25,16777215,0,0,0,0\">x</d>";
    // Colour 0 parses, yet it is replaced by 16777215. This is a rule about the value, separate
    // from the default for a colour that cannot be read.
    QTest::newRow("black is written as white") << "1,1,0"
                                               << "x"
                                               << "<d p=\"1,1,25,16777215,0,0,0,0\">x</d>";
    QTest::newRow("-1 is written as white") << "1,1,-1"
                                            << "x"
                                            << "<d p=\"1,1,25,16777215,0,0,0,0\">x</d>";
    // The time is printed with six significant digits, not a fixed number of decimals: 3725.456
    // becomes 3725.46, so large times lose precision first.
    QTest::newRow("six significant digits") << "3725.456,1,255"
                                            << "x"
                                            << "<d p=\"3725.46,1,25,255,0,0,0,0\">x</d>";
    // The same number format switches to an exponent for very small values, so 0.00001 is written
    // as 1e-05.
    QTest::newRow("tiny times in exponent form") << "0.00001,1,255"
                                                 << "x"
                                                 << "<d p=\"1e-05,1,25,255,0,0,0,0\">x</d>";
    QTest::newRow("spaces around fields") << " 2.5 , 4 , 65280 "
                                          << "x"
                                          << "<d p=\"2.5,4,25,65280,0,0,0,0\">x</d>";
    // 4294967296 is 2 to the power 32, one more than an unsigned 32-bit number holds. It must not
    // wrap round to 0 or be cut off.
    QTest::newRow("colour past 32 bits takes the default") << "1,1,4294967296"
                                                           << "x"
                                                           << "<d p=\"1,1,25,16777215,0,0,0,0\">x</d>";
    QTest::newRow("hexadecimal colour takes the default") << "1,1,0xFF0000"
                                                          << "x"
                                                          << "<d p=\"1,1,25,16777215,0,0,0,0\">x</d>";
    QTest::newRow("infinite time takes the default") << "inf,1,255"
                                                     << "x"
                                                     << "<d p=\"0,1,25,255,0,0,0,0\">x</d>";
    // Empty parts count as fields. Were they skipped, only eight would remain and 255 would no
    // longer stand in the colour's place. Here the size falls back to 25 and the colour is still
    // read as 255.
    QTest::newRow("nine fields with an empty size") << "1,1,,255,0,0,0,0,0"
                                                    << "x"
                                                    << "<d p=\"1,1,25,255,0,0,0,0\">x</d>";
    // Whether there is an element is decided on the text as received, before control characters
    // are dropped. The two characters here vanish in escaping, but the element stays with an empty
    // body.
    QTest::newRow("only control characters still give an element") << "1,1,255" << QString::fromUtf8("\x01\x02")
                                                                   << "<d p=\"1,1,25,255,0,0,0,0\"></d>";
    QTest::newRow("empty attributes") << ""
                                      << "x"
                                      << "";
    QTest::newRow("empty text") << "1,1,255"
                                << ""
                                << "";
}

// An empty expected element stands for "no value", so presence is compared first. The contents are
// compared only when there is something to dereference.
void TestDanmuFile::commentElement()
{
    QFETCH(QString, p);
    QFETCH(QString, m);
    QFETCH(QString, element);
    const std::optional<QString> made = danmuCommentToXml(DanmuComment{p, m});
    QCOMPARE(made.has_value(), !element.isEmpty());
    if (made)
        QCOMPARE(*made, element);
}

void TestDanmuFile::documents_data()
{
    QTest::addColumn<QList<DanmuComment>>("comments");
    QTest::addColumn<QString>("goldenFile");   // empty: no document
    QTest::addColumn<int>("elements");

    // Two of the ten comments are dropped, the one with empty attributes and the one with empty
    // text, which leaves the 8 elements expected. The " , , " entry stays: its attributes are not
    // empty, merely unreadable, so it is written with all four defaults and an empty body.
    QTest::newRow("mixed edge cases") << QList<DanmuComment>{
        {"12.5,1,16777215,abc", "Hi & bye"},
        {"", "dropped: no attributes"},
        {"1.5,5,36,255,1234,0,abc,1,10", "nine fields"},
        {"7", "only a time"},
        {"x,y,z", "nothing parses"},
        {"3725.456,4,0", "black is white"},
        {"1,1,1", ""},
        {" , , ", QString::fromUtf8("\x01\x02\x1f\x7f")},
        {"0.00001,1,-1", "<b>\"quoted\"</b> it's %1 &amp;"},
        {" 10800.1 , 1 , 65280 ", QString::fromUtf8("弹幕 😀 tab\there\x0b")},
    } << "mixed.xml" << 8;
    QTest::newRow("one element among empty ones")
        << QList<DanmuComment>{{"1,1,1", ""}, {"", "text"}, {"2", "only survivor"}} << "one.xml" << 1;
    // A list that is not empty can still yield no element. The builder then returns no document at
    // all instead of a root with nothing in it, just as for an empty list.
    QTest::newRow("all without text") << QList<DanmuComment>{{"1,1,1", ""}, {"2,1,1", ""}} << "" << 0;
    QTest::newRow("no comments") << QList<DanmuComment>{} << "" << 0;
}

// The builder's output is compared whole with the golden file, so a change in header, order or
// spacing fails too. The element count is then read back from the document text rather than taken
// from the builder.
void TestDanmuFile::documents()
{
    QFETCH(QList<DanmuComment>, comments);
    QFETCH(QString, goldenFile);
    QFETCH(int, elements);
    const std::optional<QString> doc = buildDanmuXml(comments);
    QCOMPARE(doc.has_value(), !goldenFile.isEmpty());
    if (!doc)
        return;
    QCOMPARE(*doc, golden(goldenFile));
    QCOMPARE(countDanmuComments(*doc), elements);
}

void TestDanmuFile::utf8Documents_data()
{
    QTest::addColumn<QList<DanmuComment>>("comments");

    QTest::newRow("the golden cases") << QList<DanmuComment>{
        {"12.5,1,16777215,abc", "Hi & bye"}, {"", "no attributes"}, {"1.5,5,36,255,1234,0,abc,1,10", "nine"}, {" , , ", QString::fromUtf8("\x01\x02\x1f\x7f")}, {"0.00001,1,-1", "<b>\"quoted\"</b> it's %1 &amp;"}, {"1,1,1", ""}, {" 10800.1 , 1 , 65280 ", QString::fromUtf8("弹幕 😀 tab\there\x0b")}};
    // Texts no well-formed UTF-16 or XML would hold still give the bytes the whole text gives.
    QTest::newRow("odd code units") << QList<DanmuComment>{
        {"1", QString(QChar(0xd83d))},                            // a high surrogate alone at the end
        {"2", QString(QChar(0xde00)) + QStringLiteral("x")},      // a low surrogate alone
        {"3", QString(QChar(0xffff)) + QString(QChar(0xfffe))},   // not characters
        {"4", QString(QChar(0)) + QStringLiteral("after nul")}};
    QTest::newRow("only empty ones") << QList<DanmuComment>{{"1,1,1", ""}, {"", "text"}};
    QTest::newRow("none") << QList<DanmuComment>{};
    QList<DanmuComment> many;
    // The fields vary with i: i = 1501 gives "61.1,1,46531" with "<1501> & more", and i = 1500
    // gives "60.0,4,46500" with the non-ASCII text. The largest product, 49999 * 31 = 1549969,
    // fits an int. Colour 0 at i = 0 also passes through the rule for black.
    for (int i = 0; i < 50000; ++i)
        many.append({QStringLiteral("%1.%2,%3,%4").arg(i % 1440).arg(i % 100).arg(i % 3 ? 1 : 4).arg(i * 31 % 16777216),
                     i % 2 ? QStringLiteral("<%1> & more").arg(i) : QString::fromUtf8("第%1条 😀").arg(i)});
    QTest::newRow("50,000 comments") << many;
}

// The file's bytes, made element by element, are those of the whole document text in UTF-8.
void TestDanmuFile::utf8Documents()
{
    QFETCH(QList<DanmuComment>, comments);
    const std::optional<QString> doc = buildDanmuXml(comments);
    const QByteArray bytes = buildDanmuXmlUtf8(comments);
    QCOMPARE(hasDanmuElements(comments), doc.has_value());
    QCOMPARE(bytes, doc ? doc->toUtf8() : QByteArray());
    QCOMPARE(countDanmuComments(bytes), doc ? countDanmuComments(*doc) : 0);
}

void TestDanmuFile::storeWritesAndRemoves()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString doc = golden("mixed.xml");
    QStringList paths;
    {
        // The inner block ends the store's life before the checks below, since it is the
        // destructor that removes the files.
        DanmuFileStore store(dir.path());
        for (int i = 0; i < 2; ++i) {
            const DanmuFileStore::SaveResult saved = store.saveDanmuFile(doc);
            QVERIFY2(saved.ok(), qPrintable(saved.error));
            paths << saved.path;
            // Both sides are made absolute before comparing, so a temporary folder given in
            // another form does not fail the test.
            QCOMPARE(QFileInfo(saved.path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
            // The name carries a UUID in braces with lower-case hexadecimal digits. The braces are
            // escaped in the pattern because they would otherwise be read as a repeat count.
            QVERIFY(QRegularExpression("^Zelvo_Danmaku_\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}\\.xml$")
                        .match(QFileInfo(saved.path).fileName())
                        .hasMatch());
            QCOMPARE(readFile(saved.path), doc.toUtf8());   // UTF-8, no byte-order mark
            QVERIFY(DanmuFileRegistry::instance().isRegistered(saved.path));
        }
        QVERIFY(paths[0] != paths[1]);   // never overwritten
        // The store lists its files in the order they were saved, and its clean-up depends on this
        // list.
        QCOMPARE(store.writtenFiles(), paths);

        // A file the user chose is registered but never removed by the store.
        const QString chosen = dir.filePath("chosen.xml");
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(doc.toUtf8());
        f.close();
        // Registering goes straight to the registry, past the store, so the path is not in
        // writtenFiles() and the destructor has no reason to touch it.
        DanmuFileRegistry::instance().registerFile(chosen);
        QFile::remove(paths[1]);   // already gone at the end: skipped
    }
    QVERIFY(!QFile::exists(paths[0]));
    QVERIFY(!DanmuFileRegistry::instance().isRegistered(paths[0]));
    QVERIFY(QFile::exists(dir.filePath("chosen.xml")));
    // chosen.xml is still registered here, as the store took out only its own files. Left in the
    // list, it would break the next test's check for an empty registry.
    DanmuFileRegistry::instance().clear();
}

void TestDanmuFile::storeReportsOpenFailure()
{
    QTemporaryDir dir;
    // The folder is a regular file: nothing can be created inside it.
    const QString notAFolder = dir.filePath("plain");
    QFile f(notAFolder);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    // Constructing the store on a bad folder reports nothing; the failure first shows in the
    // result of saveDanmuFile().
    DanmuFileStore store(notAFolder);
    const DanmuFileStore::SaveResult saved = store.saveDanmuFile(QStringLiteral("<i/>"));
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error, QStringLiteral("Open danmaku file failed"));
    QCOMPARE(store.writtenFiles().size(), 1);   // listed all the same, for the clean-up
    // A path is registered only once its file could be written, so a failed save must leave the
    // registry empty while the store is still alive.
    QVERIFY(DanmuFileRegistry::instance().registeredFiles().isEmpty());
}

// A file written on a worker after the end of the run is removed by that worker: the store, which
// removes the run's files, is gone.
void TestDanmuFile::writerOfAStoreThatWentRemovesItsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The store is held by pointer so that it can be destroyed in the middle of the test while the
    // writer lives on.
    auto store = std::make_unique<DanmuFileStore>(dir.path());
    const QString kept = store->newFilePath();
    const QString late = store->newFilePath();
    QCOMPARE(store->writtenFiles(), (QStringList{kept, late}));   // listed before anything is written
    // The writer is taken while the store exists and must stay usable after it. It therefore has
    // to learn of the store's end without reaching into the destroyed object.
    const DanmuFileStore::Writer writer = store->writer();
    // An empty string means the write succeeded. Writing does not make the file available to the
    // scheme; registerWritten() is a separate step.
    QCOMPARE(writer.write(kept, "<i/>"), QString());
    store->registerWritten(kept);
    QVERIFY(DanmuFileRegistry::instance().isRegistered(kept));
    QCOMPARE(readFile(kept), QByteArray("<i/>"));

    store.reset();
    QVERIFY(!QFile::exists(kept));
    // The late write still reports success, because the removal is not an error. No file is left,
    // and since registerWritten() was not called for it, the registry is empty as well.
    QCOMPARE(writer.write(late, "<i/>"), QString());
    QVERIFY(!QFile::exists(late));
    QVERIFY(DanmuFileRegistry::instance().registeredFiles().isEmpty());
}

void TestDanmuFile::pathFromUrl_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path");
    // The path of this URL is "/C:/cache/...". The slash before the drive letter has to go, while
    // the next row shows that a POSIX path keeps its own.
    QTest::newRow("drive path") << QUrl("local:///C:/cache/Zelvo_Danmaku_x.xml") << "C:/cache/Zelvo_Danmaku_x.xml";
    QTest::newRow("posix path") << QUrl("local:///tmp/a.xml") << "/tmp/a.xml";
    QTest::newRow("escaped space") << QUrl("local:///tmp/my%20file.xml") << "/tmp/my file.xml";
    // Decoding once turns %25 into a percent sign and gives "a%20b.xml". A second pass would give
    // "a b.xml", which is the name of another file.
    QTest::newRow("literal %20 in the name is decoded once") << QUrl("local:///tmp/a%2520b.xml") << "/tmp/a%20b.xml";
    QTest::newRow("non-ASCII name") << QUrl("local:///tmp/%E5%BC%B9.xml") << QString::fromUtf8("/tmp/弹.xml");
}

void TestDanmuFile::pathFromUrl()
{
    QFETCH(QUrl, url);
    QFETCH(QString, path);
    QCOMPARE(LocalSchemeHandler::pathFromUrl(url), path);
}

// Each row gives either a file below the temporary folder, whose URL is built by localUrl(), or a
// complete address. The outcome is stored as an int and compared as one.
void TestDanmuFile::requests_data()
{
    QTest::addColumn<QString>("fileName");   // below the test folder; "" for the address as given
    QTest::addColumn<QString>("address");    // used when fileName is empty
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QUrl>("initiator");
    QTest::addColumn<int>("outcome");
    using R = LocalSchemeHandler::Resolution;
    const QUrl page("qrc:///res/danmaku/danmaku.html");

    QTest::newRow("registered file from the danmaku page") << "a.xml"
                                                           << "" << true << page << int(R::Serve);
    QTest::newRow("registered file, program navigation") << "a.xml"
                                                         << "" << true << QUrl() << int(R::Serve);
    // localUrl() has to encode the percent sign as well as the space, so that pathFromUrl() gets
    // back the very name that was registered.
    QTest::newRow("name with spaces and a literal %20") << "my file%20x.xml"
                                                        << "" << true << page << int(R::Serve);
    // The file exists and lies in the same folder as a.xml, so this shows that registering admits
    // single files and not their folder.
    QTest::newRow("unregistered file beside a registered one") << "b.xml"
                                                               << "" << false << page << int(R::Denied);
    QTest::newRow("system file") << ""
                                 << "local:///etc/passwd" << false << page << int(R::Denied);
    QTest::newRow("dot segments do not escape the registry") << ""
                                                             << "local:///tmp/../etc/passwd" << false << page
                                                             << int(R::Denied);
    // Being registered is not enough: the page that asks is checked too, and an http page is
    // refused even on the local machine.
    QTest::newRow("registered file asked by a web page") << "a.xml"
                                                         << "" << true << QUrl("http://127.0.0.1:8/")
                                                         << int(R::Denied);
    // The folder passes the checks of the registry and of existence and fails only on opening,
    // hence OpenFailed and not Denied or NotFound.
    QTest::newRow("registered folder is no regular file") << "folder"
                                                          << "" << true << page << int(R::OpenFailed);
    // The address is unregistered as well, yet the outcome is InvalidScheme, so the scheme is
    // judged before the registry is asked.
    QTest::newRow("another scheme") << ""
                                    << "file:///etc/passwd" << false << page << int(R::InvalidScheme);
}

void TestDanmuFile::requests()
{
    QFETCH(QString, fileName);
    QFETCH(QString, address);
    QFETCH(bool, registered);
    QFETCH(QUrl, initiator);
    QFETCH(int, outcome);
    using R = LocalSchemeHandler::Resolution;

    QTemporaryDir dir;
    const QByteArray content = golden("one.xml").toUtf8();
    for (const QString &name : {QStringLiteral("a.xml"), QStringLiteral("b.xml"), QStringLiteral("my file%20x.xml")}) {
        // The file object ends with each pass of the loop, which closes it and flushes the content
        // before anything is resolved.
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QVERIFY(QDir(dir.path()).mkdir("folder"));

    // Clearing first makes the row independent of the rows before it. The registry then holds
    // a.xml and, where the row asks for it, the file under test.
    DanmuFileRegistry::instance().clear();
    DanmuFileRegistry::instance().registerFile(dir.filePath("a.xml"));   // always one file in the list
    QUrl url(address);
    if (!fileName.isEmpty()) {
        url = DanmuFileRegistry::localUrl(dir.filePath(fileName));
        if (registered)
            DanmuFileRegistry::instance().registerFile(dir.filePath(fileName));
    } else if (registered) {
        DanmuFileRegistry::instance().registerFile(LocalSchemeHandler::pathFromUrl(url));
    }
    QCOMPARE(url.scheme(), url.scheme() == "file" ? QStringLiteral("file") : QStringLiteral("local"));

    const LocalSchemeHandler::Resolution r = LocalSchemeHandler::resolve(url, initiator);
    QCOMPARE(int(r.outcome), outcome);
    // A file is handed over only with Serve. It arrives already open and at its start, so reading
    // it gives the whole content.
    QCOMPARE(bool(r.file), outcome == int(R::Serve));
    if (r.file)
        QCOMPARE(r.file->readAll(), content);
    if (outcome == int(R::InvalidScheme))
        QCOMPARE(r.message, QStringLiteral("Scheme invalid"));
    // Only the beginning is compared, because the text after "Error: " comes from the operating
    // system and varies.
    if (outcome == int(R::OpenFailed))
        QVERIFY(r.message.startsWith(QStringLiteral("Cannot open danmaku file: ") + dir.filePath(fileName) + ". Error: "));
    if (outcome == int(R::Denied))
        QVERIFY(r.message.isEmpty());   // a refused page learns nothing of the file
    DanmuFileRegistry::instance().clear();
}

void TestDanmuFile::removedFileIsNotFound()
{
    // The folder is declared before the store and so outlives it, which lets the store's clean-up
    // run while the folder still exists.
    QTemporaryDir dir;
    DanmuFileStore store(dir.path());
    const DanmuFileStore::SaveResult saved = store.saveDanmuFile(golden("one.xml"));
    QVERIFY(saved.ok());
    // The file is deleted behind the registry's back and its path stays registered. The request
    // therefore passes that check and ends in NotFound; an unregistered path would be Denied and
    // would tell the page nothing.
    QFile::remove(saved.path);
    const LocalSchemeHandler::Resolution r =
        LocalSchemeHandler::resolve(DanmuFileRegistry::localUrl(saved.path), QUrl("qrc:///res/danmaku/danmaku.html"));
    QCOMPARE(int(r.outcome), int(LocalSchemeHandler::Resolution::NotFound));
    QCOMPARE(r.message, QStringLiteral("Danmaku file not found:") + saved.path);
}

// This main creates a QCoreApplication only, so the tests run without a display. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDanmuFile)
#include "tst_danmufile.moc"
