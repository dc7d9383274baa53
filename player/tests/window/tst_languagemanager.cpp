// The player's interface language: the three catalogues compiled into this test at
// ":/translations/ZelvoPlayer_<tag>.qm", QML texts re-translated on a switch, the choice from the
// settings value and the locale; and the information bar's relay.

#include "infobarhelper.h"
#include "languagemanager.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestLanguageManager : public QObject
{
    Q_OBJECT

private slots:
    void firstUseNeedsAnEngine()
    {
        QTest::ignoreMessage(QtWarningMsg, "LanguageManager::instance() - QQmlEngine is required for first initialization!");
        QVERIFY(!LanguageManager::instance(nullptr));
    }

    void switchesCataloguesAndRetranslatesQml()
    {
        QQmlEngine engine;
        LanguageManager *m = LanguageManager::instance(&engine);
        QVERIFY(m);
        QCOMPARE(LanguageManager::instance(nullptr), m);
        QCOMPARE(m->currentLanguage(), QStringLiteral("en_US"));
        QCOMPARE(QCoreApplication::translate("AudioButton", "audio"), QStringLiteral("Audio"));

        QQmlComponent component(&engine);
        component.setData("import QtQml\nQtObject { property string text: qsTranslate(\"AudioButton\", \"audio\") }", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("text").toString(), QStringLiteral("Audio"));

        QSignalSpy changed(m, &LanguageManager::languageChanged);
        m->switchLanguage(QStringLiteral("zh_CN"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m->currentLanguage(), QStringLiteral("zh_CN"));
        QCOMPARE(object->property("text").toString(), QStringLiteral("音轨"));

        m->switchLanguage(QStringLiteral("zh_CN"));
        QCOMPARE(changed.count(), 1);

        m->switchLanguage(QStringLiteral("zh_HK"));
        QCOMPARE(object->property("text").toString(), QStringLiteral("音軌"));

        // A tag without a catalogue: the warning names the path, the signal still comes, and the
        // catalogue in use stays, so the interface keeps speaking a language.
        QTest::ignoreMessage(QtWarningMsg, "Failed to load translation file: \":/translations/ZelvoPlayer_fr_FR.qm\"");
        m->switchLanguage(QStringLiteral("fr_FR"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(m->currentLanguage(), QStringLiteral("zh_HK"));
        QCOMPARE(object->property("text").toString(), QStringLiteral("音軌"));

        m->switchLanguage(QStringLiteral("en_US"));
        QCOMPARE(object->property("text").toString(), QStringLiteral("Audio"));
    }

    void catalogueFromSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("catalogue");
        const QLocale hans(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
        const QLocale hant(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("en on a Chinese system") << "en" << hans << "en_US";
        QTest::newRow("hans on a German system") << "hans" << german << "zh_CN";
        QTest::newRow("hant") << "hant" << german << "zh_HK";
        QTest::newRow("auto, simplified Chinese") << "auto" << hans << "zh_CN";
        QTest::newRow("auto, traditional Chinese") << "auto" << hant << "zh_HK";
        QTest::newRow("empty, German") << "" << german << "en_US";
        QTest::newRow("comparison is exact: EN follows the locale") << "EN" << hans << "zh_CN";
        QTest::newRow("auto, simplified Chinese of Singapore")
            << "auto" << QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::Singapore) << "zh_CN";
        QTest::newRow("auto, traditional Chinese of Hong Kong")
            << "auto" << QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong) << "zh_HK";
    }

    void catalogueFromSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QLocale, system);
        QFETCH(QString, catalogue);
        QCOMPARE(LanguageManager::catalogueForSetting(setting, system), catalogue);
    }

    // The session applies the settings value once; the manager exists by then.
    void settingSwitchesTheManager()
    {
        QQmlEngine engine;
        LanguageManager *m = LanguageManager::instance(&engine);
        QVERIFY(m);
        const QLocale hans(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
        LanguageManager::applySetting(QStringLiteral("hant"), hans);
        QCOMPARE(m->currentLanguage(), QStringLiteral("zh_HK"));
        LanguageManager::applySetting(QStringLiteral("auto"), hans);
        QCOMPARE(m->currentLanguage(), QStringLiteral("zh_CN"));
        LanguageManager::applySetting(QStringLiteral("en"), hans);
        QCOMPARE(m->currentLanguage(), QStringLiteral("en_US"));
    }

    void infoBarRelaysEachKind_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("signal");
        QTest::newRow("success") << "showSuccess"
                                 << "showSuccessMessage";
        QTest::newRow("info") << "showInfo"
                              << "showInfoMessage";
        QTest::newRow("warning") << "showWarning"
                                 << "showWarningMessage";
        QTest::newRow("error") << "showError"
                               << "showErrorMessage";
    }

    void infoBarRelaysEachKind()
    {
        QFETCH(QString, slot);
        QFETCH(QString, signal);
        InfoBarHelper *bar = InfoBarHelper::instance();
        QCOMPARE(InfoBarHelper::instance(), bar);
        QStringList seen;
        QList<int> durations;
        const auto record = [&](const QString &kind) {
            return [&, kind](const QString &text, int ms) { seen << kind + ":" + text; durations << ms; };
        };
        QList<QMetaObject::Connection> cs{
            connect(bar, &InfoBarHelper::showSuccessMessage, this, record("showSuccessMessage")),
            connect(bar, &InfoBarHelper::showInfoMessage, this, record("showInfoMessage")),
            connect(bar, &InfoBarHelper::showWarningMessage, this, record("showWarningMessage")),
            connect(bar, &InfoBarHelper::showErrorMessage, this, record("showErrorMessage"))};

        // As QML calls them: with the text alone, and with a duration.
        QVERIFY(QMetaObject::invokeMethod(bar, slot.toLatin1().constData(), Q_ARG(QString, "hello")));
        QVERIFY(QMetaObject::invokeMethod(bar, slot.toLatin1().constData(), Q_ARG(QString, "again"), Q_ARG(int, 1500)));
        QCOMPARE(seen, (QStringList{signal + ":hello", signal + ":again"}));
        QCOMPARE(durations, (QList<int>{5000, 1500}));
        for (const auto &c : cs)
            disconnect(c);
    }
};

QTEST_MAIN(TestLanguageManager)
#include "tst_languagemanager.moc"
