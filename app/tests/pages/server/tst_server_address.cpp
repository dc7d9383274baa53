// The three address fields: splitting, recognising a paste, checking, assembling, the stored form
// of a main address, and the entry holder applying a pasted split one frame later.

#include <QSignalSpy>
#include <QTest>

#include "l10n/locale.h"
#include "pages/server/server_address.h"
#include "s.h"

using namespace server_address;

// Lets a FieldValue travel inside a QVariant, which the data table columns and QFETCH depend on.
// The macro belongs at global scope, hence the qualified name.
Q_DECLARE_METATYPE(server_address::FieldValue)

class TestServerAddress : public QObject
{
    Q_OBJECT

private slots:
    // The error checks compare literal English texts, so the locale must be loaded before any of
    // them runs.
    void initTestCase() { S::load(Locale::english()); }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("path");

        // Scheme and host come back in lower case, while the port and path move to their own
        // values.
        QTest::newRow("port and path") << "http://Media.Example:8096/emby" << true << "http://media.example"
                                       << "8096"
                                       << "/emby";
        // With no port written, the scheme's default is filled in, so the port field shows 443
        // rather than staying empty.
        QTest::newRow("https default port") << "https://media.example" << true << "https://media.example"
                                            << "443"
                                            << "";
        // A path of just "/" counts as no path.
        QTest::newRow("http default port, root path") << "HTTP://host/" << true << "http://host"
                                                      << "80"
                                                      << "";
        // Only a default for http and https is shown by these rows; ftp without a port gives "0",
        // which portRange accepts for schemes of that kind.
        QTest::newRow("other scheme gives 0") << "ftp://host/x" << true << "ftp://host"
                                              << "0"
                                              << "/x";
        // Query and fragment travel with the path, so splitting a pasted address does not lose
        // them.
        QTest::newRow("query and fragment kept") << "http://h/p?a=1#f" << true << "http://h"
                                                 << "80"
                                                 << "/p?a=1#f";
        // The bare question mark survives, although the query behind it is empty.
        QTest::newRow("empty query kept") << "http://h/p?" << true << "http://h"
                                          << "80"
                                          << "/p?";
        // Without the brackets, the colons of the address could not be told from the one before
        // the port.
        QTest::newRow("ipv6 keeps brackets") << "http://[::1]:8096" << true << "http://[::1]"
                                             << "8096"
                                             << "";
        QTest::newRow("user information dropped") << "http://u:p@h:1" << true << "http://h"
                                                  << "1"
                                                  << "";
        // By URL grammar the text before the first colon can be read as a scheme, which leaves no
        // host; such text is not split.
        QTest::newRow("no scheme") << "media.example:8096/emby" << false << ""
                                   << ""
                                   << "";
        // The scheme is present but the host is empty, and a base without a host is of no use.
        QTest::newRow("no host") << "file:///tmp/x" << false << ""
                                 << ""
                                 << "";
        QTest::newRow("plain words") << "hello world" << false << ""
                                     << ""
                                     << "";
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const auto result = splitUrl(text);
        QCOMPARE(result.has_value(), ok);
        // Refused rows end here, because the optional is empty and must not be dereferenced below.
        if (!ok)
            return;
        QFETCH(QString, base);
        QFETCH(QString, port);
        QFETCH(QString, path);
        QCOMPARE(result->base, base);
        QCOMPARE(result->port, port);
        QCOMPARE(result->path, path);
    }

    // The rows agree with counting the characters gained as new length minus what was left of the
    // old text once its selection was removed. More than one gained is a paste, unless the result
    // is blank or text is being composed.
    void paste_data()
    {
        QTest::addColumn<FieldValue>("oldValue");
        QTest::addColumn<FieldValue>("newValue");
        QTest::addColumn<bool>("paste");

        QTest::newRow("one character typed") << FieldValue{"http://h", 8, 8} << FieldValue{"http://ho", 9, 9} << false;
        QTest::newRow("unchanged") << FieldValue{"abc", 3, 3} << FieldValue{"abc", 3, 3} << false;
        // Three characters are gained, yet a blank result does not count.
        QTest::newRow("blank result") << FieldValue{"", 0, 0} << FieldValue{"   ", 3, 3} << false;
        QTest::newRow("two characters at once") << FieldValue{"ab", 2, 2} << FieldValue{"abcd", 4, 4} << true;
        // The last two values are the composing range. With 0 to 11 an input method is still at
        // work, and its text may arrive in one piece.
        QTest::newRow("composing is never a paste")
            << FieldValue{"", 0, 0} << FieldValue{"http://host", 11, 11, 0, 11} << false;
        // A range from 4 to 4 covers nothing, so the eleven characters gained decide.
        QTest::newRow("empty composing range does not count")
            << FieldValue{"", 0, 0} << FieldValue{"http://host", 11, 11, 4, 4} << true;
        // The selection covers all ten characters, so nothing is left of the old text and one
        // character is gained: 1 - (10 - 10) = 1.
        QTest::newRow("one character over a selection")
            << FieldValue{"0123456789", 0, 10} << FieldValue{"x", 1, 1} << false;
        // The text grows by one character only, but eleven were gained: 11 - (10 - 10) = 11.
        // Comparing the two lengths alone would miss this paste.
        QTest::newRow("eleven characters over ten selected")
            << FieldValue{"0123456789", 0, 10} << FieldValue{"abcdefghijk", 11, 11} << true;
        // The selection runs from 10 down to 0, so its length must be taken regardless of
        // direction: 2 - (10 - 10) = 2.
        QTest::newRow("backwards selection") << FieldValue{"0123456789", 10, 0} << FieldValue{"ab", 2, 2} << true;
        // Positions of -1 mean no selection and remove nothing: 2 - 10 = -8, so this is no paste.
        QTest::newRow("no selection counts nothing") << FieldValue{"0123456789", -1, -1} << FieldValue{"ab", 2, 2} << false;
    }
    void paste()
    {
        QFETCH(FieldValue, oldValue);
        QFETCH(FieldValue, newValue);
        QFETCH(bool, paste);
        QCOMPARE(isPasteLikeEdit(oldValue, newValue), paste);
    }

    void typingNeverSplits()
    {
        const QString address = QStringLiteral("http://media.example:8096/emby");
        FieldValue value;
        // Feeds the address one character at a time with the cursor at its end. Even the last
        // step, where the text is a complete address with port and path, must pass through
        // unchanged.
        for (int i = 1; i <= address.size(); ++i) {
            const FieldValue next{address.left(i), i, i};
            const FormatResult result = formatEditUpdate(value, next);
            QVERIFY(!result.split);
            QCOMPARE(result.value, next);
            // The accepted value becomes the old one of the next step, so each edit gains exactly
            // one character.
            value = next;
        }
    }

    void pasteSplits()
    {
        const FormatResult result = formatEditUpdate(FieldValue{"", 0, 0},
                                                     FieldValue{"http://media.example:8096/emby", 30, 30});
        QVERIFY(result.split);
        QCOMPARE(result.value.text, QStringLiteral("http://media.example"));
        // The text shrinks from 30 to 20 characters, so the cursor must move to the new end;
        // leaving it at 30 would put it outside the text.
        QCOMPARE(result.value.selectionStart, 20);
        QCOMPARE(result.value.selectionEnd, 20);
        // Sixteen characters at once look like a paste, but without a scheme the text cannot be
        // split and is kept as pasted.
        const FormatResult plain = formatEditUpdate(FieldValue{"", 0, 0}, FieldValue{"media.example:80", 16, 16});
        QVERIFY(!plain.split);
        QCOMPARE(plain.value.text, QStringLiteral("media.example:80"));
    }

    void validate_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("error");

        QTest::newRow("empty") << ""
                               << ""
                               << "Please enter the server address";
        QTest::newRow("no scheme") << "media.example"
                                   << ""
                                   << "Invalid server address format";
        QTest::newRow("white space") << "http://a b"
                                     << ""
                                     << "Invalid server address format";
        // A final slash is refused only together with a port; the next row accepts the same
        // address when the port is empty.
        QTest::newRow("slash with port") << "http://h/"
                                         << "8096"
                                         << "Invalid server address format";
        QTest::newRow("slash without port") << "http://h/"
                                            << ""
                                            << "";
        // The scheme check ignores letter case.
        QTest::newRow("upper-case scheme") << "HTTPS://h"
                                           << ""
                                           << "";
        // Schemes other than http and https are accepted too.
        QTest::newRow("rtsp") << "rtsp://cam"
                              << "554"
                              << "";
    }
    void validate()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, error);
        // The check gives a result that addressErrorText() turns into the message; an empty text
        // means the address is accepted.
        QCOMPARE(addressErrorText(validateAddress(address, port)), error);
    }

    // A port no address can carry is refused (assembling would drop it and the login would go to
    // the scheme's port); 0 stands for "none" where the scheme has no port of its own.
    void portRange_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("error");
        const QString refused = QStringLiteral("Invalid port, enter a number from 1 to 65535");
        QTest::newRow("none") << "http://h"
                              << ""
                              << "";
        QTest::newRow("0 on http") << "http://h"
                                   << "0" << refused;
        // The upper-case scheme must still be recognised as https, otherwise 0 would pass as it
        // does for rtsp.
        QTest::newRow("0 on https") << "HTTPS://h"
                                    << "0" << refused;
        QTest::newRow("1") << "http://h"
                           << "1"
                           << "";
        QTest::newRow("65535") << "https://h"
                               << "65535"
                               << "";
        // One above 65535, the largest value a 16-bit port number can hold.
        QTest::newRow("65536") << "http://h"
                               << "65536" << refused;
        QTest::newRow("99999") << "https://h"
                               << "99999" << refused;
        // Judged by its number, 8096, and not by its text.
        QTest::newRow("leading zeros") << "http://h"
                                       << "08096"
                                       << "";
        // Splitting a pasted address without a known default port puts "0" into the field, so
        // refusing it here would reject the program's own output.
        QTest::newRow("0 where the scheme has no port (a pasted rtsp address)") << "rtsp://cam"
                                                                                << "0"
                                                                                << "";
    }
    void portRange()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, error);
        ServerAddressEntry entry;
        entry.setAddress(address);
        entry.setPort(port);
        QCOMPARE(entry.validate(), error.isEmpty());
        QCOMPARE(entry.portError(), error);
        // A bad port is reported at its own field; the address beside it is valid and must show no
        // error.
        QCOMPARE(entry.addressError(), QString());
    }

    void assemble_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");

        QTest::newRow("final slash dropped") << "http://h/"
                                             << ""
                                             << ""
                                             << "http://h";
        // The default port is matched to the scheme: 443 is dropped for https, 80 for http, and
        // any other port stays.
        QTest::newRow("https 443 left out") << "https://h"
                                            << "443"
                                            << ""
                                            << "https://h";
        QTest::newRow("https 8443 kept") << "https://h"
                                         << "8443"
                                         << ""
                                         << "https://h:8443";
        QTest::newRow("http 80 left out") << "http://h"
                                          << "80"
                                          << "/emby"
                                          << "http://h/emby";
        // A path typed without its leading slash gets one, so "emby" does not run into the port.
        QTest::newRow("path gets its slash") << "http://h"
                                             << "8096"
                                             << "emby"
                                             << "http://h:8096/emby";
        // Only the path part is exchanged; the query typed in the address stays behind the new
        // path.
        QTest::newRow("path field replaces the typed path") << "http://h/old?q=1"
                                                            << ""
                                                            << "/new"
                                                            << "http://h/new?q=1";
        QTest::newRow("path encoded") << "http://h"
                                      << ""
                                      << "my media"
                                      << "http://h/my%20media";
        // Host names ignore letter case but paths may not, so H becomes h while /Emby is left
        // alone.
        QTest::newRow("path letter case kept") << "http://H"
                                               << ""
                                               << "/Emby"
                                               << "http://h/Emby";
        QTest::newRow("ipv6") << "http://[::1]"
                              << "8096"
                              << ""
                              << "http://[::1]:8096";
        // "x" is no number, so the port already written in the address, 81, stays in force.
        QTest::newRow("unreadable port text ignored") << "http://h:81"
                                                      << "x"
                                                      << ""
                                                      << "http://h:81";
        // "%zz" is not a valid percent escape. The address is returned as typed, with neither port
        // nor path added.
        QTest::newRow("parser refuses: as typed") << "http://h%zz"
                                                  << "8096"
                                                  << "p"
                                                  << "http://h%zz";
    }
    void assemble()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, path);
        QFETCH(QString, url);
        QCOMPARE(assembleUrl(address, port, path), url);
    }

    void storedForm_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("stored");
        QTest::newRow("proxy path keeps its case") << "HTTP://Media.Example:8096/Emby"
                                                   << "http://media.example:8096/Emby";
        // There is no path here, so lower-casing has to stop at the question mark.
        QTest::newRow("query keeps its case") << "https://H?Key=A"
                                              << "https://h?Key=A";
        // Unlike splitUrl(), this keeps the user information, and in its own letter case; only
        // Host after the @ is changed.
        QTest::newRow("user information keeps its case") << "http://Bob@Host/x"
                                                         << "http://Bob@host/x";
        QTest::newRow("no scheme: unchanged") << "Host/Path"
                                              << "Host/Path";
    }
    void storedForm()
    {
        QFETCH(QString, url);
        QFETCH(QString, stored);
        QCOMPARE(normalizeStoredUrl(url), stored);
    }

    void portFilter()
    {
        ServerAddressEntry entry;
        entry.setPort(QStringLiteral("80a96-123"));
        // Removing everything but digits leaves 8096123, which is then cut to five characters:
        // 80961.
        QCOMPARE(entry.port(), QStringLiteral("80961"));
    }

    // A pasted address: the field keeps the base at once; port and path follow when the view
    // applies the split after the next frame, with two focus moves when there is a path.
    void entryAppliesSplitLater_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("moves");
        QTest::newRow("port and path") << "http://media.example:8096/emby"
                                       << "8096"
                                       << "/emby" << 2;
        // The path is empty, so the focus moves once instead of twice.
        QTest::newRow("https only") << "https://media.example"
                                    << "443"
                                    << "" << 1;
    }
    void entryAppliesSplitLater()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, port);
        QFETCH(QString, path);
        QFETCH(int, moves);
        ServerAddressEntry entry;
        // An earlier path shows both that it survives until the split is applied and that even an
        // empty pasted path then replaces it.
        entry.setPath(QStringLiteral("/old"));
        QSignalSpy focus(&entry, &ServerAddressEntry::moveFocus);
        const AddressEdit value = entry.formatEdit(QString(), 0, 0, pasted);
        QVERIFY(value.split);
        QVERIFY(entry.splitPending());
        QCOMPARE(entry.port(), QString());
        QCOMPARE(entry.path(), QStringLiteral("/old"));
        // The address field already holds the shortened base while port and path still have their
        // former contents.
        QCOMPARE(entry.address(), value.text);
        QVERIFY(entry.applyPendingSplit());
        QCOMPARE(entry.port(), port);
        QCOMPARE(entry.path(), path);
        // The signal fires once per split; its argument says how many fields to move on.
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus.at(0).at(0).toInt(), moves);
        // Applying uses up the pending split, so a second call changes nothing and returns false.
        QVERIFY(!entry.applyPendingSplit());
    }

    void entryClosedBeforeTheFrame()
    {
        ServerAddressEntry entry;
        QSignalSpy focus(&entry, &ServerAddressEntry::moveFocus);
        entry.formatEdit(QString(), 0, 0, QStringLiteral("http://h:8096/emby"));
        // Closing discards the waiting split: the later call returns false, fills no port and
        // moves no focus.
        entry.setOpen(false);
        QVERIFY(!entry.applyPendingSplit());
        QCOMPARE(entry.port(), QString());
        QCOMPARE(focus.size(), 0);
    }

    void entryPrefillAndConfirm()
    {
        ServerAddressEntry entry;
        entry.prefill(QStringLiteral("https://h"));
        // The default port is shown in its field, yet leaves no trace in the assembled address
        // below.
        QCOMPARE(entry.port(), QStringLiteral("443"));
        QCOMPARE(entry.assembledUrl(), QStringLiteral("https://h"));
        entry.prefill(QStringLiteral("not an address"));
        // Text that cannot be split is placed in the address field whole, so the user can correct
        // it.
        QCOMPARE(entry.address(), QStringLiteral("not an address"));
        QVERIFY(!entry.validate());
        QCOMPARE(entry.addressError(), QStringLiteral("Invalid server address format"));
        entry.setAddress(QStringLiteral("http://h"));
        // A successful check also clears the error left by the one before.
        QVERIFY(entry.validate());
        QCOMPARE(entry.addressError(), QString());
    }
};

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_server_address.moc"
