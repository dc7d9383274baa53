/*
 * Checks the player's translations at two levels: the compiled catalogues, by looking up sample
 * texts through Qt, and the .ts sources, by parsing them as XML. The samples run once per text and
 * language, and each run switches the language before it translates, so no row relies on the one
 * before. The source check collects the context and source text pairs of each language and
 * compares them with those of the first. It needs no window, so it runs without a GUI application.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QTest>

#include "catalogueswitcher.h"

// The player's three catalogues, compiled from player/translations into this test's resources at the
// program's own path ":/translations/ZelvoPlayer_<tag>.qm".
class TstPlayerCatalogues : public QObject
{
    Q_OBJECT

    struct Message
    {
        QString context;
        QString source;
        QString translation;
    };

    // Walks the .ts file as a stream and appends a message at each translation element, so it
    // relies on the order name, source, translation. An unopened file and malformed XML both give
    // an empty list, which the caller's count of 67 then rejects.
    static QList<Message> readSource(const QString &path)
    {
        QList<Message> messages;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return messages;
        QXmlStreamReader xml(&file);
        QString context;
        Message current;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            // The context name comes once before its messages, so it is kept and copied into each
            // source that follows.
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("source"))
                current = {context, xml.readElementText(), {}};
            else if (xml.name() == QLatin1String("translation")) {
                // readElementText() raises an error on a child element, so a plural entry with its
                // numerusform children makes the whole result empty.
                current.translation = xml.readElementText();
                messages.append(current);
            }
        }
        return xml.hasError() ? QList<Message>() : messages;
    }

private slots:
    void samples_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        const struct
        {
            const char *context, *source, *en, *hans, *hant;
        } rows[] = {
            {"SettingsButton", "settings", "Settings", "设置", "設置"},
            {"DanmuButton", "danmuCount", "Total of 120 danmaku", "共 120 条弹幕", "共 120 條彈幕"},
            {"SubtitleSettings", "subtitleSettings", "Subtitle Settings", "字幕设置", "字幕設置"},
            {"SubtitleSettings", "unavailableWithThisLibmpv", "Not available with this libmpv", "当前 libmpv 不支持此项",
             "目前的 libmpv 不支援此項"},
            {"DanmuSearch", "episodeCount", "Total 120 episodes", "共120集", "共120集"},
            {"DanmuManager", "加载弹幕失败：%1", "Failed to load Danmaku: 120", "加载弹幕失败：120", "加載彈幕失敗：120"},
            {"SkipIntroOutroSettings", "showSkipButton", "Show 'Skip Intro/Outro' Button",
             "显示\"跳过片头/片尾\"按钮", "顯示\"跳過片頭/片尾\"按鈕"},
            {"SettingsButton", "fit", "Fit Screen", "适应屏幕", "適應螢幕"},
            {"PlayerControls", "copy", "Copy", "复制", "複製"},
            {"MpvPlayer", "videoOutputFailed",
             "The video output \"120\" could not start. Choose another one in Settings › Player › Video Output Driver.",
             "视频输出“120”无法启动。请在 设置 › 播放器 › 视频输出驱动 中选择其他输出。",
             "視頻輸出「120」無法啟動。請在 設定 › 播放器 › 視頻輸出驅動 中選擇其他輸出。"},
            // Texts no catalogue holds read as written in every language.
            {"ZelvoImage", "Reload", "Reload", "Reload", "Reload"},
            {"ZelvoAppBar", "Minimize", "Minimize", "Minimize", "Minimize"},
            {"Anime4K", "Off", "Off", "Off", "Off"},
        };
        for (const auto &row : rows) {
            for (const auto &[tag, text] : {std::pair{"en_US", row.en}, std::pair{"zh_CN", row.hans},
                                            std::pair{"zh_HK", row.hant}}) {
                // The source is passed as an argument and not as the format, so a "%1" in it stays
                // literal in the row name. A name reads "zh_CN SettingsButton/fit"; 13 texts in
                // three languages give 39 rows.
                QTest::addRow("%s %s/%s", tag, row.context, row.source)
                    << QString::fromLatin1(tag) << QString::fromUtf8(row.context) << QString::fromUtf8(row.source)
                    << QString::fromUtf8(text);
            }
        }
    }
    void samples()
    {
        QFETCH(QString, tag);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        CatalogueSwitcher switcher(QStringLiteral(":/translations/ZelvoPlayer_%1.qm"));
        QVERIFY(switcher.switchLanguage(tag));
        // The lookup key is the UTF-8 bytes of the source, which matters for the Chinese source
        // text. With no match translate() returns the source itself, which is what the "Reload"
        // rows expect.
        QString text = QCoreApplication::translate(qPrintable(context), source.toUtf8().constData());
        // Only texts with a place marker get the number, as arg() warns when there is none to
        // replace. "加载弹幕失败：%1" becomes "加载弹幕失败：120".
        if (text.contains(QLatin1String("%1")))
            text = text.arg(120);
        QCOMPARE(text, expected);
    }

    // The three sources hold the same 67 messages, each translated and without plural forms.
    void sourcesAgree()
    {
        const QString dir = QStringLiteral(PLAYER_TRANSLATIONS_DIR);
        QSet<QString> reference;
        for (const char *tag : {"en_US", "zh_CN", "zh_HK"}) {
            const auto messages = readSource(QDir(dir).filePath(QStringLiteral("ZelvoPlayer_%1.ts").arg(QLatin1String(tag))));
            QCOMPARE(messages.size(), 67);
            QSet<QString> keys;
            for (const auto &m : messages) {
                QVERIFY2(!m.translation.isEmpty(), qPrintable(m.context + QLatin1Char('/') + m.source));
                // The line break keeps the two parts apart: without it "ab" + "c" and "a" + "bc"
                // would be the same key.
                keys.insert(m.context + QLatin1Char('\n') + m.source);
            }
            // A set drops duplicates, so 67 messages with fewer than 67 keys means a pair occurs
            // twice.
            QCOMPARE(keys.size(), 67);
            // en_US comes first and becomes the reference; the size check above ensures it is not
            // empty, so later languages never replace it.
            if (reference.isEmpty())
                reference = keys;
            QCOMPARE(keys, reference);
        }
    }
};

QTEST_GUILESS_MAIN(TstPlayerCatalogues)
#include "tst_playercatalogues.moc"
