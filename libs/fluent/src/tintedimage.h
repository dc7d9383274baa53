#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A one-colour picture: the alpha of the image at `source` (a "qrc:" or "file:" address, or a plain
// path) filled with `color`, fit into the item at its aspect ratio and centred. The file is read off
// the GUI thread; the implicit size is the image's once it has loaded (`status` Ready), and a missing
// or unreadable file gives `status` Error and draws nothing. Plain painting, so the software renderer
// shows it the same as the GPU ones. A hidden picture (an empty or error view not shown) is read only
// once it is shown, and stays Loading until then.
class FluTintedImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null,
                  Ready,
                  Loading,
                  Error };
    Q_ENUM(Status)

    explicit FluTintedImage(QQuickItem *parent = nullptr);

    QUrl source() const { return _source; }
    void setSource(const QUrl &source);
    QColor color() const { return _color; }
    void setColor(const QColor &color);
    Status status() const { return _status; }

    void paint(QPainter *painter) override;
    void componentComplete() override;

    // The image with every pixel's colour replaced by `color`, keeping (and scaling by) its alpha.
    static QImage tinted(const QImage &image, const QColor &color);

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

signals:
    void sourceChanged();
    void colorChanged();
    void statusChanged();

private:
    void setStatus(Status status);
    void requestLoad();
    void startLoad();
    QSize targetSize(const QSize &imageSize, qreal dpr) const;
    void loaded(quint64 request, const QImage &image, const QImage &scaled, const QColor &scaledColor);

    QUrl _source;
    QColor _color = Qt::black;
    Status _status = Null;
    quint64 _request = 0;
    bool _loadWanted = false;   // the read waits for the item to be shown
    QImage _image;    // as read
    QImage _scaled;   // tinted, at the size last painted
};
