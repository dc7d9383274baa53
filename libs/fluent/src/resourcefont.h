#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A font of the application's resources, registered with the font database from the resource's
// own bytes: what `FontLoader` does for a "qrc:" address, without its copies. `FontLoader` reads the
// whole file into memory, and every thread that lays out or draws text in the font then reads the
// file again for its own font engine (the GUI thread and the render thread at least); a resource
// stored uncompressed is used where it lies, and only the parts a glyph needs are ever touched.
// A "file:" address or a plain path outside the resources is read as `FontLoader` reads it. Each
// address is registered once per process; `name` is the font's family, empty (and `status` Error)
// for an address that holds no font.
class FluResourceFont : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null,
                  Ready,
                  Error };
    Q_ENUM(Status)

    explicit FluResourceFont(QObject *parent = nullptr);

    QUrl source() const { return _source; }
    void setSource(const QUrl &source);
    QString name() const { return _name; }
    Status status() const { return _status; }

    // The family of the font at `path` (":/..." in the resources, or a file), registered on the first
    // call; empty when there is no such font.
    static QString familyOf(const QString &path);

signals:
    void sourceChanged();
    void nameChanged();
    void statusChanged();

private:
    QUrl _source;
    QString _name;
    Status _status = Null;
};
