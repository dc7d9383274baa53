// The system tray icon of the window helper: QSystemTrayIcon with a QMenu (the host is a widgets
// application for this).

#include "common/global/window_helper.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

namespace {

// Used where the program's icon file is missing, so the tray entry is never an empty square.
QIcon fallbackIcon()
{
    if (!QGuiApplication::windowIcon().isNull())
        return QGuiApplication::windowIcon();
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x74, 0x4D, 0xA9));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 28, 28);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("Z"));
    return QIcon(pixmap);
}

class SystemTrayBackend final : public TrayBackend
{
public:
    SystemTrayBackend()
    {
        // The menu is a widget: only a widgets application can hold it.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            _menu = new QMenu();
        _icon = new QSystemTrayIcon(this);
        connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                emit iconPressed(Qt::LeftButton);
            else if (reason == QSystemTrayIcon::Context)
                emit iconPressed(Qt::RightButton);
        });
        followTrayHosts();
    }
    ~SystemTrayBackend() override
    {
        _icon->hide();
        delete _menu.data();
    }

    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void setIcon(const QString &iconFile) override
    {
        QIcon icon;
        if (QFileInfo::exists(iconFile))
            icon = QIcon(iconFile);
        _icon->setIcon(icon.isNull() ? fallbackIcon() : icon);
        // Shown even without a tray host: it goes into the tray that comes later.
        _icon->show();
    }

    void setToolTip(const QString &text) override { _icon->setToolTip(text); }

    void setMenu(const QList<TrayMenuEntry> &entries) override
    {
        if (!_menu)
            return;
        _menu->clear();
        for (const TrayMenuEntry &entry : entries) {
            if (entry.separator) {
                _menu->addSeparator();
                continue;
            }
            QAction *action = _menu->addAction(entry.label);
            const QString key = entry.key;
            connect(action, &QAction::triggered, this, [this, key] { emit menuItemChosen(key); });
        }
        // The right click is handled by popUpMenu, as the menu must follow the pointer.
    }

    void popUpMenu() override
    {
        if (_menu)
            _menu->popup(QCursor::pos());
    }

private:
    // A tray host took or gave up the tray of a screen (a panel started after the program, or one
    // that ended): the icon goes into the new tray (connected first, so before the helper hears of
    // it). The X11 platform tells of such hosts by a signal of its own, found by its name;
    // elsewhere the tray stays as it was at the start.
    void followTrayHosts()
    {
        connect(this, &TrayBackend::availabilityChanged, this, [this] {
            if (_icon->isVisible() && isAvailable()) {
                _icon->hide();
                _icon->show();
            }
        });
        // The interface is a QObject (its only base) whose class is not among the public headers.
        auto *native = reinterpret_cast<QObject *>(QGuiApplication::platformNativeInterface());
        const int changed = native ? native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") : -1;
        if (changed < 0)
            return;
        connect(native, native->metaObject()->method(changed), this,
                QMetaMethod::fromSignal(&TrayBackend::availabilityChanged));
    }

    QSystemTrayIcon *_icon = nullptr;
    QPointer<QMenu> _menu;
};

}   // namespace

std::unique_ptr<TrayBackend> makeSystemTrayBackend()
{
    return std::make_unique<SystemTrayBackend>();
}
