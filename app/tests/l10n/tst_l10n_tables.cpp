// The three compiled message tables: the reference rows read back character for character through
// the accessor, every table holds exactly the getters' keys in ascending order, and the Chinese
// tables leave nothing in English.

#include <QTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>

#include "l10n/message_lookup.h"
#include "s.h"

using namespace l10n;

namespace {

// Calls the getter `key` through the QML face of the accessor, converting each argument to the
// type of the getter's parameter.
QString callGetter(const QString &key, const QVariantList &args)
{
    QObject *object = SQml::instance();
    const QMetaObject *meta = object->metaObject();
    if (args.isEmpty()) {
        const int index = meta->indexOfProperty(key.toLatin1().constData());
        if (index < 0)
            return QStringLiteral("<no property %1>").arg(key);
        return meta->property(index).read(object).toString();
    }
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != key.toLatin1() || method.parameterCount() != args.size())
            continue;
        QVariantList converted;
        for (int p = 0; p < args.size(); ++p) {
            QVariant value = args.at(p);
            if (method.parameterMetaType(p) != QMetaType::fromType<QVariant>() && !value.convert(method.parameterMetaType(p)))
                return QStringLiteral("<argument %1 of %2 does not convert>").arg(p).arg(key);
            converted << value;
        }
        auto argument = [&](int p) {
            if (p >= converted.size())
                return QGenericArgument();
            if (method.parameterMetaType(p) == QMetaType::fromType<QVariant>())
                return QGenericArgument("QVariant", &converted[p]);
            return QGenericArgument(method.parameterMetaType(p).name(), converted[p].constData());
        };
        QString result;
        if (!method.invoke(object, Qt::DirectConnection, Q_RETURN_ARG(QString, result), argument(0), argument(1)))
            return QStringLiteral("<invoke of %1 failed>").arg(key);
        return result;
    }
    return QStringLiteral("<no method %1>").arg(key);
}

QStringList getterKeys()
{
    QStringList keys;
    QFile file(QStringLiteral(ZELVO_SOURCE_DIR "/app/l10n/getters.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        keys << line.section(u'(', 0, 0);
    }
    return keys;
}

const MessageLookup &table(const QString &name)
{
    return *findExact(name);
}

}   // namespace

class TestTables : public QObject
{
    Q_OBJECT

private slots:
    void referenceRows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");

        QFile file(QStringLiteral(TEST_SOURCE_DIR "/reference_rows.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonArray rows = QJsonDocument::fromJson(file.readAll(), &error).array();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QVERIFY(!rows.isEmpty());
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            const QString key = row.value(u"key").toString();
            const QVariantList args = row.value(u"args").toArray().toVariantList();
            for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_Hans"), QStringLiteral("zh_Hant")}) {
                QTest::addRow("%s %s", qPrintable(language), qPrintable(key))
                    << language << key << args << row.value(language).toString();
            }
        }
    }

    void referenceRows()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        const Locale locale = language == u"en" ? Locale::english()
            : language == u"zh_Hans"            ? Locale::simplifiedChinese()
                                                : Locale::traditionalChinese();
        S::load(locale);
        QCOMPARE(callGetter(key, args), expected);
    }

    // Every table holds exactly the getters' keys, in ascending order of their character codes.
    void keySets()
    {
        const QStringList getters = getterKeys();
        QVERIFY(getters.size() > 300);
        QStringList sorted = getters;
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return a.toLatin1() < b.toLatin1();
        });
        for (const QString &name : S::tableNames()) {
            const QStringList keys = table(name).keys();
            QCOMPARE(keys, sorted);
        }
        QCOMPARE(S::tableNames(), (QStringList{"en", "zh_Hans", "zh_Hant"}));
    }

    // The English table is the getters' default text, so a missing English entry would not show;
    // compare it with what the getters answer before the look-up knows any table.
    void englishTableMatchesDefaults()
    {
        // Loading a locale without a table keeps the look-up answering with the default texts.
        S::load(Locale(QStringLiteral("xx")));
        const MessageLookup &english = table(QStringLiteral("en"));
        for (const QString &key : english.keys()) {
            const QMetaObject *meta = SQml::instance()->metaObject();
            if (meta->indexOfProperty(key.toLatin1().constData()) < 0)
                continue;   // getters with arguments are covered by the reference rows
            QCOMPARE(callGetter(key, {}), *english.evaluate(key.toLatin1().constData()));
        }
    }

    void chineseTablesAreTranslated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Simplified Chinese") << "zh_Hans";
        QTest::newRow("Traditional Chinese") << "zh_Hant";
    }

    // No Chinese text is left as its English text; `locale` is a marker, not a text.
    void chineseTablesAreTranslated()
    {
        QFETCH(QString, name);
        const MessageLookup &english = table(QStringLiteral("en"));
        const MessageLookup &chinese = table(name);
        const QStringList sample{QStringLiteral("1"), QStringLiteral("2")};
        QStringList untranslated;
        for (const QString &key : english.keys()) {
            const QByteArray k = key.toLatin1();
            if (key == u"locale")
                continue;
            const QString en = *english.evaluate(k.constData(), sample);
            const QString zh = *chinese.evaluate(k.constData(), sample);
            static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
            if (zh == en || !zh.contains(han))
                untranslated << key;
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u", ")));
    }

    // Every argument appears exactly once in every language, and the stream detail lines end in
    // a line break.
    void placeholdersInEveryLanguage()
    {
        const QString first = QStringLiteral("<first>");
        const QString second = QStringLiteral("<second>");
        for (const QString &name : S::tableNames()) {
            const MessageLookup &t = table(name);
            for (const QString &key : t.keys()) {
                const QByteArray k = key.toLatin1();
                const MessageEntry *entry = t.entry(k.constData());
                int arguments = 0;
                for (int i = 0; i < entry->pieceCount; ++i)
                    arguments = std::max(arguments, entry->pieces[i].arg + 1);
                const QString text = *t.evaluate(k.constData(), {first, second});
                if (arguments >= 1)
                    QVERIFY2(text.count(first) == 1, qPrintable(name + u' ' + key));
                if (arguments >= 2)
                    QVERIFY2(text.count(second) == 1, qPrintable(name + u' ' + key));
                if (key.startsWith(u"stream")) {
                    QVERIFY2(arguments == 1 && text.endsWith(first + u'\n'), qPrintable(name + u' ' + key));
                }
            }
        }
    }

    // A text entry evaluated with arguments yields its text unchanged.
    void textEntryIgnoresArguments()
    {
        QCOMPARE(table(QStringLiteral("zh_Hant")).evaluate("home", {QStringLiteral("x")}), QStringLiteral("首頁"));
        QVERIFY(!table(QStringLiteral("en")).evaluate("noSuchKey"));
        QVERIFY(!table(QStringLiteral("en")).evaluate("Home"));   // keys are case-sensitive
    }
};

QTEST_GUILESS_MAIN(TestTables)
#include "tst_l10n_tables.moc"
