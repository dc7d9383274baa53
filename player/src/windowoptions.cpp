/*
 * Turns the player's command line into WindowOptions and hands them to a QML context. A geometry
 * that parses is the gate for everything: without it parseWindowOptions returns the defaults and
 * applyWindowOptions sets nothing.
 */
#include "windowoptions.h"

#include <QCommandLineParser>
#include <QQmlContext>
#include <QRegularExpression>

namespace zelvo::player {

WindowOptions parseWindowOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption geometry(QStringList{QStringLiteral("g"), QStringLiteral("geometry")},
                                      QStringLiteral("Window geometry (WxH+X+Y)"), QStringLiteral("geometry"));
    const QCommandLineOption maximize(QStringLiteral("maximize"), QStringLiteral("Is maximize"));
    const QCommandLineOption fullscreen(QStringLiteral("fullscreen"), QStringLiteral("Is fullscreen"));
    parser.addOptions({geometry, maximize, fullscreen});
    // parse, not process: unknown options (--playbackData is read elsewhere) never end the program.
    parser.parse(arguments);

    WindowOptions result;
    if (!parser.isSet(geometry))
        return result;
    const bool isMaximize = parser.isSet(maximize);
    const bool isFullscreen = parser.isSet(fullscreen);

    // Both offsets need a sign, so 800x600 alone does not match. From 1280x720+100-50 the groups
    // are 1280, 720, +100 and -50; toInt accepts the plus, and -50 is passed on as a plain
    // negative y.
    static const QRegularExpression rx(QStringLiteral(R"((\d+)x(\d+)([+-]\d+)([+-]\d+))"));
    const QRegularExpressionMatch m = rx.match(parser.value(geometry));
    if (!m.hasMatch())
        return result;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = m.captured(i + 1).toInt(&ok, 10);
        // A number too large for a window is no geometry at all, not a window of size 0.
        if (!ok)
            return result;
    }
    result.geometry = QVariantMap{
        {QStringLiteral("width"), values[0]},
        {QStringLiteral("height"), values[1]},
        {QStringLiteral("x"), values[2]},
        {QStringLiteral("y"), values[3]},
    };
    result.maximize = isMaximize;
    result.fullscreen = isFullscreen;
    return result;
}

void applyWindowOptions(QQmlContext *context, const WindowOptions &options)
{
    // Tests the geometry again, so options filled in by hand follow the same rule as parsed ones.
    if (!context || !options.geometry)
        return;
    context->setContextProperty(QStringLiteral("geometry"), *options.geometry);
    // Only true is ever set; a false value leaves the name undefined, which the QML has to allow
    // for.
    if (options.maximize)
        context->setContextProperty(QStringLiteral("maximize"), true);
    if (options.fullscreen)
        context->setContextProperty(QStringLiteral("fullscreen"), true);
}

}   // namespace zelvo::player
