/*
 * Supplies QML with accent colours, text fonts and the system's dark or light state. Accent shades
 * are computed once at construction, fonts are built anew at each read, and the dark state is
 * cached and refreshed when the platform reports a change. Listeners are notified only when the
 * family or the dark state really differs.
 */
#include "fluenttypes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace {

// Linear blend per channel: t = 0 gives `a`, t = 1 gives `b`. The alpha of both is dropped and the
// result is opaque.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

}   // namespace

FluAccentColor::FluAccentColor(QColor normal, QObject *parent)
    : QObject(parent)
{
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // The indices run from darkest to lightest and the header's getters rely on them. For the
    // default blue, 0xD4 (212) mixed 0.15 towards black gives about 180 in `_shades[2]`.
    _shades[0] = mix(normal, black, 0.45);
    _shades[1] = mix(normal, black, 0.30);
    _shades[2] = mix(normal, black, 0.15);
    _shades[3] = normal;
    _shades[4] = mix(normal, white, 0.15);
    _shades[5] = mix(normal, white, 0.30);
    _shades[6] = mix(normal, white, 0.45);
}

FluColors::FluColors(QObject *parent)
    : QObject(parent),
      _yellow(new FluAccentColor(QColor(0xFF, 0xEB, 0x3B), this)),
      _orange(new FluAccentColor(QColor(0xF7, 0x63, 0x0C), this)),
      _red(new FluAccentColor(QColor(0xE8, 0x11, 0x23), this)),
      _magenta(new FluAccentColor(QColor(0xB4, 0x00, 0x9E), this)),
      _purple(new FluAccentColor(QColor(0x74, 0x4D, 0xA9), this)),
      _blue(new FluAccentColor(QColor(0x00, 0x78, 0xD4), this)),
      _teal(new FluAccentColor(QColor(0x00, 0xB2, 0x94), this)),
      _green(new FluAccentColor(QColor(0x10, 0x7C, 0x10), this))
{
}

FluAccentColor *FluColors::accent(int index) const
{
    // The order is the meaning of the stored index, so moving an entry would change which colour a
    // saved setting picks.
    FluAccentColor *const all[] = {_yellow, _orange, _red, _magenta, _purple, _blue, _teal, _green};
    if (index < 0 || index >= int(std::size(all)))
        return _blue;
    return all[index];
}

FluAccentColor *FluColors::createAccentColor(QColor normal)
{
    // The parent keeps ownership on the C++ side: the QML engine does not collect a returned
    // object that has one.
    return new FluAccentColor(normal, this);
}

FluTextStyle::FluTextStyle(QObject *parent)
    : QObject(parent) {}

void FluTextStyle::setFamily(const QString &family)
{
    if (family == _family)
        return;
    _family = family;
    emit familyChanged();
}

QFont FluTextStyle::_font(int pixelSize, QFont::Weight weight) const
{
    // Starts from the application font, so attributes not set here, and the family while none is
    // chosen, follow it.
    QFont font = QGuiApplication::font();
    if (!_family.isEmpty())
        font.setFamily(_family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

FluSystemTheme::FluSystemTheme(QObject *parent)
    : QObject(parent)
{
    _refresh();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, &FluSystemTheme::_refresh);
#endif
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool FluSystemTheme::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of other objects too, hence the test of
    // `watched`. The event is passed on, not consumed.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        _refresh();
    return QObject::eventFilter(watched, event);
}

bool FluSystemTheme::systemDark()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const auto scheme = QGuiApplication::styleHints()->colorScheme();
    if (scheme != Qt::ColorScheme::Unknown)
        return scheme == Qt::ColorScheme::Dark;
#endif
    // Without a known scheme, text lighter than its window means dark: white text (1.0) on a 0x20
    // grey window (about 0.13) does. Equal lightness counts as light.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    return window.lightnessF() < text.lightnessF();
}

void FluSystemTheme::_refresh()
{
    const bool dark = systemDark();
    // One change may arrive both as a scheme signal and as a palette event; the second finds
    // nothing new and emits nothing.
    if (dark == _dark)
        return;
    _dark = dark;
    emit darkChanged();
}
