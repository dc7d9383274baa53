/*
 * Checks how secrets are protected for storage and read back, including what is reported when the
 * key or the stored text is damaged. Qt Test runs init() and cleanup() around each test function
 * and each data row; they point DataProtection at a temporary key folder and reset it afterwards.
 * The folder setting and the key held in memory outlive a single call, so tests set the folder
 * again when they want the key read afresh.
 */
#include "models/local/data_protection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Status = UnprotectResult::Status;

class TestDataProtection : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _keys;

private slots:
    void init()
    {
        // A failed check in init() makes Qt Test skip the test function, so no test runs against
        // an unusable folder.
        QVERIFY(_keys.isValid());
        DataProtection::setKeyDirectory(_keys.path());
    }

    void cleanup()
    {
        // The file is removed before the folder is reset, while keyFilePath() still refers to the
        // test folder. The result is ignored because a test need not have created a key.
        QFile::remove(DataProtection::keyFilePath());
        DataProtection::setKeyDirectory(QString());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("ascii") << QStringLiteral("hunter2");
        // The key emoji lies outside the 16-bit range and takes two QChars, so this row also
        // covers surrogate pairs.
        QTest::newRow("non-latin") << QStringLiteral("密码 пароль 🔑");
        // Input that resembles a stored value must still be protected, not passed through
        // unchanged.
        QTest::newRow("looks protected") << QStringLiteral("zdp1:not really");
        QTest::newRow("long") << QString(5000, QLatin1Char('x'));
    }
    void roundTrip()
    {
        QFETCH(QString, secret);
        const QString stored = DataProtection::protect(secret);
        QVERIFY(DataProtection::isProtected(stored));
        // Catches a protect() that only puts the marker in front of the readable text, which
        // isProtected() alone might accept.
        QVERIFY(!stored.contains(secret));
        const UnprotectResult back = DataProtection::unprotect(stored);
        QCOMPARE(back.status, Status::Plain);
        QCOMPARE(back.value, secret);
    }

    void emptyStaysEmpty()
    {
        QCOMPARE(DataProtection::protect(QString()), QString());
        const UnprotectResult back = DataProtection::unprotect(QString());
        QCOMPARE(back.status, Status::Plain);
        QVERIFY(back.value.isEmpty());
    }

    void freshNonceEveryTime()
    {
        const QString a = DataProtection::protect(QStringLiteral("same"));
        const QString b = DataProtection::protect(QStringLiteral("same"));
        // Equal secrets must not give equal stored texts, or comparing two entries would reveal
        // that they match.
        QVERIFY(a != b);
        QCOMPARE(DataProtection::unprotect(b).value, QStringLiteral("same"));
    }

    void legacyPlainValueReadsAsItself()
    {
        const UnprotectResult back = DataProtection::unprotect(QStringLiteral("old-plain-password"));
        QCOMPARE(back.status, Status::Legacy);
        // Text without the marker comes back unchanged, but flagged so that the caller can store
        // it again in protected form.
        QVERIFY(back.needsProtection());
        QCOMPARE(back.value, QStringLiteral("old-plain-password"));
    }

    void keyFileIsPrivate()
    {
        // Called for its side effect: the key file must exist once something has been protected.
        DataProtection::protect(QStringLiteral("x"));
        const QFileInfo info(DataProtection::keyFilePath());
        QVERIFY(info.exists());
        QCOMPARE(info.size(), qint64(32));
        // The mask keeps four bits, so owner rights are ignored: mode 0600 leaves nothing, while
        // 0640 leaves ReadGroup and fails.
        QCOMPARE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    void keySurvivesARestart()
    {
        const QString stored = DataProtection::protect(QStringLiteral("persisted"));
        // Re-pointing the folder drops the key held in memory; it is read back from the file.
        DataProtection::setKeyDirectory(_keys.path());
        QCOMPARE(DataProtection::unprotect(stored).value, QStringLiteral("persisted"));
    }

    // A protected value must never be handed out as if it were the secret.
    void unreadableValues_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("key lost") << QStringLiteral("lose key");
        QTest::newRow("tampered byte") << QStringLiteral("flip");
        QTest::newRow("not base64") << QStringLiteral("garbage");
        QTest::newRow("truncated") << QStringLiteral("truncate");
    }
    void unreadableValues()
    {
        QFETCH(QString, damage);
        QString stored = DataProtection::protect(QStringLiteral("secret-value"));
        if (damage == QLatin1String("lose key")) {
            QTemporaryDir other;
            DataProtection::setKeyDirectory(other.path());
            const UnprotectResult back = DataProtection::unprotect(stored);
            QCOMPARE(back.status, Status::Unreadable);
            QVERIFY(back.value.isEmpty());
            QVERIFY(!back.isReadable());
            return;
        }
        const int prefix = int(qstrlen(DataProtection::marker));
        QByteArray raw = QByteArray::fromBase64(stored.mid(prefix).toLatin1());
        if (damage == QLatin1String("flip")) {
            // Flips the lowest bit of the middle byte, for example 0x41 to 0x40. The result is
            // still valid base64 of the same length, so the content itself has to be rejected.
            raw[raw.size() / 2] = char(raw[raw.size() / 2] ^ 0x01);
            stored = QLatin1String(DataProtection::marker) + QString::fromLatin1(raw.toBase64());
        } else if (damage == QLatin1String("garbage")) {
            // The marker stays in front, otherwise the text would count as a legacy plain value.
            stored = QLatin1String(DataProtection::marker) + QStringLiteral("%%%not base64%%%");
        } else {
            // Ten bytes are encoded again properly, so decoding succeeds and the shortened data
            // must be refused.
            stored = QLatin1String(DataProtection::marker) + QString::fromLatin1(raw.left(10).toBase64());
        }
        const UnprotectResult back = DataProtection::unprotect(stored);
        QCOMPARE(back.status, Status::Unreadable);
        QVERIFY(back.value.isEmpty());
    }

    void damagedKeyFileIsKeptAside()
    {
        QFile file(DataProtection::keyFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("short");
        file.close();
        // Drops any key in memory, so the next protect() has to deal with the five-byte file.
        DataProtection::setKeyDirectory(_keys.path());
        const QString stored = DataProtection::protect(QStringLiteral("after repair"));
        QCOMPARE(DataProtection::unprotect(stored).value, QStringLiteral("after repair"));
        // The unusable bytes must survive under the same path plus a suffix, while a new key takes
        // over the original path.
        QFile aside(DataProtection::keyFilePath() + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("short"));
    }
};

QTEST_GUILESS_MAIN(TestDataProtection)
#include "tst_data_protection.moc"
