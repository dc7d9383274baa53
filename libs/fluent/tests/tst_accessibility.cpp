/*
 * The test functions share one path: show() builds a QML scene in a window and waits until it is
 * exposed, then walk() flattens the window's accessibility tree into a list of roles and names.
 * The assertions run on that list and not on the QML objects. The tree is walked again on each
 * attempt until the expected entries turn up or five seconds pass. Each test owns its engine,
 * scene and window through a local Shown, so nothing carries over between them.
 */
#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// What a screen reader finds in a window built from the module's controls: it walks the window's
// accessibility interfaces as an assistive tool does. Every control a user can act on has a name.
class TstAccessibility : public QObject
{
    Q_OBJECT

    struct Found
    {
        QAccessible::Role role;
        QString name;
    };

    // Chooses which roles must have a name. A role not listed here, such as static text, is still
    // collected by walk() but neither fails for an empty name nor counts towards the expected
    // names.
    static bool actedOn(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::PageTab:
        case QAccessible::EditableText:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::ComboBox:
        case QAccessible::MenuItem:
        case QAccessible::ListItem:
            return true;
        default:
            return false;
        }
    }

    // Appends nodes depth first, a parent before its children. It adds to the list without
    // clearing it, so a caller that repeats the walk must clear the list first.
    static void walk(QAccessibleInterface *node, QList<Found> &out, int depth = 0)
    {
        // The depth limit ends the recursion if the tree is very deep or loops back on itself:
        // depths 0 to 64 are visited, 65 is not.
        if (!node || !node->isValid() || depth > 64)
            return;
        // An invisible node is left out of the list, but its children are still visited and judged
        // by their own state.
        if (!node->state().invisible)
            out.append({node->role(), node->text(QAccessible::Name)});
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), out, depth + 1);
    }

    // A window like the main one, built from the module's controls, shown.
    struct Shown
    {
        // Members are destroyed in reverse order: the window goes first, then the root object, and
        // the engine last, so the QML objects never outlive their engine.
        QQmlEngine engine;
        QScopedPointer<QObject> object;
        QQuickWindow window;
        QQuickItem *item = nullptr;
    };
    // QVERIFY returns only from this function, so every caller must check currentTestFailed()
    // before using the window or item.
    static void show(Shown &shown)
    {
        shown.engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&shown.engine,
                                QUrl::fromLocalFile(QStringLiteral(TEST_SOURCE_DIR "/accessible/MainWindowLike.qml")));
        shown.object.reset(component.create());
        QVERIFY2(shown.object, qPrintable(component.errorString()));
        shown.item = qobject_cast<QQuickItem *>(shown.object.data());
        shown.window.setTitle(QStringLiteral("Zelvo Kivra"));
        shown.window.resize(int(shown.item->width()), int(shown.item->height()));
        // This sets only the visual parent, which puts the item into the window's scene; ownership
        // stays with the scoped pointer.
        shown.item->setParentItem(shown.window.contentItem());
        shown.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    }

private slots:
    void everyControlIsNamed()
    {
        Shown shown;
        show(shown);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow &window = shown.window;

        // Kept outside the retried lambda so that the checks below read the result of the last
        // walk.
        QList<Found> found;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     found.clear();
                                     walk(QAccessible::queryAccessibleInterface(&window), found);
                                     // The name "Close" serves as the sign that the tree is
                                     // filled; the wait ends at the first walk that finds it.
                                     return std::any_of(found.begin(), found.end(), [](const Found &f) { return f.name == QLatin1String("Close"); });
                                 }()),
                                 5000);

        QStringList nameless;
        QSet<QString> names;
        for (const Found &f : found) {
            if (!actedOn(f.role))
                continue;
            // A name made only of spaces counts as missing. The role is reported in hexadecimal,
            // so an unnamed Button (43) appears as 0x2b.
            if (f.name.trimmed().isEmpty())
                nameless << QString::number(int(f.role), 16);
            // Only names of controls that can be acted on get here, so a plain label reading
            // "Search" cannot stand in for the search field.
            names.insert(f.name);
        }
        QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("controls without a name, roles 0x") + nameless.join(QStringLiteral(", 0x"))));
        const QStringList expected{
            QStringLiteral("Back"), QStringLiteral("Search"), QStringLiteral("Dark"), QStringLiteral("Minimize"),
            QStringLiteral("Maximize"), QStringLiteral("Close"), QStringLiteral("Home"), QStringLiteral("Favorites"),
            QStringLiteral("Settings"), QStringLiteral("Close Navigation"), QStringLiteral("Movies"), QStringLiteral("Series"),
            QStringLiteral("Retry"), QStringLiteral("Subtitles"), QStringLiteral("Remember me"), QStringLiteral("Ascending"),
            QStringLiteral("Hardware decoding"), QStringLiteral("Sort by"), QStringLiteral("Server address"),
            QStringLiteral("Volume"), QStringLiteral("4"), QStringLiteral("Increase"), QStringLiteral("Decrease")};
        // This tests membership only: extra controls are allowed, and two controls with the same
        // name count once.
        for (const QString &name : expected)
            QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" is not on the accessibility tree")));
    }

    // Messages of the information bar are alerts carrying their text (a screen reader reads them
    // as they show; the text alone, not once more for its label).
    void messagesAreAlerts()
    {
        Shown shown;
        show(shown);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow &window = shown.window;
        QObject *bar = shown.item->findChild<QObject *>(QStringLiteral("infoBar"));
        QVERIFY(bar);
        // A QML function takes its untyped parameters as QVariant, so each argument is wrapped as
        // one and all four are passed.
        QVERIFY(QMetaObject::invokeMethod(bar, "showError", Q_ARG(QVariant, QStringLiteral("Cannot connect")),
                                          Q_ARG(QVariant, 0), Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant())));
        QVERIFY(QMetaObject::invokeMethod(bar, "showSuccess", Q_ARG(QVariant, QStringLiteral("Saved")),
                                          Q_ARG(QVariant, 0), Q_ARG(QVariant, QStringLiteral("3 servers")),
                                          Q_ARG(QVariant, QVariant())));

        QStringList alerts;
        QStringList texts;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     QList<Found> found;
                                     walk(QAccessible::queryAccessibleInterface(&window), found);
                                     alerts.clear();
                                     texts.clear();
                                     for (const Found &f : found) {
                                         if (f.role == QAccessible::AlertMessage)
                                             alerts << f.name;
                                         else if (f.name == QLatin1String("Cannot connect") || f.name == QLatin1String("Saved"))
                                             texts << f.name;
                                     }
                                     // The match is on the whole name, so the alert must read
                                     // exactly "Saved", without the "3 servers" passed along with
                                     // it.
                                     return alerts.contains(QLatin1String("Cannot connect")) && alerts.contains(QLatin1String("Saved"));
                                 }()),
                                 5000);
        // Holds nodes of any other role that repeat a message's text; a visible label "Saved"
        // beside its alert would be listed here.
        QVERIFY2(texts.isEmpty(), qPrintable(QStringLiteral("read twice: ") + texts.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
