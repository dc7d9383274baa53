#pragma once
// Keys of a request's extras that the media-server client's steps read and write.

#include <QString>

namespace extra_keys {
inline const QString embyServer = QStringLiteral("_embyServer");                                         // EmbyServer
inline const QString cacheMode = QStringLiteral("_cacheMode");                                           // CacheMode
inline const QString cacheExpireTime = QStringLiteral("_cacheExpireTime");                               // QDateTime
inline const QString ignoreHeaderInterceptor = QStringLiteral("_ignoreHeaderInterceptor");               // bool
inline const QString enableRefreshTokenInterceptor = QStringLiteral("_enableRefreshTokenInterceptor");   // bool
inline const QString failoverIndex = QStringLiteral("_failoverIndex");                                   // int: -1 main address, n alternative n
inline const QString redirectCount = QStringLiteral("redirectCount");                                    // int
inline const QString retryAttempt = QStringLiteral("ro_attempt");                                        // int
inline const QString contentLength = QStringLiteral("_contentLength");                                   // qint64, on responses
// The bytes of a response's body as read (unpacked; more than its announced length when the
// server packed it): where its records are read.
inline const QString bodyLength = QStringLiteral("_bodyLength");   // qint64, on responses
// Set on the new request of a redirect that left the original origin (scheme, host or port):
// steps that add credentials (the Trakt step) must not add them to it.
inline const QString crossOriginRedirect = QStringLiteral("_crossOriginRedirect");   // bool
// The owner whose cancel() ends the request (see request_cancel.h); re-sends carry it on.
inline const QString requestCancel = QStringLiteral("_requestCancel");   // QPointer<RequestCancel>
// On the failure of a request its owner set aside (RequestCancel::setAside): no failure to show.
inline const QString setAside = QStringLiteral("_setAside");   // bool
}   // namespace extra_keys
