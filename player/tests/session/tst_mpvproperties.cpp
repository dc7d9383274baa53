// The one table of libmpv names and the session's property table: one name per property, names
// and properties map both ways, one session row per property, and the rows that mirror a value
// say where it lands and which signal tells.
#include "mpvplayer.h"
#include "mpvproperties.h"

#include <QSet>
#include <QTest>

class TestMpvProperties : public QObject
{
    Q_OBJECT

private slots:
    void everyPropertyHasOneName()
    {
        QSet<QString> names;
        for (const MpvPropertyName &row : mpvPropertyNames()) {
            const QString name = QString::fromLatin1(row.name);
            QVERIFY2(!names.contains(name), qPrintable("two properties named " + name));
            names.insert(name);
            QCOMPARE(mpvName(row.property), name);
            QCOMPARE(mpvPropertyNamed(name), std::optional<MpvProp>(row.property));
        }
        QCOMPARE(names.size(), int(MpvProp::StreamOpenFilename) + 1);
        QCOMPARE(mpvPropertyNamed(u"no-such-property"), std::nullopt);
    }

    void everySessionPropertyHasOneRow()
    {
        QSet<QString> names;
        QSet<int> properties;
        for (const MpvPlayer::PropertyRow &row : MpvPlayer::propertyTable()) {
            const QString name = mpvName(row.property);
            QVERIFY2(!names.contains(name), qPrintable("two rows name " + name));
            QVERIFY2(!properties.contains(int(row.property)), qPrintable("two rows for " + name));
            names.insert(name);
            properties.insert(int(row.property));
            QCOMPARE(mpvName(row.property), name);
            QCOMPARE(mpvPropertyNamed(name), std::optional<MpvProp>(row.property));
            // A mirror needs its signal; a handler replaces both; neither makes sense for a
            // property that is only written.
            QVERIFY2(std::holds_alternative<std::monostate>(row.member) == (row.changed == nullptr),
                     qPrintable(name + ": a mirror and its change signal come together"));
            QVERIFY2(!(row.handler && row.changed), qPrintable(name + ": a handler or a mirror, not both"));
            if (!row.observed)
                QVERIFY2(!row.handler && !row.changed, qPrintable(name + " is only written"));
        }
        // Every property the session follows or writes while playing is in its table.
        QCOMPARE(properties.size(), int(MpvProp::GlslShaders) + 1);
    }

    void namesAreLibmpvs_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("observed");
        QTest::newRow("position") << int(MpvProp::TimePos) << "time-pos" << true;
        QTest::newRow("fine position") << int(MpvProp::TimePosFull) << "time-pos/full" << true;
        QTest::newRow("outline (sub-border-size on older libmpv)") << int(MpvProp::SubOutlineSize) << "sub-outline-size" << true;
        QTest::newRow("aspect of the video") << int(MpvProp::VideoAspect) << "video-params/aspect" << true;
        QTest::newRow("video output") << int(MpvProp::VideoOutput) << "vo" << false;
        QTest::newRow("shaders") << int(MpvProp::GlslShaders) << "glsl-shaders" << false;
    }
    void namesAreLibmpvs()
    {
        QFETCH(int, property);
        QFETCH(QString, name);
        QFETCH(bool, observed);
        QCOMPARE(mpvName(MpvProp(property)), name);
        for (const MpvPlayer::PropertyRow &row : MpvPlayer::propertyTable()) {
            if (row.property == MpvProp(property))
                QCOMPARE(row.observed, observed);
        }
    }
};

QTEST_GUILESS_MAIN(TestMpvProperties)
#include "tst_mpvproperties.moc"
