// The Fluent module's catalogues: every text its QML asks to be translated (qsTr in qml/) has a
// translation in each Chinese catalogue and reads as itself in the English one, and switching
// back to English after Chinese gives the English texts again (a program whose user changes the
// language on the settings screen).
#include "fluentcatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {

struct Text
{
    QString context;   // the QML file's name: qsTr's context
    QString source;
};

// Every qsTr("...") of the module's QML files.
QList<Text> textsOfTheModule()
{
    QList<Text> texts;
    const QRegularExpression call(QStringLiteral("qsTr\\(\"([^\"]*)\"\\)"));
    const QDir folder(QStringLiteral(FLUENT_QML_DIR));
    for (const QString &name : folder.entryList({QStringLiteral("*.qml")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = call.globalMatch(text); it.hasNext();)
            texts.append({QFileInfo(name).completeBaseName(), it.next().captured(1)});
    }
    return texts;
}

QString translated(const Text &text)
{
    return QCoreApplication::translate(qPrintable(text.context), qPrintable(text.source));
}

}   // namespace

class TstFluentCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void everyTextHasItsTranslation_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("english");
        QTest::newRow("en") << QStringLiteral("en") << true;
        QTest::newRow("zh_Hans") << QStringLiteral("zh_Hans") << false;
        QTest::newRow("zh_Hant") << QStringLiteral("zh_Hant") << false;
    }
    void everyTextHasItsTranslation()
    {
        QFETCH(QString, tag);
        QFETCH(bool, english);
        const QList<Text> texts = textsOfTheModule();
        QVERIFY2(texts.size() > 10, "the module's QML was not found or holds no qsTr");
        QVERIFY2(fluentcatalogue::use(tag), qPrintable(tag));
        QCOMPARE(fluentcatalogue::current(), tag);
        QStringList missing;
        for (const Text &text : texts) {
            const QString shown = translated(text);
            if (shown.isEmpty() || (english ? shown != text.source : shown == text.source))
                missing.append(text.context + QLatin1Char('/') + text.source + QStringLiteral(" -> ") + shown);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    }

    // The caption buttons' names, which a screen reader reads, in each language; English again
    // after Chinese; a language without a catalogue keeps the one in use.
    void switchingLanguages()
    {
        const Text close{QStringLiteral("FluAppBar"), QStringLiteral("Close")};
        QVERIFY(fluentcatalogue::use(QStringLiteral("zh_Hant")));
        QCOMPARE(translated(close), QString::fromUtf8("關閉"));
        QVERIFY(fluentcatalogue::use(QStringLiteral("zh_Hans")));
        QCOMPARE(translated(close), QString::fromUtf8("关闭"));
        QVERIFY(fluentcatalogue::use(QStringLiteral("en")));
        QCOMPARE(translated(close), QStringLiteral("Close"));
        QVERIFY(fluentcatalogue::use(QStringLiteral("zh_Hans")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to load translation file:.*fluent_fr")));
        QVERIFY(!fluentcatalogue::use(QStringLiteral("fr")));
        QCOMPARE(fluentcatalogue::current(), QStringLiteral("zh_Hans"));
        QCOMPARE(translated(close), QString::fromUtf8("关闭"));
    }
};

QTEST_GUILESS_MAIN(TstFluentCatalogue)
#include "tst_fluentcatalogue.moc"
