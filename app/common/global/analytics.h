#pragma once

// The analytics sender: one "app_launch" event per start, posted with the GA4 Measurement
// Protocol. Its measurement id and API secret are settings of the build (CMake
// ZELVO_GA_MEASUREMENT_ID / ZELVO_GA_API_SECRET) or of the user (environment variables of the
// same names); while either is unset the sender is off and sends nothing. The user id is a random
// version-4 UUID made on first use and kept in the preferences under "userId".
//
// A failure inside the sender turns it off for the rest of the run and is not reported.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

struct AnalyticsConfig
{
    QString measurementId;
    QString apiSecret;
    QUrl endpoint;                             // the collect address; the id and secret go in its query
    std::chrono::milliseconds timeout{5000};   // a dead network must not hold start-up

    bool isEnabled() const { return !measurementId.isEmpty() && !apiSecret.isEmpty() && endpoint.isValid(); }
    // From the build settings, overridden by the environment where set.
    static AnalyticsConfig fromBuildAndEnvironment();
};

class AnalyticsSender : public QObject
{
    Q_OBJECT
public:
    using UserIdReader = std::function<QCoro::Task<std::optional<QString>>()>;
    using UserIdWriter = std::function<QCoro::Task<>(QString)>;

    // By default the user id lives in the preferences store.
    explicit AnalyticsSender(AnalyticsConfig config, QObject *parent = nullptr);
    void setUserIdStore(UserIdReader read, UserIdWriter write);

    bool isEnabled() const { return _enabled; }
    QString userId() const { return _userId; }

    // Makes or reads the user id (only when enabled).
    QCoro::Task<> init();
    // Posts one event; never throws. True when the collector accepted it.
    QCoro::Task<bool> sendEvent(QString name);

    static constexpr const char *userIdKey = "userId";
    static constexpr const char *launchEvent = "app_launch";

private:
    AnalyticsConfig _config;
    bool _enabled = false;
    QString _userId;
    UserIdReader _readUserId;
    UserIdWriter _writeUserId;
    QNetworkAccessManager *_network = nullptr;
};
