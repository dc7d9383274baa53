#include <QGuiApplication>
#include <QLibrary>
#include <QTest>

// `app` is a shared library that the host opens at run time; the Fluent module linked into such a
// library must register its types and resources when the library is loaded.
class TstFluentSharedLib : public QObject
{
    Q_OBJECT

private slots:
    void moduleLoadsFromSharedLibrary()
    {
        QLibrary library(QStringLiteral(SHARED_SHELL_PATH));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        using Check = int (*)(char *, int);
        auto check = reinterpret_cast<Check>(library.resolve("zelvo_fluent_shell_check"));
        QVERIFY(check);
        char error[4096] = {};
        const int panes = check(error, sizeof error);
        QVERIFY2(panes >= 0, error);
        QCOMPARE(panes, 3);
    }
};

QTEST_MAIN(TstFluentSharedLib)
#include "tst_fluentsharedlib.moc"
