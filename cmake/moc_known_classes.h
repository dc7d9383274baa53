// Read by moc (never compiled) before the source of a test's own class: see _zelvo_test_own_moc in
// Zelvo.cmake. That moc runs without the include tree, so it learns here which classes are QObjects;
// a slot or signal taking a pointer to one gets its argument type registered, as with the tree.
// Add a class when a test's slot or signal takes a pointer to one that is not listed.
class QObject
{
    Q_OBJECT
};
class QIODevice : public QObject
{
    Q_OBJECT
};
class QNetworkReply : public QIODevice
{
    Q_OBJECT
};
class QNetworkAccessManager : public QObject
{
    Q_OBJECT
};
class QTimer : public QObject
{
    Q_OBJECT
};
class QWindow : public QObject
{
    Q_OBJECT
};
class QQuickWindow : public QWindow
{
    Q_OBJECT
};
class QQuickItem : public QObject
{
    Q_OBJECT
};
class QQmlEngine : public QObject
{
    Q_OBJECT
};
class QQmlApplicationEngine : public QQmlEngine
{
    Q_OBJECT
};
class QQmlComponent : public QObject
{
    Q_OBJECT
};
