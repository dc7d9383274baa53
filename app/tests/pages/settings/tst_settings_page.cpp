// The settings screen shown by the router in the page harness, driven by clicks and keys: each
// control changes exactly its key in the stored "appConfig" (and the rebuilt page shows it), menus
// with an unmatched value stay empty, the theme reaches the shell, cache sizes and clearing, the
// colour, preferred version and danmaku address dialogs, mpv.conf opened in the editor, the Trakt
// row against the fake Trakt service, backup to a local file and restore, and WebDAV through a real
// apache2 when the machine has it. Screenshots of every section open, dark and light.
#include "page_harness.h"

#include "apache_dav.h"
#include "trakt_test_support.h"
#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/global/window_helper.h"
#include "common/cache/image_cache_manager.h"
#include "common/router/app_shell.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/trakt_cubit.h"
#include "models/local/data_protection.h"
#include "pages/settings/settings_view.h"
#include "resourcefont.h"
#include "s.h"
#include "utils/json.h"

#include <QDesktopServices>
#include <QDir>
#include <QFontMetrics>
#include <QPointer>
#include <QFile>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Records what the screen hands to the system's opener.
class OpenRecorder : public QObject
{
    Q_OBJECT
public:
    // Emptied by init() before each test function and each data row, so a test can expect exactly
    // one entry after its click.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by the name "open" given to setUrlHandler() in initTestCase(),
    // so it has to stay a slot taking one const QUrl &. A renamed slot would still compile and
    // then receive nothing.
    void open(const QUrl &url) { opened.append(url); }
};

// The program's tray icon, in a tray host or not.
class SettingsTray : public TrayBackend
{
public:
    // The answer is fixed for the life of the object. A test that wants the other answer passes a
    // new SettingsTray to WindowHelper::init(), as closeToTrayIsOfferedOnlyWithATray() does.
    explicit SettingsTray(bool available)
        : _available(available) {}
    bool isAvailable() const override { return _available; }
    void setIcon(const QString &) override {}
    void setToolTip(const QString &) override {}
    void setMenu(const QList<TrayMenuEntry> &) override {}
    void popUpMenu() override {}

private:
    bool _available;
};

// Makes the missing parent folders and writes `bytes` letters x, replacing an earlier file of that
// name. The size is the point: cacheSizes() writes 2048 bytes and expects the text "2 KB". A
// failure ends the whole run through qFatal, since the checks that follow would measure the wrong
// thing.
void writeFile(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // The order matters: the write is attempted after a successful open, and a short write counts
    // as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(bytes, 'x')) != bytes)
        qFatal("cannot write %s", qPrintable(path));
}

}   // namespace

// Qt Test runs the private slots in the order they are declared, with init() before each function
// and each data row. A typical test opens the page, expands the sections it needs, notes stored()
// as a baseline, operates a control as a user would and polls stored() until the value arrives.
// The harness, its fake server and the cubit singletons are shared by all tests, so a test that
// changes the language, the theme or the tray puts it back.
class TestSettingsPage : public QObject
{
    Q_OBJECT

    PageHarness _h;
    // Receives the file addresses opened during the run. It is a member because the handler
    // registered in initTestCase() keeps pointing to it until cleanupTestCase().
    OpenRecorder _opener;
    // Filled by the opener handed to TraktCubit in initTestCase(). init() does not empty it, so a
    // test that counts the addresses clears it first.
    QList<QUrl> _traktOpened;

    // The settings record as stored under "appConfig".
    Json stored()
    {
        // Writes that are still pending are finished first, otherwise the file could hold the
        // record from before the last click. Each poll of a QTRY macro that calls stored()
        // therefore flushes and reads the file again.
        QCoro::waitFor(StorageUtil::flush());
        QFile f(QDir(StorageUtil::directory()).filePath(QString::fromLatin1(StorageUtil::fileName)));
        // Without a file the result is an empty object, in which at() finds null for any key.
        if (!f.open(QIODevice::ReadOnly))
            return Json::object();
        // The file is JSON whose "appConfig" member is a string that holds JSON again, so two
        // parses are needed: this one for the outer object and the one in the last line for the
        // record inside the string.
        const Json prefs = json::parse(f.readAll());
        // Until a record has been written, the state in memory stands in for it. A baseline taken
        // before the first write then has keys to compare with, and changedKeys() does not report
        // the whole record as new.
        if (!prefs.contains("appConfig"))
            return AppConfigCubit::instance()->state().toJson();
        return json::parse(QByteArray::fromStdString(prefs.at("appConfig").get<std::string>()));
    }

    // Compares the top level and walks the keys of `after`: a key that is new or differs is
    // returned with its new value, a key that vanished is not reported. A change inside a nested
    // object names the outer key, so switching subtitleStyle.subBold gives one entry,
    // "subtitleStyle", with the whole style.
    static Json changedKeys(const Json &before, const Json &after)
    {
        Json changed = Json::object();
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()) || before.at(it.key()) != it.value())
                changed[it.key()] = it.value();
        return changed;
    }

    // Expected values in the data tables are JSON text, so their type counts: "true" becomes a
    // boolean and "1" a number, while a string needs its own quotes, as in R"("light")".
    static Json parse(const QString &text) { return json::parse(text.toUtf8()); }
    // Used for failure messages, where the stored value tells more than a failed comparison. The
    // constData() of the returned array is valid to the end of the full expression, so it can be
    // passed straight to a verify macro but not be kept in a variable.
    static QByteArray dumped(const Json &value) { return json::dump(value); }

    void resetSettings()
    {
        // A default-constructed AppConfig replaces the whole state, so keys that a test does not
        // mention go back to their defaults as well. Many expected values in the data tables count
        // on this starting point.
        AppConfig defaults;
        QCoro::waitFor(AppConfigCubit::instance()->replace(defaults));
    }

    // Returns null when the route brings no page, which is why the callers wrap it in QVERIFY.
    // Each call asks for the page anew; tests that want to see a rebuilt page call _h.clear()
    // before it.
    QQuickItem *openPage()
    {
        QQuickItem *page = _h.showRoute(QStringLiteral("/settings"));
        // One pass of the event loop runs what was queued while the page was made, before a caller
        // looks at it.
        if (page)
            QTest::qWait(0);
        return page;
    }

    // Scrolls the page so that `item` lies in the window.
    void reveal(QQuickItem *item)
    {
        // A missing flickable or item makes the call do nothing; the caller's own check of the
        // item then has to report it.
        QQuickItem *flick = named(QStringLiteral("settingsFlickable"));
        if (!flick || !item)
            return;
        // Layouts settle on the next polish: measure after it.
        _h.waitForRendering();
        // The position is taken relative to the flickable's content, not the window, so it does
        // not depend on how far the page is scrolled already.
        auto *content = qvariant_cast<QQuickItem *>(flick->property("contentItem"));
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        // At least 0, because a page shorter than the window would give a negative limit and
        // qBound needs its lower bound to be the smaller one.
        const qreal maxY = qMax<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        // Puts the item a third of the way down, away from the edges. With a flickable 600 high,
        // content 2000 high and the item at 900, the scroll is 900 - 200 = 700, below the limit of
        // 1400. An item at 100 would give -100 and is held at 0.
        flick->setProperty("contentY", qBound<qreal>(0, y - flick->height() / 3, maxY));
        _h.waitForRendering();
    }

    // A dialog (a popup, no item) by name: an open one first.
    static void collectObjects(QQuickItem *root, const QString &name, QList<QObject *> *found)
    {
        // A popup is not a visual item, so it is absent from childItems() and hangs as a plain
        // QObject child on the item that declares it. Each item's direct children are looked at
        // here, and the recursion below follows the visual tree. Items of the same name are left
        // out by the cast.
        for (QObject *child : root->children())
            if (child->objectName() == name && !qobject_cast<QQuickItem *>(child))
                found->append(child);
        for (QQuickItem *child : root->childItems())
            collectObjects(child, name, found);
    }

    // Several popups can carry one name. A visible one wins, otherwise the last hidden one found
    // is returned, and null when there is none. A result is therefore no proof that the dialog is
    // open: callers still ask for "visible" or "opened".
    QObject *popup(const QString &name)
    {
        QObject *found = nullptr;
        QList<QObject *> all;
        collectObjects(_h.window()->contentItem(), name, &all);
        for (QObject *candidate : std::as_const(all)) {
            found = candidate;
            if (candidate->property("visible").toBool())
                return candidate;
        }
        return found;
    }

    // "visible" is already true while a dialog fades in and still true while it fades out. Tests
    // that click inside wait for "opened", which needs the transitions to be over; tests that
    // expect a dialog to be gone use this one.
    bool dialogShown(const QString &name)
    {
        QObject *p = popup(name);
        return p && p->property("visible").toBool();
    }

    // A button of an open dialog.
    QQuickItem *dialogButton(const QString &dialog, const QString &button = QStringLiteral("positiveButton"))
    {
        // The search runs over the object tree below the dialog's content item, at any depth. It
        // also finds buttons of a closed dialog, and gives null when the dialog or the button does
        // not exist. The default name is the confirming button.
        QObject *p = popup(dialog);
        auto *content = p ? qvariant_cast<QQuickItem *>(p->property("contentItem")) : nullptr;
        return content ? content->findChild<QQuickItem *>(button) : nullptr;
    }

    // An item by name: a visible one first.
    QQuickItem *named(const QString &name)
    {
        // Falls back to the first hidden match, so a test can fetch a row that should be hidden
        // and check its isVisible(). Null means that no item of that name exists at all.
        const QList<QQuickItem *> all = _h.findAll(name);
        for (QQuickItem *candidate : all)
            if (candidate->isVisible())
                return candidate;
        return all.isEmpty() ? nullptr : all.first();
    }

    // Unlike named(), hidden items do not count: null means nothing of that name is visible. That
    // makes it fit for QTRY_VERIFY loops that wait for something to appear. With several visible
    // matches the last one is returned.
    QQuickItem *shown(const QString &name)
    {
        QQuickItem *item = nullptr;
        for (QQuickItem *candidate : _h.findAll(name))
            if (candidate->isVisible())
                item = candidate;
        return item;
    }

    // What a user does to replace a field's text: click into it, select all, type.
    void typeInto(QQuickItem *field, const QString &text)
    {
        // A failing QVERIFY leaves this helper, not the test that called it. The test is marked as
        // failed but goes on with its next line, so later messages may only follow from this one.
        QVERIFY(_h.clickInto(field));
        _h.key(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(_h.typeText(text));
        // Checks the whole text, which also shows that the old text was selected and replaced and
        // not added to.
        QCOMPARE(field->property("text").toString(), text);
    }

    // Left and top edges count as inside, right and bottom ones as outside, since a window 1000
    // wide has its last pixel at 999. Whether something covers the item is not examined.
    bool centreInWindow(QQuickItem *item) const
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        return centre.x() >= 0 && centre.y() >= 0 && centre.x() < _h.window()->width() && centre.y() < _h.window()->height();
    }

    void clickItem(QQuickItem *item)
    {
        // A section opened just before may not have grown the page yet when the view is scrolled
        // (the scroll is then bounded by the old height): scroll again until the item is in view.
        for (int attempt = 0; item && attempt < 5; ++attempt) {
            // reveal() ends with a rendered frame, so each round measures the page height that the
            // previous one allowed to settle. An item already in view ends the loop in the first
            // round.
            reveal(item);
            if (centreInWindow(item))
                break;
        }
        // Rows above may still grow as their pictures arrive: click once the item stays put for a frame.
        for (int frame = 0; item && frame < 20; ++frame) {
            // The position before a frame is compared with the one after it. Equal values mean the
            // layout is at rest, and after 20 moving frames the click is made anyway. Without this
            // the click could land where the item used to be.
            const QPointF at = item->mapToScene(QPointF(0, 0));
            _h.waitForRendering();
            if (item->mapToScene(QPointF(0, 0)) == at)
                break;
        }
        _h.click(item);
    }

    // The first visible item below `root` whose `property` equals `value` (of class `kind` when
    // given); none when there is none.
    static QQuickItem *withProperty(QQuickItem *root, const char *property, const QString &value,
                                    const char *kind = nullptr)
    {
        if (!root)
            return nullptr;
        // Depth first: a child is tested before its own children, and a hidden child is skipped
        // with all that is below it. `root` itself is not tested.
        for (QQuickItem *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            // The value is compared as text. A property that does not exist also reads as empty
            // text, so `value` should not be empty. `kind` tells a button from the label inside
            // it, as both can have the same "text".
            if (child->property(property).toString() == value && (!kind || child->inherits(kind)))
                return child;
            if (QQuickItem *found = withProperty(child, property, value, kind))
                return found;
        }
        return nullptr;
    }
    static QQuickItem *withText(QQuickItem *root, const QString &text, const char *kind = nullptr)
    {
        // Pass "QQuickAbstractButton" as `kind` when the result will be clicked or asked whether
        // it is enabled; without it the title or a label with the same words may be found first.
        return withProperty(root, "text", text, kind);
    }

    // In the file dialog drawn in the window (the platform has none of its own): the folder the
    // user went to (set as the dialog's folder), the file clicked in its list (or its name typed,
    // for saving), then the accepting button clicked.
    void chooseInFileDialog(QObject *fileDialog, const QString &folder, const QString &name, const QString &accept)
    {
        // The name field exists visibly in a dialog for saving and not in one for opening, and
        // that decides between typing the name and clicking the entry. `name` is a bare file name,
        // `folder` an existing local folder and `accept` the exact label of the button.
        QQuickItem *list = nullptr;
        QTRY_VERIFY2((list = shown(QStringLiteral("fileDialogListView"))), "no file dialog is shown");
        // The list's parent serves as the root for finding the accepting button, so a button of
        // the same label elsewhere on the page is not taken.
        QQuickItem *dialog = list->parentItem();
        fileDialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
        if (QQuickItem *nameField = shown(QStringLiteral("fileNameTextField"))) {
            _h.click(nameField);
            // The keys below go to the window and from there to whatever has the focus, so typing
            // must wait until the field has it.
            QTRY_VERIFY(nameField->hasActiveFocus());
            QTest::keyClick(_h.window(), Qt::Key_A, Qt::ControlModifier);
            // The characters pass through toLatin1(), so the name has to consist of Latin-1
            // characters; the comparison after the loop would catch anything else.
            for (const QChar c : name)
                QTest::keyClick(_h.window(), c.toLatin1());
            QCOMPARE(nameField->property("text").toString(), name);
            QTest::keyClick(_h.window(), Qt::Key_Tab);   // the name is taken when the field is left
        } else {
            QQuickItem *entry = nullptr;
            // The folder is read after it was set, so the entry appears with a delay. The frame
            // awaited next gives the new entry its final place before it is clicked.
            QTRY_VERIFY2((entry = withProperty(list, "fileName", name)), qPrintable(name + QStringLiteral(" is not listed")));
            QVERIFY(_h.waitForRendering());
            _h.click(entry);
        }
        QQuickItem *button = withText(dialog, accept, "QQuickAbstractButton");
        QVERIFY2(button, qPrintable(accept + QStringLiteral(" is not shown")));
        // The button may become enabled a moment after the name or the entry was taken, so this is
        // polled rather than checked once.
        QTRY_VERIFY(button->isEnabled());
        _h.click(button);
        QTRY_VERIFY2(!list->isVisible(), "the file dialog stays open");
    }

    // Works in two steps: clicks on the header until "expanded" is true, then a wait until
    // "progress" reaches 1, when the opening animation is over and the rows have their final
    // places. Returns false for an unknown section or one that does not open in time.
    bool expand(const QString &section)
    {
        QQuickItem *sectionItem = named(section);
        if (!sectionItem)
            return false;
        // The rows of a section opened just before may still grow as their pictures arrive and move
        // this header after it was measured: a click that missed it is made again.
        for (int attempt = 0; attempt < 3 && !sectionItem->property("expanded").toBool(); ++attempt) {
            // A click on the header toggles the section. The loop condition looks at "expanded"
            // before each click, so a section that is already open is not closed again. The header
            // is looked up by the section's name plus "Header".
            clickItem(named(section + QStringLiteral("Header")));
            // Two seconds for each click before it is taken as missed, with at most three clicks.
            if (QTest::qWaitFor([&] { return sectionItem->property("expanded").toBool(); }, 2000))
                break;
        }
        // Exactly 1.0 is the end value of the animation; anything lower means rows are still
        // sliding.
        if (QTest::qWaitFor([&] { return sectionItem->property("progress").toReal() == 1.0; }, 5000))
            return true;
        qWarning().noquote() << section << "did not open";
        return false;
    }

    // The order of the list matters for nested sections: "playerSection" has to come before
    // "subtitleStyleSection" and "playerLogSection", whose headers lie inside it. The first
    // section that fails ends the run with false.
    bool expandAll(const QStringList &sections)
    {
        for (const QString &s : sections)
            if (!expand(s))
                return false;
        return true;
    }

    QString textOf(QQuickItem *row, const QString &part = QStringLiteral("rowDescription"))
    {
        // The loop returns in its first round and merely stands for "the first match, if there is
        // one". A missing part and an empty text both give an empty string, so compare with an
        // expected text that is not empty.
        for (QQuickItem *child : row->findChildren<QQuickItem *>(part))
            return child->property("text").toString();
        return {};
    }

    // The value at `path` ("key" or "key.field") of a record.
    static Json at(const Json &record, const QString &path)
    {
        // Goes down one field per part of the path. For "subtitleStyle.subBold" it takes the style
        // object first, then its subBold. A part that is missing yields null, and since null
        // contains nothing, the rest of the path stays null instead of throwing.
        Json value = record;
        for (const QString &part : path.split(QLatin1Char('.')))
            value = value.contains(part.toStdString()) ? value.at(part.toStdString()) : Json();
        return value;
    }

    // Builds on a naming rule of the page: the button of row X is "XButton" and its entries are
    // "XEntry_0", "XEntry_1" and so on, counted from 0 in the order of the menu.
    void chooseMenuEntry(const QString &row, int entry)
    {
        clickItem(named(row + QStringLiteral("Button")));
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = shown(row + QStringLiteral("Entry_%1").arg(entry))), "the menu did not open");
        QTRY_VERIFY(item->property("visible").toBool());
        // The entry can be visible while the menu is still coming to rest; the pause keeps the
        // click from being aimed at a place it is about to leave.
        QTest::qWait(100);
        // Choosing an entry may destroy the menu's items. The guarded pointer turns null in that
        // case, which counts as closed, where a plain pointer would be read after the item is
        // gone.
        QPointer<QQuickItem> entryItem(item);
        _h.click(item);
        QTRY_VERIFY2(!entryItem || !entryItem->isVisible(), "the menu did not close");
    }

private slots:
    void initTestCase()
    {
        // The danmaku client signs its requests; the fake services do not check the signature.
        qputenv("ZELVO_DANDANPLAY_APP_ID", "test-app");
        qputenv("ZELVO_DANDANPLAY_APP_SECRET", "test-secret");
        QVERIFY(_h.setUp(QSize(1000, 760)));
        // The icon is in a tray: Close to Tray is offered.
        WindowHelper::instance()->init(nullptr, std::make_unique<SettingsTray>(true));
        // Takes over the "file" scheme alone, so files that the page opens end in _opener and no
        // editor starts on the machine.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &_opener, "open");
        trakt_test::useService(_h.server());
        // Toasts in the log: a failing step says why.
        connect(ToastBar::instance(), &ToastBar::toast, this, [](const QString &text) { qInfo() << "toast:" << text; });
        QString error;
        TraktCubit *trakt = QCoro::waitFor(TraktCubit::init());
        QVERIFY(trakt);
        // The opener stores the address and returns true, which reports the browser as opened.
        // traktSignInAndOut() later reads the address to learn the state value it has to send
        // back.
        trakt->setUrlOpener([this](const QUrl &url) { _traktOpened.append(url); return true; });
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol"),
                             FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
    }

    // The receiver is a member of this object, so the registration has to end before the object
    // does.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // The page of the previous test is dropped before the settings go back to their defaults, so
    // each test starts with no page and a fresh record.
    void init()
    {
        _h.clear();
        resetSettings();
        _opener.opened.clear();
    }

    // ---- theme in the shell, first: made after the dozens of pages the checks below make and drop
    // in this process, the whole shell's making took 10 to 18 s (most of it in malloc and the QML
    // heap's collections), the slowest part of the run; a page alone opens in the same time at the
    // 1st and the 16th time.

    void themeReachesTheShell()
    {
        // The whole shell is shown here, not the route alone, because the window's colour and the
        // accent are taken over by the shell.
        QQuickItem *shell = _h.showComponent(QStringLiteral("MyApp"));
        QVERIFY(shell);
        _h.router()->goBranch(3);
        QTRY_VERIFY(named(QStringLiteral("settingsPage")));
        // In this state 1 stands for dark and 0 for light. The start value is checked so that the
        // later 0 proves a change.
        QCOMPARE(MyAppState::instance()->darkMode(), 1);
        QVERIFY(expand(QStringLiteral("themeSection")));
        // The shell's background is the window's clear.
        const QColor darkBackground = _h.window()->color();
        chooseMenuEntry(QStringLiteral("themeModeRow"), 1);
        QTRY_COMPARE(MyAppState::instance()->darkMode(), 0);
        QTRY_VERIFY(_h.window()->color() != darkBackground);
        QCOMPARE(named(QStringLiteral("themeModeRow"))->property("iconSource").toInt(), 0xE518);

        // The accent: a tile stores its index, closes the dialog and the shell takes the colour.
        clickItem(named(QStringLiteral("themeColorRow")));
        // The tile's number is the index that gets stored, so tile 2 has to give 2 both in the
        // record and in the shell's accentIndex().
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = shown(QStringLiteral("themeColorTile_2"))));
        QTest::qWait(100);
        _h.click(tile);
        QTRY_VERIFY2((at(stored(), QStringLiteral("desktopThemeColoIndex"))) == (parse("2")), dumped(at(stored(), QStringLiteral("desktopThemeColoIndex"))).constData());
        QTRY_COMPARE(MyAppState::instance()->accentIndex(), 2);
        QTRY_VERIFY(!popup(QStringLiteral("themeColorDialog"))->property("visible").toBool());
        _h.clear();
        // The router outlives the shell and is used by the tests that follow, so it is put back on
        // its first branch.
        _h.router()->goBranch(0);
        // The shell's theme binding is gone: the harness's own takes over again.
        _h.setDark(false);
        // Two different values are set one after the other, so at least one of them is a real
        // change whatever the shell left behind. The second leaves the dark mode that other tests
        // also return to.
        _h.setDark(true);
    }

    // ---- how it looks

    void screenshots()
    {
        QVERIFY(openPage());
        QVERIFY(expandAll({QStringLiteral("themeSection"), QStringLiteral("librarySection"),
                           QStringLiteral("backupSection"), QStringLiteral("traktSection"),
                           QStringLiteral("interactiveSection"), QStringLiteral("playerSection"),
                           QStringLiteral("subtitleStyleSection"), QStringLiteral("playerLogSection"),
                           QStringLiteral("externalPlayerSection"), QStringLiteral("danmuSection"),
                           QStringLiteral("aboutSection")}));
        QQuickItem *flick = named(QStringLiteral("settingsFlickable"));
        // Labels differ in length between the languages and can change the height of rows, so both
        // are drawn from top to bottom, each in dark and light.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("hans")}) {
            S::loadForLanguageSetting(language);
            for (bool dark : {true, false}) {
                _h.setDark(dark);
                // The numbering starts again for each language and mode, which gives names such as
                // settings-en-dark-0, settings-en-dark-1.
                int part = 0;
                const qreal height = flick->property("contentHeight").toReal();
                // Each step is 40 less than the visible height, so neighbouring pictures overlap
                // and no row is lost at a cut. With 700 visible of 1600 the steps are 0, 660 and
                // 1320; the last one is held at 900, the lowest scroll possible, so the third
                // picture ends at the bottom of the page.
                for (qreal y = 0; y < height; y += flick->height() - 40) {
                    flick->setProperty("contentY", qMin(y, qMax<qreal>(0, height - flick->height())));
                    // Takes the pointer off the rows, so no hover colour gets into the picture.
                    _h.moveMouseAway();
                    _h.waitForRendering();
                    QVERIFY(!_h.screenshot(QStringLiteral("settings-%1-%2-%3").arg(language, dark ? "dark" : "light").arg(part++)).isEmpty());
                }
            }
        }
        // Later tests compare English labels, so the language has to go back before this one ends.
        S::loadForLanguageSetting(QStringLiteral("en"));
        _h.setDark(true);
    }
    // The danmaku rows draw their glyphs from our own icon font: each row's icon carries that font's
    // family (never empty, never the Material font's), and the family holds the row's glyph.
    void danmakuRowsDrawOurIconFont()
    {
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("danmuSection")));
        // The family is asked from the font file and not written down here, so the check follows
        // the name that the file itself declares.
        const QString family = FluResourceFont::familyOf(QStringLiteral(":/res/font/zelvoIcons.ttf"));
        QVERIFY(!family.isEmpty());
        for (const QString &name : {QStringLiteral("danmuEnableRow"), QStringLiteral("maxTopLinesRow"),
                                    QStringLiteral("maxBottomLinesRow")}) {
            QQuickItem *row = named(name);
            QVERIFY2(row, qPrintable(name));
            QQuickItem *icon = nullptr;
            // The icon has no name of its own. It is recognised as the first text item that has an
            // "iconSource" property, which plain labels lack.
            for (QQuickItem *candidate : row->findChildren<QQuickItem *>())
                if (!icon && candidate->inherits("QQuickText") && candidate->property("iconSource").isValid())
                    icon = candidate;
            QVERIFY2(icon, qPrintable(name));
            const QFont font = icon->property("font").value<QFont>();
            QCOMPARE(font.family(), family);
            const uint glyph = icon->property("iconSource").toUInt();
            // Asks with the full code point rather than a 16-bit character. The message gives the
            // row and the code in hexadecimal, so a glyph missing from the font can be looked up.
            QVERIFY2(QFontMetrics(font).inFontUcs4(glyph), qPrintable(name + QString::number(glyph, 16)));
        }
    }

    // ---- one control, one key

    void switches_data()
    {
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("row");
        // `key` is the top-level key that may change, `path` the place of the value inside the
        // record; they differ for settings kept in a nested object. `row` is the name without
        // "Switch", and `expected` is JSON text.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("close to tray") << QStringList{} << "closeToTrayRow"
                                       << "closeToTray"
                                       << "closeToTray"
                                       << "true";
        QTest::newRow("certificates") << QStringList{} << "ignoreSSLCertificatesRow"
                                      << "ignoreSSLCertificates"
                                      << "ignoreSSLCertificates"
                                      << "true";
        QTest::newRow("hide resume") << QStringList{"librarySection"} << "hideResumeRow"
                                     << "hideResume"
                                     << "hideResume"
                                     << "true";
        // On by default, so one click has to store false. The other rows expect the opposite of
        // their default in the same way, since each row starts from a reset record and clicks
        // once.
        QTest::newRow("search media sources off") << QStringList{"librarySection"} << "searchIncludeMediaSourcesRow"
                                                  << "searchIncludeMediaSources"
                                                  << "searchIncludeMediaSources"
                                                  << "false";
        QTest::newRow("backup settings") << QStringList{"backupSection"} << "backupSettingsRow"
                                         << "backupSettings"
                                         << "backupSettings"
                                         << "true";
        QTest::newRow("trakt sync") << QStringList{"traktSection"} << "traktSyncRow"
                                    << "enableTraktSync"
                                    << "enableTraktSync"
                                    << "true";
        QTest::newRow("secondary subtitle") << QStringList{"playerSection"} << "secondarySubtitleRow"
                                            << "enableSecondarySubtitle"
                                            << "enableSecondarySubtitle"
                                            << "true";
        // The log section lies inside the player section, so both are listed, the outer one first.
        QTest::newRow("player log") << QStringList{"playerSection", "playerLogSection"} << "enableMpvLogRow"
                                    << "enableMpvLog"
                                    << "enableMpvLog"
                                    << "true";
        QTest::newRow("external mpv") << QStringList{"externalPlayerSection"} << "enableExternalMpvRow"
                                      << "enableExternalMpv"
                                      << "enableExternalMpv"
                                      << "true";
        // The value sits in the nested style object: the path goes down to subBold, while the
        // changed key is the whole "subtitleStyle".
        QTest::newRow("subtitle bold") << QStringList{"playerSection", "subtitleStyleSection"} << "subBoldRow"
                                       << "subtitleStyle"
                                       << "subtitleStyle.subBold"
                                       << "true";
        QTest::newRow("danmaku off") << QStringList{"danmuSection"} << "danmuEnableRow"
                                     << "danmuConfig"
                                     << "danmuConfig.enable"
                                     << "false";
    }

    void switches()
    {
        QFETCH(QStringList, sections);
        QFETCH(QString, row);
        QFETCH(QString, key);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QVERIFY(openPage());
        QVERIFY(expandAll(sections));
        // Taken after the page is open and its sections are expanded, so the comparison covers
        // what the click writes and nothing from before it.
        const Json before = stored();
        QQuickItem *toggle = named(row + QStringLiteral("Switch"));
        QVERIFY(toggle);
        clickItem(toggle);
        QTRY_VERIFY2((at(stored(), path)) == (parse(expected)), dumped(at(stored(), path)).constData());
        const Json changed = changedKeys(before, stored());
        // Together with the next check this proves that the click touched its own key and no
        // other: one changed key, and it is the expected one.
        QCOMPARE(changed.size(), size_t(1));
        QVERIFY(changed.contains(key.toStdString()));
        // The switch must agree with the record. If it kept its own state, the two could differ
        // although the right value was stored.
        QCOMPARE(toggle->property("checked").toBool(), parse(expected).get<bool>());

        // The page built again shows the stored value.
        _h.clear();
        // The page is dropped and made again, so the switch can no longer show what the click left
        // in it and has to take its state from the settings.
        QVERIFY(openPage());
        QVERIFY(expandAll(sections));
        QTRY_COMPARE(named(row + QStringLiteral("Switch"))->property("checked").toBool(), parse(expected).get<bool>());
    }

    // Without the icon in a tray a hidden window could not be brought back: the row is not offered.
    void closeToTrayIsOfferedOnlyWithATray()
    {
        WindowHelper::instance()->init(nullptr, std::make_unique<SettingsTray>(false));
        QVERIFY(openPage());
        // A row that is offered in both cases proves that the page is up. Without it, a page that
        // failed to draw would also pass as a hidden tray row.
        QVERIFY(named(QStringLiteral("ignoreSSLCertificatesRow"))->isVisible());
        QVERIFY(!named(QStringLiteral("closeToTrayRow"))->isVisible());
        // The tray comes back while the page stays open, so the row has to appear without a
        // rebuild. It also leaves the tray available for the tests that follow.
        WindowHelper::instance()->init(nullptr, std::make_unique<SettingsTray>(true));
        QTRY_VERIFY(named(QStringLiteral("closeToTrayRow"))->isVisible());
    }

    void menus_data()
    {
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("row");
        // An entry to choose beforehand, or -1 for none. It is used where the expected value may
        // already be stored, so that choosing `entry` afterwards is a real change.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("buttonText");
        QTest::newRow("theme light") << QStringList{"themeSection"} << "themeModeRow" << -1 << 1 << "themeMode"
                                     << "themeMode"
                                     << R"("light")"
                                     << "Light";
        // Three numberings meet here: the entry has index 1, the stored value is the number 1, and
        // the button reads "Player 2".
        QTest::newRow("player type 2") << QStringList{"playerSection"} << "playerTypeRow" << -1 << 1 << "playerType"
                                       << "playerType"
                                       << "1"
                                       << "Player 2";
        QTest::newRow("audio language") << QStringList{"playerSection"} << "audioLanguageRow" << -1 << 2
                                        << "audioLanguage"
                                        << "audioLanguage"
                                        << R"("eng")"
                                        << "English";
        QTest::newRow("image quality") << QStringList{"librarySection"} << "coverQualityRow" << -1 << 2
                                       << "coverQuality"
                                       << "coverQuality"
                                       << R"("high")"
                                       << "High";
        QTest::newRow("response cache lifetime") << QStringList{"librarySection"} << "responseCacheExpiredDurationRow"
                                                 << -1 << 0 << "responseCacheExpiredDuration"
                                                 << "responseCacheExpiredDuration"
                                                 << R"("day1")"
                                                 << "1 days";
        // Entry 1 is chosen first and entry 0 after it. The value changes from something else to
        // "original", so the check for exactly one changed key has something to find.
        QTest::newRow("conversion off") << QStringList{"danmuSection"} << "danmuLanguageRow" << 1 << 0 << "danmuConfig"
                                        << "danmuConfig.danmuLanguage"
                                        << R"("original")"
                                        << "Off";
        QTest::newRow("ass override") << QStringList{"playerSection", "subtitleStyleSection"} << "subAssOverrideRow"
                                      << -1 << 3 << "subtitleStyle"
                                      << "subtitleStyle.subAssOverride"
                                      << R"("force")"
                                      << "Force";
    }

    void menus()
    {
        QFETCH(QStringList, sections);
        QFETCH(QString, row);
        QFETCH(int, first);
        QFETCH(int, entry);
        QFETCH(QString, key);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QFETCH(QString, buttonText);
        QVERIFY(openPage());
        QVERIFY(expandAll(sections));
        if (first >= 0) {
            chooseMenuEntry(row, first);
            // Waits until the first choice is in the record before the baseline is taken; a late
            // write would otherwise be counted as part of the second choice.
            QTRY_VERIFY(at(stored(), path) != parse(expected));
        }
        const Json before = stored();
        chooseMenuEntry(row, entry);
        QTRY_VERIFY2((at(stored(), path)) == (parse(expected)), dumped(at(stored(), path)).constData());
        const Json changed = changedKeys(before, stored());
        QCOMPARE(changed.size(), size_t(1));
        QVERIFY(changed.contains(key.toStdString()));
        // The label is polled on its own, because the button may redraw later than the record is
        // written.
        QTRY_COMPARE(named(row + QStringLiteral("Button"))->property("text").toString(), buttonText);
    }

    void menuCurrentEntryWritesAgain()
    {
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("themeSection")));
        // Created after the page is open and the section expanded, so changes of state caused by
        // opening are not counted.
        QSignalSpy emitted(AppConfigCubit::instance(), &CubitBase::stateChanged);
        chooseMenuEntry(QStringLiteral("themeModeRow"), 2);   // "dark", the default
        // Choosing the value that is already set still has to go through the settings and announce
        // one new state; it is not dropped as unchanged.
        QTRY_COMPARE(emitted.count(), 1);
        QVERIFY2((at(stored(), QStringLiteral("themeMode"))) == (parse(R"("dark")")), dumped(at(stored(), QStringLiteral("themeMode"))).constData());
    }

    void unmatchedMenuIsEmpty()
    {
        SubtitleStyle style = AppConfigCubit::instance()->state().subtitleStyle;
        style.subAssOverride = QStringLiteral("bogus");
        // An update names the fields to change and leaves the others as they are. That is why the
        // whole style is copied first and passed back with one field altered: the style counts as
        // a single field.
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.subtitleStyle = style})));
        // `off` is a valid language value, yet the audio menu has no entry for it, so this covers
        // a known value without an entry, while "bogus" above covers an unknown one.
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.audioLanguage = StreamLanguage::off})));
        QVERIFY(openPage());
        QVERIFY(expandAll({QStringLiteral("playerSection"), QStringLiteral("subtitleStyleSection")}));
        QCOMPARE(named(QStringLiteral("subAssOverrideRowButton"))->property("text").toString(), QString());
        QCOMPARE(named(QStringLiteral("audioLanguageRowButton"))->property("text").toString(), QString());
        // A menu that shows nothing still has to work: its first entry stores "def".
        chooseMenuEntry(QStringLiteral("audioLanguageRow"), 0);
        QTRY_VERIFY2((at(stored(), QStringLiteral("audioLanguage"))) == (parse(R"("def")")), dumped(at(stored(), QStringLiteral("audioLanguage"))).constData());
    }

    void playerTypeHidesItsRows()
    {
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("playerSection")));
        // Player type 0 is the default, so the row is there at the start and its later absence
        // comes from the choice below.
        QVERIFY(named(QStringLiteral("hwdecRow"))->isVisible());
        chooseMenuEntry(QStringLiteral("playerTypeRow"), 1);
        QTRY_VERIFY(!named(QStringLiteral("hwdecRow"))->isVisible());
        // Needs no wait of its own, as the line above has already waited for the same change of
        // player type.
        QVERIFY(!named(QStringLiteral("hideWindowRow"))->isVisible());
        chooseMenuEntry(QStringLiteral("playerTypeRow"), 0);
        QTRY_VERIFY(named(QStringLiteral("hwdecRow"))->isVisible());
    }

    // Keys move a slider a step and report at once, rounded to its fraction digits.
    void slidersByKeys_data()
    {
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("row");
        // Stored as int because a key code is what _h.key() takes; `presses` says how often it is
        // sent. `expected` is the JSON value in the record and `shown` the text beside the slider,
        // which may carry a unit.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("shown");
        // One step up from the reset value gives 11, so a step is 1 and the start is 10.
        QTest::newRow("forward step") << QStringList{"interactiveSection"} << "fastForwardRow" << int(Qt::Key_Right) << 1
                                      << "fastForwardDuration"
                                      << "11"
                                      << "11s";
        // End jumps to the top of the range whatever the current value is, which pins the upper
        // limit at 30.
        QTest::newRow("forward step top") << QStringList{"interactiveSection"} << "fastForwardRow" << int(Qt::Key_End) << 1
                                          << "fastForwardDuration"
                                          << "30"
                                          << "30s";
        // Eight steps in fractions add up small floating-point errors. The record is compared
        // exactly with 1.2, so the result has to be rounded before it is stored.
        QTest::newRow("speed-up 1.2") << QStringList{"interactiveSection"} << "speedUpRow" << int(Qt::Key_Left) << 8
                                      << "speedUpFactor"
                                      << "1.2"
                                      << "1.2x";
        QTest::newRow("buffer size") << QStringList{"playerSection"} << "bufferSizeRow" << int(Qt::Key_Right) << 1
                                     << "bufferSize"
                                     << "350"
                                     << "350";
        // Home goes to the lowest value. The record keeps a fraction and the text shows percent,
        // so 0.01 reads "1%"; the range stops short of 0.
        QTest::newRow("transparency lowest") << QStringList{"danmuSection"} << "textTransparencyRow" << int(Qt::Key_Home)
                                             << 1 << "danmuConfig.textTransparency"
                                             << "0.01"
                                             << "1%";
        QTest::newRow("subtitle scale") << QStringList{"playerSection", "subtitleStyleSection"} << "subScaleRow"
                                        << int(Qt::Key_Right) << 1 << "subtitleStyle.subScale"
                                        << "1.1"
                                        << "1.1x";
        QTest::newRow("cover scale") << QStringList{"librarySection"} << "coverScaleRow" << int(Qt::Key_Left) << 1
                                     << "coverScale"
                                     << "0.9"
                                     << "0.9x";
    }

    void slidersByKeys()
    {
        QFETCH(QStringList, sections);
        QFETCH(QString, row);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QFETCH(QString, shown);
        QVERIFY(openPage());
        QVERIFY(expandAll(sections));
        QQuickItem *slider = named(row + QStringLiteral("Slider"));
        QVERIFY(slider);
        reveal(slider);
        // The focus is set directly because a click on the slider would already move its value.
        slider->forceActiveFocus();
        for (int i = 0; i < presses; ++i)
            _h.key(key);
        QTRY_VERIFY2((at(stored(), path)) == (parse(expected)), dumped(at(stored(), path)).constData());
        QTRY_COMPARE(named(row + QStringLiteral("Value"))->property("text").toString(), shown);
    }

    // A continuous slider released by the mouse at 79.6 % stores 0.8.
    void traktSliderReleasedByMouse()
    {
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("traktSection")));
        QQuickItem *slider = named(QStringLiteral("traktWatchedThresholdRowSlider"));
        reveal(slider);
        const qreal left = slider->property("leftPadding").toReal();
        const qreal available = slider->property("availableWidth").toReal();
        auto *handle = qvariant_cast<QQuickItem *>(slider->property("handle"));
        // The centre of the handle cannot reach the ends of the slider: it travels over the
        // available width less one handle width.
        const qreal track = available - handle->width();
        // Turns 79.6 on a scale from 30 to 100 into a position: (79.6 - 30) / 70 is about 0.709 of
        // the track. With no padding, a handle 20 wide and a track of 200, that is 10 + 141.7,
        // about 152.
        const qreal x = left + handle->width() / 2 + track * (79.6 - 30) / 70;
        const QPoint point = slider->mapToScene(QPointF(x, slider->height() / 2)).toPoint();
        QTest::mousePress(_h.window(), Qt::LeftButton, {}, point);
        // One pixel to the right and back makes this a drag that ends on the intended point, not a
        // press alone.
        QTest::mouseMove(_h.window(), point + QPoint(1, 0));
        QTest::mouseMove(_h.window(), point);
        const qreal dragged = slider->property("value").toReal();
        // The point was rounded to a whole pixel, so the value may lie a little beside 79.6. The
        // limits allow for that and still prove that the geometry above was right.
        QVERIFY2(dragged > 79.0 && dragged < 80.2, qPrintable(QString::number(dragged)));
        QTest::mouseRelease(_h.window(), Qt::LeftButton, {}, point);
        // The release stores a fraction rounded to two digits: 79.6 % becomes 0.8, and the text
        // reads 80%.
        QTRY_VERIFY2((at(stored(), QStringLiteral("traktWatchedThreshold"))) == (parse("0.8")), dumped(at(stored(), QStringLiteral("traktWatchedThreshold"))).constData());
        QCOMPARE(named(QStringLiteral("traktWatchedThresholdRowValue"))->property("text").toString(), QStringLiteral("80%"));
    }

    // A stored value out of range is drawn at the end and not written.
    void sliderOutOfRangeDrawnAtEnd()
    {
        // 0.1 means 10 %, below the slider's lowest value of 30 %. The baseline is taken after
        // this update, so it contains the odd value.
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.traktWatchedThreshold = 0.1})));
        const Json before = stored();
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("traktSection")));
        QCOMPARE(named(QStringLiteral("traktWatchedThresholdRowValue"))->property("text").toString(), QStringLiteral("30%"));
        // That something is not written cannot be polled for. The pause gives a wrong write time
        // to happen before the whole record is compared.
        QTest::qWait(100);
        QVERIFY2((stored()) == (before), dumped(stored()).constData());
    }

    void collapsedSectionIsSkippedByTab()
    {
        QVERIFY(openPage());
        QQuickItem *header = named(QStringLiteral("themeSectionHeader"));
        reveal(header);
        // Tab is sent from the header, so the next focus shows whether the rows of the closed
        // section take part in the tab order.
        header->forceActiveFocus();
        _h.key(Qt::Key_Tab);
        QQuickItem *focused = _h.window()->activeFocusItem();
        QVERIFY(focused);
        // With the section closed, the focus goes straight to the next section's header and passes
        // over the theme rows.
        QVERIFY2(focused->objectName() == QLatin1String("librarySectionHeader"), qPrintable(focused->objectName()));
        // This click opens the section. expand() then finds it opening and just waits for the end
        // of the animation, or clicks again if the click missed.
        _h.click(header);
        QVERIFY(expand(QStringLiteral("themeSection")));
        header->forceActiveFocus();
        _h.key(Qt::Key_Tab);
        // With the section open, the first stop after the header is the first control inside it.
        QCOMPARE(_h.window()->activeFocusItem(), named(QStringLiteral("themeModeRowButton")));
    }

    // ---- caches

    void cacheSizes()
    {
        // Both places that count as image cache are emptied first, the player's folder and the
        // image store, so the sizes start from a known 0.
        QDir(AppConfigCubit::qtCacheDir()).removeRecursively();
        ImageCacheManager::instance().clearCache();
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("librarySection")));
        QQuickItem *imageRow = named(QStringLiteral("imageCacheSizeRow"));
        QQuickItem *responseRow = named(QStringLiteral("responseCacheSizeRow"));
        QTRY_COMPARE(textOf(imageRow), QStringLiteral("0B"));
        QTRY_COMPARE(textOf(responseRow), QStringLiteral("0B"));

        // Files in the image store and no player folder: the store's size.
        const QString store = ImageCacheManager::instance().cacheManager().store().fileSystem().folder();
        // Written straight into the store's folder, behind the page's back; the page is therefore
        // made again before the new size is expected.
        writeFile(store + QStringLiteral("/a.bin"), 2048);
        _h.clear();
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("librarySection")));
        QTRY_COMPARE(textOf(named(QStringLiteral("imageCacheSizeRow"))), QStringLiteral("2 KB"));

        // With the player's folder the sum; clearing removes both.
        writeFile(AppConfigCubit::qtCacheDir() + QStringLiteral("/net/b.bin"), 1024);
        _h.clear();
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("librarySection")));
        QTRY_COMPARE(textOf(named(QStringLiteral("imageCacheSizeRow"))), QStringLiteral("3 KB"));
        clickItem(named(QStringLiteral("imageCacheSizeRowButton")));
        QTRY_COMPARE(textOf(named(QStringLiteral("imageCacheSizeRow"))), QStringLiteral("0B"));
        // Clearing removes the player's folder itself, not merely the files in it.
        QVERIFY(!QFileInfo::exists(AppConfigCubit::qtCacheDir()));
    }

    // ---- mpv.conf

    void mpvConfOpenedInEditor()
    {
        const QString conf = AppConfigCubit::configDir() + QStringLiteral("/mpv.conf");
        // Removed first, so that the file found afterwards must have been made by the click.
        QFile::remove(conf);
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("playerSection")));
        clickItem(named(QStringLiteral("mpvConfRowButton")));
        // init() has emptied the recorder, so one entry means that one click opened one file.
        QTRY_COMPARE(_opener.opened.size(), 1);
        QCOMPARE(_opener.opened.first(), QUrl::fromLocalFile(conf));
        QVERIFY(QFileInfo::exists(conf));
        QCOMPARE(QFileInfo(conf).size(), 0);
    }

    // ---- subtitle colours

    void colorDialog_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("confirm");
        // The record holds the colour as a signed 32-bit number, kept here in 64 bits so that both
        // signs fit.
        QTest::addColumn<qint64>("expected");
        // The text is alpha, red, green, blue. 0xFFFF0000 is 4294901760, above the signed 32-bit
        // range, so it is stored as 4294901760 - 4294967296 = -65536.
        QTest::newRow("opaque red") << "#FFFF0000" << true << qint64(-65536);
        // With alpha below 0x80 the top bit is clear, and the number stays positive.
        QTest::newRow("alpha below 128") << "#7F00FF00" << true << qint64(0x7F00FF00);
        // Alpha 0 draws nothing, yet the colour part has to survive: 0x00123456 is stored and not
        // a plain 0.
        QTest::newRow("transparent") << "#00123456" << true << qint64(0x123456);
        // -1 is 0xFFFFFFFF, opaque white, the default that has to remain when the dialog is
        // cancelled.
        QTest::newRow("cancel keeps") << "#FFFF0000" << false << qint64(-1);
    }

    void colorDialog()
    {
        QFETCH(QString, hex);
        QFETCH(bool, confirm);
        QFETCH(qint64, expected);
        QVERIFY(openPage());
        QVERIFY(expandAll({QStringLiteral("playerSection"), QStringLiteral("subtitleStyleSection")}));
        clickItem(named(QStringLiteral("subColorRow")));
        QQuickItem *hexBox = nullptr;
        QTRY_VERIFY((hexBox = shown(QStringLiteral("colorPickerHex"))));
        QTest::qWait(100);
        hexBox->setProperty("text", hex);
        // Setting the text from code does not emit editingFinished as typing and leaving the field
        // would, so the signal is sent by hand to make the dialog take the text over.
        QMetaObject::invokeMethod(hexBox, "editingFinished");
        // One data row is enough for the pictures, and this one has a colour that is half
        // transparent.
        if (QTest::currentDataTag() == QLatin1String("alpha below 128")) {
            for (bool dark : {true, false}) {
                _h.setDark(dark);
                _h.moveMouseAway();
                _h.waitForRendering();
                QVERIFY(!_h.screenshot(QStringLiteral("color-dialog-%1").arg(dark ? "dark" : "light")).isEmpty());
            }
            _h.setDark(true);
        }
        // A press outside does not close it.
        QTest::mouseClick(_h.window(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(popup(QStringLiteral("subtitleColorDialog"))->property("visible").toBool());
        const QString button = confirm ? QStringLiteral("positiveButton") : QStringLiteral("negativeButton");
        _h.click(dialogButton(QStringLiteral("subtitleColorDialog"), button));
        QTRY_VERIFY2((at(stored(), QStringLiteral("subtitleStyle.subColor"))) == (Json(expected)), dumped(at(stored(), QStringLiteral("subtitleStyle.subColor"))).constData());
    }

    void restoreDefaultSubtitleStyle()
    {
        auto *view = new SettingsView(AppConfigCubit::instance(), this);
        // Changed through its JSON form and read back with fromJson(), which lets the test set
        // several fields of the style by key before one update.
        Json style = AppConfigCubit::instance()->state().subtitleStyle.toJson();
        style["subFont"] = "Noto Sans";
        style["subFontSize"] = 70;
        style["exoSubFontSize"] = 33;
        style["exoSubBold"] = true;
        style["exoAssOverride"] = "force";
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.subtitleStyle = SubtitleStyle::fromJson(style)})));
        delete view;
        QVERIFY(openPage());
        QVERIFY(expandAll({QStringLiteral("playerSection"), QStringLiteral("subtitleStyleSection")}));
        clickItem(named(QStringLiteral("restoreDefaultRow")));
        QTRY_VERIFY(popup(QStringLiteral("restoreDefaultDialog"))->property("opened").toBool());
        QTest::qWait(100);
        _h.click(dialogButton(QStringLiteral("restoreDefaultDialog")));
        // Waiting for the font size to go from 70 back to 55 shows that the reset has been
        // written; the checks below then read that one record.
        QTRY_VERIFY2((at(stored(), QStringLiteral("subtitleStyle.subFontSize"))) == (Json(55)), dumped(at(stored(), QStringLiteral("subtitleStyle.subFontSize"))).constData());
        const Json stored_ = at(stored(), QStringLiteral("subtitleStyle"));
        // A missing key and an explicit null both mean that no font is chosen, so either form
        // passes.
        QVERIFY(!stored_.contains("subFont") || stored_.at("subFont").is_null());
        // The reset is not complete: exoSubFontSize keeps its 33, while exoSubBold and
        // exoAssOverride go back to their defaults.
        QVERIFY2((stored_.at("exoSubFontSize")) == (Json(33)), dumped(stored_.at("exoSubFontSize")).constData());
        QVERIFY2((stored_.at("exoSubBold")) == (Json(false)), dumped(stored_.at("exoSubBold")).constData());
        QVERIFY2((stored_.at("exoAssOverride")) == (Json("no")), dumped(stored_.at("exoAssOverride")).constData());
    }

    // ---- dialogs with fields

    // A click into a dialog's field, the one focused on opening included, leaves the focus there
    // and the dialog open: what is typed next lands in the field. A press beside the dialog then
    // does what the dialog's kind says: it closes it, or first only leaves the field, or nothing.
    void clickIntoADialogFieldAndType_data()
    {
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("opener");   // a dialog whose add button opens the dialog ("" none)
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("field");
        // Any text other than the first two falls into the last branch of the test, which expects
        // that nothing happens and closes the dialog with its negative button.
        QTest::addColumn<QString>("outside");   // "closes", "leaves the field first", "nothing"
        QTest::newRow("blocked danmaku words") << QStringList{"danmuSection"} << "blockedWordsRow"
                                               << ""
                                               << "blockedWordsDialog"
                                               << "blockedWordsText"
                                               << "leaves the field first";
        // This dialog opens from another one, so the test first waits for `opener` and clicks its
        // positive button. At the end it checks that the lower dialog survived the press.
        QTest::newRow("danmaku address: its address") << QStringList{"danmuSection"} << "danmuUrlsRow"
                                                      << "danmuUrlsDialog"
                                                      << "danmuUrlEntryDialog"
                                                      << "danmuUrlAddress"
                                                      << "closes";
        QTest::newRow("danmaku address: its name") << QStringList{"danmuSection"} << "danmuUrlsRow"
                                                   << "danmuUrlsDialog"
                                                   << "danmuUrlEntryDialog"
                                                   << "danmuUrlName"
                                                   << "closes";
        QTest::newRow("WebDAV address") << QStringList{"backupSection"} << "webDAVConfigRow"
                                        << ""
                                        << "webDAVDialog"
                                        << "webDAVUrl"
                                        << "leaves the field first";
        QTest::newRow("WebDAV user") << QStringList{"backupSection"} << "webDAVConfigRow"
                                     << ""
                                     << "webDAVDialog"
                                     << "webDAVUser"
                                     << "leaves the field first";
        QTest::newRow("preferred version") << QStringList{"playerSection"} << "preferredVersionRow"
                                           << ""
                                           << "preferredVersionDialog"
                                           << "preferredVersionText"
                                           << "leaves the field first";
        QTest::newRow("recommendation filter") << QStringList{"librarySection"} << "recommendFilterRow"
                                               << ""
                                               << "recommendFilterDialog"
                                               << "recommendFilterText"
                                               << "nothing";
    }
    void clickIntoADialogFieldAndType()
    {
        QFETCH(QStringList, sections);
        QFETCH(QString, row);
        QFETCH(QString, opener);
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        QFETCH(QString, outside);
        QVERIFY(openPage());
        QVERIFY(expandAll(sections));
        clickItem(named(row));
        if (!opener.isEmpty()) {
            QTRY_VERIFY(popup(opener) && popup(opener)->property("opened").toBool());
            QVERIFY(_h.clickAt(dialogButton(opener)));
        }
        QQuickItem *box = nullptr;
        QTRY_VERIFY((box = shown(field)));
        QTRY_VERIFY(popup(dialog)->property("opened").toBool());
        QVERIFY(_h.waitForRendering());
        // A field may already hold text, so the expectation is built on what it shows now.
        const QString before = box->property("text").toString();
        QVERIFY(_h.clickInto(box));
        // The click puts the cursor wherever it landed. End moves it behind the text, so the typed
        // letters are expected after it.
        _h.key(Qt::Key_End);
        QVERIFY(_h.typeText(QStringLiteral("x1")));
        QCOMPARE(box->property("text").toString(), before + QStringLiteral("x1"));
        QVERIFY(dialogShown(dialog));
        // The focus may sit on the named item or on an editor inside it; both count as being in
        // the field.
        auto focused = [&] { return box->hasActiveFocus() || box->isAncestorOf(_h.window()->activeFocusItem()); };
        QVERIFY(focused());

        // Beside the dialog, in the window's corner.
        const QPoint beside(5, _h.window()->height() - 5);
        QTest::mouseClick(_h.window(), Qt::LeftButton, {}, beside);
        if (outside == QLatin1String("closes")) {
            QTRY_VERIFY2(!dialogShown(dialog), "a press beside it does not close it");
        } else if (outside == QLatin1String("leaves the field first")) {
            // The first press takes the focus and must leave the dialog open; the second press,
            // with no field focused, closes it.
            QTRY_VERIFY2(!focused(), "a press beside it does not take the focus from the field");
            QVERIFY(dialogShown(dialog));
            QTest::mouseClick(_h.window(), Qt::LeftButton, {}, beside);
            QTRY_VERIFY2(!dialogShown(dialog), "a second press beside it does not close it");
        } else {
            QTest::qWait(100);   // nothing happens
            QVERIFY(dialogShown(dialog));
            QVERIFY(_h.clickAt(dialogButton(dialog, QStringLiteral("negativeButton"))));
            QTRY_VERIFY(!dialogShown(dialog));
        }
        if (!opener.isEmpty()) {
            QTest::qWait(100);   // the dialog below stays
            // One press may close the upper dialog but must not pass through to the one below.
            QVERIFY2(dialogShown(opener), "the press closed the dialog below too");
            _h.key(Qt::Key_Escape);
        }
    }

    // ---- preferred version

    void preferredVersionDialog()
    {
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("playerSection")));
        clickItem(named(QStringLiteral("preferredVersionRow")));
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = shown(QStringLiteral("multilineTextArea"))));
        // The letters go to whatever has the focus, and this dialog is expected to focus its text
        // on opening, without a click.
        QTRY_VERIFY(text->hasActiveFocus());
        for (const char c : {'a', 'b', 'c'})
            QTest::keyClick(_h.window(), c);
        // The preset is put on a line of its own after the typed text, hence the line break in the
        // expected value.
        _h.click(shown(QStringLiteral("presetTag_1")));
        QCOMPARE(text->property("text").toString(), QStringLiteral("abc\n%HDR%"));
        // The cursor ends behind the inserted preset: 3 letters, 1 line break and 5 characters
        // make 9.
        QCOMPARE(text->property("cursorPosition").toInt(), 9);
        // The first Escape only takes the focus.
        _h.key(Qt::Key_Escape);
        // The dialog survives the first Escape and the text is not lost; the confirming button
        // then still saves it.
        QVERIFY(popup(QStringLiteral("preferredVersionDialog"))->property("visible").toBool());
        QVERIFY(!text->hasActiveFocus());
        _h.click(dialogButton(QStringLiteral("preferredVersionDialog")));
        QTRY_VERIFY2((at(stored(), QStringLiteral("preferredVersion"))) == (Json("abc\n%HDR%")), dumped(at(stored(), QStringLiteral("preferredVersion"))).constData());
    }

    // ---- danmaku addresses

    void danmuUrls()
    {
        // Two fake services: one answers with an empty result, which is enough to count as
        // available, the other with status 500. They are registered by prefix because a search
        // carries a query after the path.
        _h.server().onPrefix("GET", QStringLiteral("/good/api/v2/search/anime"), FakeResponse::json(R"({"animes":[]})"));
        _h.server().onPrefix("GET", QStringLiteral("/bad/api/v2/search/anime"), FakeResponse::json(R"({})", 500));
        const QString good = _h.server().url(QStringLiteral("/good")).toString();
        const QString bad = _h.server().url(QStringLiteral("/bad")).toString();
        Json danmu = AppConfigCubit::instance()->state().danmuConfig.toJson();
        // The second entry has no name, so its row has to use the address as its title.
        danmu["urls"] = Json::array({Json{{"name", "Good"}, {"url", good.toStdString()}},
                                     Json{{"name", ""}, {"url", bad.toStdString()}}});
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.danmuConfig = DanmuConfig::fromJson(danmu)})));

        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("danmuSection")));
        clickItem(named(QStringLiteral("danmuUrlsRow")));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = shown(QStringLiteral("danmuUrlList"))));
        // The add button shows its whole label.
        QQuickItem *add = dialogButton(QStringLiteral("danmuUrlsDialog"));
        QVERIFY(add && add->isVisible());
        QCOMPARE(add->property("text").toString(), QStringLiteral("Add Danmaku API URL"));
        QVERIFY(_h.waitForRendering());
        // A label that is too long would still have the right text, so the text comparison above
        // cannot notice it. The content item's "truncated" tells whether it was shortened when
        // drawn.
        QVERIFY2(!add->property("contentItem").value<QQuickItem *>()->property("truncated").toBool(),
                 qPrintable(QStringLiteral("the add button's label is cut at %1 px").arg(add->width())));
        auto *model = qvariant_cast<QObject *>(list->property("model"));
        QVERIFY(model);
        // Reads the result of a row's check from the model: 0 not checked yet, 1 available, 2
        // unavailable. It stays -1 if the method could not be called, which none of the
        // comparisons accept.
        auto availability = [&](int row) {
            int value = -1;
            QMetaObject::invokeMethod(model, "availabilityAt", Q_RETURN_ARG(int, value), Q_ARG(int, row));
            return value;
        };
        QTRY_COMPARE(availability(0), 1);
        QTRY_COMPARE(availability(1), 2);
        // The failing row is red; its title is its address.
        QQuickItem *badTitle = nullptr;
        QQuickItem *goodTitle = nullptr;
        for (QQuickItem *t : _h.findAll(QStringLiteral("danmuUrlTitle"))) {
            if (t->property("text").toString() == bad)
                badTitle = t;
            else if (t->property("text").toString() == QLatin1String("Good"))
                goodTitle = t;
        }
        QVERIFY(badTitle && goodTitle);
        // The colours are compared with each other and not with fixed values, so the check holds
        // in any theme.
        QTRY_VERIFY2(badTitle->property("color").value<QColor>() != goodTitle->property("color").value<QColor>(),
                     "the unavailable address in another colour than the available one");

        for (bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            _h.waitForRendering();
            QVERIFY(!_h.screenshot(QStringLiteral("danmu-urls-%1").arg(dark ? "dark" : "light")).isEmpty());
        }
        _h.setDark(true);

        // Dragging the handle of row 1 above row 0: stored in the new order, results kept.
        _h.server().clearRequests();
        QList<QQuickItem *> handles;
        for (QQuickItem *h : _h.findAll(QStringLiteral("reorderHandle")))
            if (h->isVisible())
                handles.append(h);
        // One handle for each of the two rows; the indexes used below depend on this.
        QCOMPARE(handles.size(), 2);
        // The search does not promise the order on screen, so the handles are sorted from top to
        // bottom.
        std::sort(handles.begin(), handles.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        const QPoint from = handles[1]->mapToScene(QPointF(handles[1]->width() / 2, handles[1]->height() / 2)).toPoint();
        // Aims 4 pixels below the top of the upper handle, well above its middle, so the dragged
        // row passes the upper one.
        const QPoint to = handles[0]->mapToScene(QPointF(handles[0]->width() / 2, 4)).toPoint();
        QTest::mousePress(_h.window(), Qt::LeftButton, {}, from);
        // The pointer travels in fifths of the way, as a hand would move it, and the fifth step
        // ends exactly on `to`.
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(_h.window(), from + (to - from) * step / 5);
        QTest::mouseRelease(_h.window(), Qt::LeftButton, {}, to);
        QTRY_VERIFY2((at(stored(), QStringLiteral("danmuConfig.urls"))) == (Json::array({Json{{"name", ""}, {"url", bad.toStdString()}}, Json{{"name", "Good"}, {"url", good.toStdString()}}})), dumped(at(stored(), QStringLiteral("danmuConfig.urls"))).constData());
        // The results have moved with their rows: the failing address is now first and still 2,
        // the good one second and still 1.
        QCOMPARE(availability(0), 2);
        QCOMPARE(availability(1), 1);

        // Editing the good row makes it a new row without a result until it is checked.
        _h.server().clearRequests();
        // The answer is held back until release("check"), which keeps the row in its unchecked
        // state long enough to be looked at.
        _h.server().on("GET", QStringLiteral("/good/api/v2/search/anime"),
                       FakeResponse::json(R"({"animes":[]})").withHold(QStringLiteral("check")));
        _h.click(shown(QStringLiteral("danmuUrlEdit_1")));
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = shown(QStringLiteral("danmuUrlName"))));
        QVERIFY(_h.waitForRendering());
        // The spaces around the name have to be gone in the record, which holds "Renamed".
        typeInto(name, QStringLiteral("  Renamed  "));
        _h.click(dialogButton(QStringLiteral("danmuUrlEntryDialog")));
        QTRY_VERIFY2((at(stored(), QStringLiteral("danmuConfig.urls"))[1]["name"]) == (Json("Renamed")), dumped(at(stored(), QStringLiteral("danmuConfig.urls"))[1]["name"]).constData());
        // The edited row has lost its earlier result of 1, although its address is the same.
        QCOMPARE(availability(1), 0);
        QTRY_VERIFY2(!_h.server().requestsTo(QStringLiteral("/good/api/v2/search/anime")).isEmpty(),
                     "the edited row is not checked");
        _h.server().release(QStringLiteral("check"));
        QTRY_COMPARE(availability(1), 1);

        // A malformed address stays in the dialog; an empty one is stored and found unavailable.
        QMetaObject::invokeMethod(model, "add", Q_ARG(QString, QStringLiteral("x")), Q_ARG(QString, QString()));
        QTRY_COMPARE(at(stored(), QStringLiteral("danmuConfig.urls")).size(), size_t(3));
        QTRY_COMPARE(availability(2), 2);
        // Starts as true so that the expected false can come from the call alone and not from a
        // call that did not happen.
        bool added = true;
        QMetaObject::invokeMethod(model, "add", Q_RETURN_ARG(bool, added), Q_ARG(QString, QStringLiteral("y")),
                                  Q_ARG(QString, QStringLiteral(" http://a")));
        QVERIFY(!added);
        _h.key(Qt::Key_Escape);
    }

    // ---- Trakt

    void traktSignInAndOut()
    {
        _h.server().on("GET", QStringLiteral("/users/settings"),
                       FakeResponse::json(R"({"user":{"username":"traktfan","private":false},"account":{"timezone":"UTC"}})"));
        // The token answer is held until release("token"). Without that the sign-in could be over
        // before the loading dialog is looked at.
        _h.server().on("POST", QStringLiteral("/oauth/token"),
                       FakeResponse::json(trakt_test::tokenJson(QStringLiteral("access-1"), QStringLiteral("r-1"),
                                                                QDateTime::currentSecsSinceEpoch()))
                           .withHold(QStringLiteral("token")));
        _traktOpened.clear();
        _h.server().clearRequests();
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("traktSection")));
        // The sync row leads with its drawn picture.
        QQuickItem *syncPicture = named(QStringLiteral("traktSyncRow"))->findChild<QQuickItem *>(QStringLiteral("rowPicture"));
        QVERIFY(syncPicture && syncPicture->isVisible());
        QQuickItem *image = nullptr;
        // The picture's child has no name; it is recognised by its "status" property.
        for (QQuickItem *child : syncPicture->childItems())
            if (child->property("status").isValid())
                image = child;
        QVERIFY(image);
        // 1 is the value of Image.Ready, which is reached after loading has succeeded; a missing
        // file would give another status.
        QTRY_VERIFY2(image->property("status").toInt() == 1, "the picture traktSync.png loaded");
        QQuickItem *row = named(QStringLiteral("traktAuthorizationRow"));
        QCOMPARE(textOf(row), QStringLiteral("Tap to login to your Trakt account"));
        clickItem(row);
        QTRY_COMPARE(_traktOpened.size(), 1);
        // The sign-in address carries a state value that the answer has to bring back, so it is
        // read from the address that was opened.
        const QString state = trakt_test::stateOf(_traktOpened.first());
        // Stands in for the system handing the link back to the program after the user agreed in
        // the browser.
        TraktCubit::instance()->_onDeepLink(
            QUrl(QStringLiteral("zelvo://trakt?code=code-1&state=%1").arg(state)));
        QObject *loading = nullptr;
        // Checked while the token is still held, so the dialog has to be open during the exchange.
        QTRY_VERIFY((loading = popup(QStringLiteral("traktLoadingDialog"))) && loading->property("opened").toBool());
        QTRY_VERIFY2(!_h.server().requestsTo(QStringLiteral("/oauth/token")).isEmpty(), "the code is not exchanged");
        _h.server().release(QStringLiteral("token"));
        // The end of the exchange is awaited before the dialog, so that a failure tells which of
        // the two got stuck.
        QTRY_VERIFY2(!TraktCubit::instance()->isAuthorizing(), "the code exchange does not end");
        QTRY_VERIFY2(!loading->property("visible").toBool(),
                     qPrintable(QStringLiteral("shown %1 opened %2").arg(loading->property("shown").toBool()).arg(loading->property("opened").toBool())));
        // The name comes from the fake answer to /users/settings, so this also proves that the
        // account was read after the token arrived.
        QTRY_COMPARE(textOf(row), QStringLiteral("Authorized account: traktfan, tap to logout"));

        // Sign out after confirming; a press outside does not close the confirmation.
        clickItem(row);
        QTRY_VERIFY(popup(QStringLiteral("traktLogoutDialog"))->property("opened").toBool());
        QTest::mouseClick(_h.window(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(popup(QStringLiteral("traktLogoutDialog"))->property("visible").toBool());
        _h.click(dialogButton(QStringLiteral("traktLogoutDialog")));
        QTRY_COMPARE(textOf(row), QStringLiteral("Tap to login to your Trakt account"));
        // Signing out must not bring the loading dialog back.
        QVERIFY(!loading->property("visible").toBool());
    }

    // ---- backup

    void backupToLocalFileAndRestore()
    {
        const qint64 first = _h.addServer(QStringLiteral("Living room"));
        _h.addServer(QStringLiteral("Attic"));
        AppConfigUpdate changes;
        // Makes the backup include the settings; without it hideResume would not be in the file
        // and could not come back later.
        changes.backupSettings = true;
        changes.hideResume = true;
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update(changes)));
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("backupSection")));
        QQuickItem *page = named(QStringLiteral("settingsPage"));
        QVERIFY(page);

        clickItem(named(QStringLiteral("backupToLocalRow")));
        QTRY_VERIFY(popup(QStringLiteral("backupWarningDialog"))->property("opened").toBool());
        _h.click(dialogButton(QStringLiteral("backupWarningDialog")));
        // The file dialogs are plain objects that belong to the page, so they are found through
        // its object tree and not by the search for visible items.
        QObject *saveDialog = page->findChild<QObject *>(QStringLiteral("backupSaveDialog"));
        QVERIFY(saveDialog);
        // The proposal is in the dialog: the name of the backup, then the user picks a place.
        QTRY_VERIFY2(saveDialog->property("selectedFile").toUrl().fileName().startsWith(QLatin1String("ZelvoBackup-")),
                     qPrintable(saveDialog->property("selectedFile").toUrl().toString()));
        const QString file = _h.folder() + QStringLiteral("/backup.json");
        // The user goes to another folder (set here as the dialog's folder), names the file and saves.
        chooseInFileDialog(saveDialog, _h.folder(), QStringLiteral("backup.json"), QStringLiteral("Save"));
        QTRY_VERIFY(QFileInfo::exists(file));
        // The file exists from the moment it is opened for writing; the size shows that content
        // has arrived.
        QTRY_VERIFY(QFileInfo(file).size() > 0);

        // Everything changes, then the backup comes back.
        _h.removeAllServers();
        // Set to the opposite of the saved value, so that a true after the restore must come from
        // the file.
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.hideResume = false})));
        // With no server selected in the shell, the selection seen afterwards has to be made by
        // the restore.
        _h.setShellServer(std::nullopt);
        QObject *openDialog = page->findChild<QObject *>(QStringLiteral("backupOpenDialog"));
        clickItem(named(QStringLiteral("restoreFromLocalRow")));
        chooseInFileDialog(openDialog, _h.folder(), QStringLiteral("backup.json"), QStringLiteral("Open"));
        QTRY_VERIFY(popup(QStringLiteral("backupWarningDialog"))->property("opened").toBool());
        _h.click(dialogButton(QStringLiteral("backupWarningDialog")));
        // The list of servers may be absent after the removal, so it is tested before its size is
        // asked, and absence counts as 0.
        QTRY_COMPARE(EmbyServerCubit::instance().state().servers ? EmbyServerCubit::instance().state().servers->size() : 0, 2);
        QTRY_VERIFY2((at(stored(), QStringLiteral("hideResume"))) == (Json(true)), dumped(at(stored(), QStringLiteral("hideResume"))).constData());
        QTRY_VERIFY(_h.router()->shellServer()->state().has_value());
        Q_UNUSED(first);
        // The order of the servers survives the backup, and the shell ends up on the first one.
        QCOMPARE(EmbyServerCubit::instance().state().servers->first().serverName(), QStringLiteral("Living room"));
        QCOMPARE(*_h.router()->shellServer()->state(), EmbyServerCubit::instance().state().servers->first().id());
    }

    // "Backup to Local" proposes a folder that exists: Documents when there is one, else home, and
    // makes none. Where the platform has no save dialog, the one drawn in the window lists the
    // folder it names, is titled and worded as a save dialog, and Save at its drawn place writes
    // the backup into that folder and nothing anywhere else.
    void backupToLocalProposesAnExistingFolder_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::newRow("home without Documents") << false;
        QTest::newRow("Documents") << true;
    }

    void backupToLocalProposesAnExistingFolder()
    {
        QFETCH(bool, documents);
        // The test removes and makes Documents in this folder, so the process needs a scratch home
        // directory of its own.
        const QDir home = QDir::home();
        QDir(home.filePath(QStringLiteral("Documents"))).removeRecursively();
        writeFile(home.filePath(QStringLiteral("in-home.txt")), 1);
        if (documents) {
            QVERIFY(home.mkpath(QStringLiteral("Documents")));
            writeFile(home.filePath(QStringLiteral("Documents/in-documents.txt")), 1);
        }
        // Each folder holds one file of its own. The pair `listed` and `other` then tells which
        // folder the dialog really shows, whatever name it prints.
        const QDir folder = documents ? QDir(home.filePath(QStringLiteral("Documents"))) : home;
        const QString listed = documents ? QStringLiteral("in-documents.txt") : QStringLiteral("in-home.txt");
        const QString other = documents ? QStringLiteral("in-home.txt") : QStringLiteral("in-documents.txt");
        // A snapshot of the home folder before the dialog opens, against which every new file or
        // folder shows up at the end.
        const QStringList homeBefore = home.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QSignalSpy toasts(ToastBar::instance(), &ToastBar::toast);

        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("backupSection")));
        clickItem(named(QStringLiteral("backupToLocalRow")));
        QTRY_VERIFY(popup(QStringLiteral("backupWarningDialog"))->property("opened").toBool());
        _h.click(dialogButton(QStringLiteral("backupWarningDialog")));

        QQuickItem *list = nullptr;
        QTRY_VERIFY2((list = shown(QStringLiteral("fileDialogListView"))), "no save dialog is shown");
        QQuickItem *dialog = list->parentItem();
        QVERIFY(dialog);
        // The folder named is the folder listed.
        QTRY_VERIFY2(withText(dialog, folder.dirName()), qPrintable(QStringLiteral("%1 is not named").arg(folder.dirName())));
        QTRY_VERIFY2(withProperty(list, "fileName", listed), qPrintable(listed + QStringLiteral(" is not listed")));
        QVERIFY2(!withProperty(list, "fileName", other), qPrintable(other + QStringLiteral(" is listed")));
        QVERIFY(withText(dialog, QStringLiteral("Backup to Local")));
        QQuickItem *name = shown(QStringLiteral("fileNameTextField"));
        QVERIFY(name);
        // The proposed name is kept as it stands and saved unchanged, so the expected path can be
        // built from it.
        const QString fileName = name->property("text").toString();
        QVERIFY2(fileName.startsWith(QLatin1String("ZelvoBackup-")) && fileName.endsWith(QLatin1String(".json")),
                 qPrintable(fileName));
        QQuickItem *save = withText(dialog, QStringLiteral("Save"), "QQuickAbstractButton");
        QVERIFY2(save, "the dialog has no Save button");
        // Guards against a dialog for opening being used for saving, whose button would read
        // "Open".
        QVERIFY(!withText(dialog, QStringLiteral("Open"), "QQuickAbstractButton"));
        if (!documents) {
            QVERIFY(_h.waitForRendering());
            for (bool dark : {true, false}) {
                _h.setDark(dark);
                _h.moveMouseAway();
                QVERIFY(_h.waitForRendering());
                _h.screenshot(dark ? QStringLiteral("backup-save-dialog-dark") : QStringLiteral("backup-save-dialog-light"));
            }
        }

        _h.click(save);
        const QString written = folder.filePath(fileName);
        QTRY_VERIFY2(QFileInfo::exists(written), qPrintable(written));
        QTRY_VERIFY(!toasts.isEmpty());
        // The message has to give the full path, so that the user can find a file whose folder was
        // merely proposed.
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Save successful: ") + written);
        // With Documents the listing of home must be as before. Without it the backup is the one
        // addition, and a Documents folder made on the way would show up here.
        QStringList homeAfter = homeBefore;
        if (!documents)
            homeAfter.append(fileName);
        // QDir lists names without regard to case by default, so the expected list is sorted in
        // the same way.
        homeAfter.sort(Qt::CaseInsensitive);
        QCOMPARE(home.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), homeAfter);
        QFile::remove(written);
        QFile::remove(home.filePath(QStringLiteral("in-home.txt")));
        QDir(home.filePath(QStringLiteral("Documents"))).removeRecursively();
    }

    void webDAVConfigDialog()
    {
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("backupSection")));
        clickItem(named(QStringLiteral("webDAVConfigRow")));
        QQuickItem *url = nullptr;
        QTRY_VERIFY((url = shown(QStringLiteral("webDAVUrl"))));
        QTRY_VERIFY(url->hasActiveFocus());
        QVERIFY(_h.clickInto(url));
        // An address without a scheme has to be refused.
        QVERIFY(_h.typeText(QStringLiteral("example.com")));
        _h.click(dialogButton(QStringLiteral("webDAVDialog")));
        QTRY_COMPARE(shown(QStringLiteral("webDAVUrlError"))->property("text").toString(),
                     QStringLiteral("Invalid server address format"));
        // The first Escape takes the focus, the second closes without saving.
        QVERIFY(_h.clickInto(url));
        _h.key(Qt::Key_Escape);
        QVERIFY(popup(QStringLiteral("webDAVDialog"))->property("visible").toBool());
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!popup(QStringLiteral("webDAVDialog"))->property("visible").toBool());
        // Neither the refused save nor the closing has stored the typed address.
        QCOMPARE(AppConfigCubit::instance()->state().backupWebDAV.url, QString());
    }

    // A WebDAV password stored under a key that is lost shows as an empty field; saving a new
    // address leaves the stored password as it was, and it opens again once the key is back.
    void webDAVPasswordOfALostKeyIsKept()
    {
        const QString keys = DataProtection::keyDirectory();
        // Holds the key that will count as lost. It lives until the end of the test, because the
        // same key is needed again in the last step.
        QTemporaryDir lostKeys;
        DataProtection::setKeyDirectory(lostKeys.path());
        // Protected while the other key directory is active, so the text cannot be opened with the
        // key that the program uses afterwards.
        const QString protectedPassword = DataProtection::protect(QStringLiteral("s3cret"));
        // Put back before the record is read: fromJson() below has to meet the password without
        // its key.
        DataProtection::setKeyDirectory(keys);
        Json settings = AppConfig{}.toJson();
        settings["backupWebDAV"] = Json{{"url", "https://old.example/dav"},
                                        {"user", "me"},
                                        {"password", protectedPassword.toStdString()},
                                        {"filePath", BackupWebDAV::defaultFilePath().toStdString()}};
        QCoro::waitFor(AppConfigCubit::instance()->replace(AppConfig::fromJson(settings)));

        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("backupSection")));
        clickItem(named(QStringLiteral("webDAVConfigRow")));
        QQuickItem *url = nullptr;
        QTRY_VERIFY((url = shown(QStringLiteral("webDAVUrl"))));
        // The field shows nothing, neither the protected text nor a placeholder that could be
        // saved as a new password.
        QCOMPARE(shown(QStringLiteral("webDAVPassword"))->property("text").toString(), QString());
        QVERIFY(_h.waitForRendering());
        typeInto(url, QStringLiteral("https://new.example/dav"));
        _h.click(dialogButton(QStringLiteral("webDAVDialog")));
        QTRY_VERIFY2((at(stored(), QStringLiteral("backupWebDAV.url"))) == (Json("https://new.example/dav")),
                     dumped(at(stored(), QStringLiteral("backupWebDAV.url"))).constData());
        // Compared as the protected text itself. An empty field that was saved as an empty
        // password would have replaced it.
        QVERIFY2((at(stored(), QStringLiteral("backupWebDAV.password"))) == (Json(protectedPassword.toStdString())),
                 dumped(at(stored(), QStringLiteral("backupWebDAV.password"))).constData());

        DataProtection::setKeyDirectory(lostKeys.path());
        const BackupWebDAV back = BackupWebDAV::fromJson(at(stored(), QStringLiteral("backupWebDAV")));
        // The directory is restored before the comparison, since a failing QCOMPARE leaves the
        // function at once and would leave the wrong keys to later tests.
        DataProtection::setKeyDirectory(keys);
        QCOMPARE(back.password, QStringLiteral("s3cret"));
    }

    void webDAVBackupAndRestore()
    {
        ApacheDav dav;
        const QString why = dav.start();
        // start() returns an empty text when the server runs and otherwise the reason, which
        // becomes the reason for skipping.
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        // Leaves exactly one server in the backup, which is the count expected after the restore.
        _h.removeAllServers();
        _h.addServer(QStringLiteral("Den"));
        QVERIFY(openPage());
        QVERIFY(expand(QStringLiteral("backupSection")));
        clickItem(named(QStringLiteral("webDAVConfigRow")));
        QQuickItem *url = nullptr;
        QTRY_VERIFY((url = shown(QStringLiteral("webDAVUrl"))));
        QVERIFY(_h.waitForRendering());
        typeInto(url, dav.url(ApacheDav::Auth::Basic));
        typeInto(shown(QStringLiteral("webDAVUser")), QString::fromLatin1(ApacheDav::user));
        typeInto(shown(QStringLiteral("webDAVPassword")), QString::fromLatin1(ApacheDav::password));
        _h.click(dialogButton(QStringLiteral("webDAVDialog")));
        QTRY_VERIFY2((at(stored(), QStringLiteral("backupWebDAV.url"))) == (Json(dav.url(ApacheDav::Auth::Basic).toStdString())), dumped(at(stored(), QStringLiteral("backupWebDAV.url"))).constData());

        clickItem(named(QStringLiteral("backupToWebDAVRow")));
        QTRY_VERIFY(popup(QStringLiteral("backupWarningDialog"))->property("opened").toBool());
        _h.click(dialogButton(QStringLiteral("backupWarningDialog")));
        // The upload has to be in the server's log before the loading dialog is examined; a look
        // at the dialog alone could pass before the transfer began. Real processes are involved,
        // hence 20 seconds instead of the default 5.
        QTRY_VERIFY_WITH_TIMEOUT(dav.log().join('\n').contains(QLatin1String("PUT")), 20000);
        QObject *loading = popup(QStringLiteral("backupLoadingDialog"));
        QTRY_VERIFY_WITH_TIMEOUT(!loading->property("visible").toBool(), 20000);

        _h.removeAllServers();
        // As in the local test, list and selection are emptied so that both must come from the
        // restored file.
        _h.setShellServer(std::nullopt);
        clickItem(named(QStringLiteral("restoreFromWebDAVRow")));
        QTRY_VERIFY(popup(QStringLiteral("backupWarningDialog"))->property("opened").toBool());
        _h.click(dialogButton(QStringLiteral("backupWarningDialog")));
        QTRY_VERIFY_WITH_TIMEOUT(EmbyServerCubit::instance().state().servers
                                     && EmbyServerCubit::instance().state().servers->size() == 1,
                                 20000);
        QTRY_VERIFY(_h.router()->shellServer()->state().has_value());
        // Checks the same dialog object as for the upload: it has to be closed after the restore
        // as well.
        QTRY_VERIFY(!loading->property("visible").toBool());
    }
};

// Builds main() with an application object and runs the slots. The .moc include after it is needed
// because classes with Q_OBJECT are defined in this source and not in a header.
QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
