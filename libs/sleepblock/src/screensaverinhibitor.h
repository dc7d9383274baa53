#pragma once
// ScreenSaverInhibitor: keeps the desktop's screen saver and power management from blanking the
// display, through the session bus service "org.freedesktop.ScreenSaver" (Inhibit / UnInhibit).
//
// The bus calls are asynchronous, so the GUI thread never waits for the desktop. The inhibitor
// follows the last wanted state: an inhibition asked for and no longer wanted when its cookie
// arrives is released at once. Without a session bus or without a screen-saver service there is
// nothing to hold and nothing that could blank the display for us: the state is only recorded
// (noted once in the log). A call the service answers with an error is reported by `failed` with
// the state that was asked for, and the inhibitor then holds the state it had before.

#include <QObject>
#include <QString>
#include <optional>

class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *Service = "org.freedesktop.ScreenSaver";
    static constexpr const char *Path = "/org/freedesktop/ScreenSaver";
    static constexpr const char *Interface = "org.freedesktop.ScreenSaver";

    explicit ScreenSaverInhibitor(QObject *parent = nullptr);
    // Releases a held inhibition (the service also drops it when the process leaves the bus).
    ~ScreenSaverInhibitor() override;

    bool setInhibited(bool inhibited);
    bool isInhibited() const { return cookie.has_value(); }

signals:
    void failed(bool requested);

private:
    void sendInhibit();
    void sendUnInhibit();
    void noteUnavailable(const QString &why);

    bool wanted = false;
    bool pending = false;
    std::optional<uint> cookie;
    bool unavailableNoted = false;
};
