#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Glyphs of the module's icon set. Each value is the code point of the glyph in the module's icon font
// (Material Symbols: outlined at qrc:/res/font/material_icon_outlined.ttf, filled at
// qrc:/res/font/material_icon.ttf), drawn by FluIcon.
class FluentIcons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FluentIcons only holds glyph codes")

public:
    enum Icon {
        ChromeMinimize = 0xE15B,    // remove
        ChromeMaximize = 0xE3C6,    // crop_square
        ChromeRestore = 0xE3E0,     // filter_none
        ChromeClose = 0xE5CD,       // close
        ChevronDown = 0xE5CF,       // expand_more
        ChevronUp = 0xE5CE,         // expand_less
        ChevronRight = 0xE5CC,      // chevron_right
        ChevronLeft = 0xE5CB,       // chevron_left
        FullCircleMask = 0xEF4A,    // circle
        Pinned = 0xF10D,            // push_pin
        Back = 0xE5C4,              // arrow_back
        Search = 0xE8B6,            // search
        Cancel = 0xE5CD,            // close
        GlobalNavButton = 0xE5D2,   // menu
        Home = 0xE88A,              // home
        Heart = 0xE87D,             // favorite
        Add = 0xE145,               // add
        Remove = 0xE15B,            // remove
        Settings = 0xE8B8,          // settings
        CheckMark = 0xE5CA,         // check
        Info = 0xE88E,              // info
        Warning = 0xE002,           // warning
        ErrorBadge = 0xE000,        // error
        Completed = 0xE86C,         // check_circle
        Sync = 0xE627,              // sync
        Globe = 0xE80B,             // public
        Contrast = 0xEB37,          // contrast
        Copy = 0xE14D,              // content_copy
    };
    Q_ENUM(Icon)
};

// Button flags of FluContentDialog and the player's content dialog.
class FluContentDialogType : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FluContentDialogType only holds flags")

public:
    enum ButtonFlag { NeutralButton = 0x0001,
                      NegativeButton = 0x0002,
                      PositiveButton = 0x0004 };
    Q_ENUM(ButtonFlag)
};

// How FluRouter opens a route whose window is already open.
class FluWindowType : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FluWindowType only holds launch modes")

public:
    enum LaunchMode {
        Standard = 0,         // a new window every time
        SingleTask = 1,       // the open window is raised and gets the new argument
        SingleInstance = 2,   // the open window is closed and a new one created
    };
    Q_ENUM(LaunchMode)
};

class FluThemeType : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FluThemeType only holds theme modes")

public:
    enum DarkMode { Light = 0,
                    Dark = 1,
                    System = 2 };
    Q_ENUM(DarkMode)
};

// One accent colour with its shades, darkest to lightest.
class FluAccentColor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor darkest READ darkest CONSTANT)
    Q_PROPERTY(QColor darker READ darker CONSTANT)
    Q_PROPERTY(QColor dark READ dark CONSTANT)
    Q_PROPERTY(QColor normal READ normal CONSTANT)
    Q_PROPERTY(QColor light READ light CONSTANT)
    Q_PROPERTY(QColor lighter READ lighter CONSTANT)
    Q_PROPERTY(QColor lightest READ lightest CONSTANT)

public:
    explicit FluAccentColor(QObject *parent = nullptr)
        : FluAccentColor(QColor(0x00, 0x78, 0xD4), parent) {}
    FluAccentColor(QColor normal, QObject *parent);

    QColor darkest() const { return _shades[0]; }
    QColor darker() const { return _shades[1]; }
    QColor dark() const { return _shades[2]; }
    QColor normal() const { return _shades[3]; }
    QColor light() const { return _shades[4]; }
    QColor lighter() const { return _shades[5]; }
    QColor lightest() const { return _shades[6]; }

private:
    QColor _shades[7];
};

// The accent palette: the eight accent colours the settings index (yellow, orange, red, magenta, purple,
// blue, teal, green) and a few plain colours.
class FluColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(FluAccentColor *Yellow MEMBER _yellow CONSTANT)
    Q_PROPERTY(FluAccentColor *Orange MEMBER _orange CONSTANT)
    Q_PROPERTY(FluAccentColor *Red MEMBER _red CONSTANT)
    Q_PROPERTY(FluAccentColor *Magenta MEMBER _magenta CONSTANT)
    Q_PROPERTY(FluAccentColor *Purple MEMBER _purple CONSTANT)
    Q_PROPERTY(FluAccentColor *Blue MEMBER _blue CONSTANT)
    Q_PROPERTY(FluAccentColor *Teal MEMBER _teal CONSTANT)
    Q_PROPERTY(FluAccentColor *Green MEMBER _green CONSTANT)
    Q_PROPERTY(QColor Transparent READ transparent CONSTANT)
    Q_PROPERTY(QColor Black READ black CONSTANT)
    Q_PROPERTY(QColor White READ white CONSTANT)
    Q_PROPERTY(QColor Grey120 READ grey120 CONSTANT)
    Q_PROPERTY(QColor Grey220 READ grey220 CONSTANT)
    // The window background of the light and the dark theme (FluTheme.windowBackgroundColor): a
    // program clears its window with it before any item of the module exists.
    Q_PROPERTY(QColor WindowBackgroundLight READ windowBackgroundLight CONSTANT)
    Q_PROPERTY(QColor WindowBackgroundDark READ windowBackgroundDark CONSTANT)

public:
    explicit FluColors(QObject *parent = nullptr);

    // The accents in the order of the accent setting (0..7); an index outside it gives the default, blue.
    Q_INVOKABLE FluAccentColor *accent(int index) const;
    Q_INVOKABLE FluAccentColor *createAccentColor(QColor normal);

    static QColor transparent() { return QColor(0, 0, 0, 0); }
    static QColor black() { return QColor(0, 0, 0); }
    static QColor white() { return QColor(255, 255, 255); }
    static QColor grey120() { return QColor(0x29, 0x28, 0x27); }
    static QColor grey220() { return QColor(0x11, 0x10, 0x0F); }
    static QColor windowBackgroundLight() { return QColor(0xF3, 0xF3, 0xF3); }
    static QColor windowBackgroundDark() { return QColor(0x20, 0x20, 0x20); }
    static QColor windowBackground(bool dark) { return dark ? windowBackgroundDark() : windowBackgroundLight(); }

private:
    FluAccentColor *_yellow;
    FluAccentColor *_orange;
    FluAccentColor *_red;
    FluAccentColor *_magenta;
    FluAccentColor *_purple;
    FluAccentColor *_blue;
    FluAccentColor *_teal;
    FluAccentColor *_green;
};

// Text styles of the Fluent type ramp, by pixel size.
class FluTextStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family WRITE setFamily NOTIFY familyChanged)
    Q_PROPERTY(QFont Caption READ caption NOTIFY familyChanged)
    Q_PROPERTY(QFont Body READ body NOTIFY familyChanged)
    Q_PROPERTY(QFont BodyStrong READ bodyStrong NOTIFY familyChanged)
    Q_PROPERTY(QFont Subtitle READ subtitle NOTIFY familyChanged)
    Q_PROPERTY(QFont Title READ title NOTIFY familyChanged)
    Q_PROPERTY(QFont TitleLarge READ titleLarge NOTIFY familyChanged)
    Q_PROPERTY(QFont Display READ display NOTIFY familyChanged)

public:
    explicit FluTextStyle(QObject *parent = nullptr);

    QString family() const { return _family; }
    void setFamily(const QString &family);
    QFont caption() const { return _font(12, QFont::Normal); }
    QFont body() const { return _font(13, QFont::Normal); }
    QFont bodyStrong() const { return _font(13, QFont::DemiBold); }
    QFont subtitle() const { return _font(20, QFont::DemiBold); }
    QFont title() const { return _font(28, QFont::DemiBold); }
    QFont titleLarge() const { return _font(40, QFont::DemiBold); }
    QFont display() const { return _font(68, QFont::DemiBold); }

signals:
    void familyChanged();

private:
    QFont _font(int pixelSize, QFont::Weight weight) const;
    QString _family;
};

// Whether the system asks for a dark look, followed live. Qt 6.5 reports the colour scheme; before it,
// the application palette's window colour tells.
class FluSystemTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    explicit FluSystemTheme(QObject *parent = nullptr);
    bool dark() const { return _dark; }
    // Whether the system asks for a dark look now (no object needed).
    static bool systemDark();

signals:
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _refresh();
    bool _dark = false;
};
