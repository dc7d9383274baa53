#pragma once
// LocalSchemeHandler: answers the danmaku page's requests for "local:" addresses with the content
// of a comment file, which the web engine reads from the open file piece by piece as the page
// takes it (a comment file may be megabytes; the handler runs on the GUI thread). Only files registered with DanmuFileRegistry (the comment files of this run
// and the file the user chose) are served, only regular files, and only to pages of the player's
// own origin (qrc: and local:) or to navigations the program starts itself.
#include <QFile>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include <memory>

class LocalSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    explicit LocalSchemeHandler(QObject *parent = nullptr);

    // Creates the handler (child of parent) and installs it for "local" on the default web
    // profile. The scheme itself must have been registered before the web engine started.
    static LocalSchemeHandler *install(QObject *parent);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // What a request for an address amounts to, without the web engine.
    struct Resolution
    {
        enum Outcome { Serve,
                       InvalidScheme,
                       Denied,
                       NotFound,
                       OpenFailed };
        Outcome outcome = Denied;
        QString path;                  // the file's path (decoded once)
        std::unique_ptr<QFile> file;   // Serve: the file, open for reading
        QString message;               // the text for the user, empty when nothing is shown
    };
    static Resolution resolve(const QUrl &url, const QUrl &initiator);
    // The file path a "local:" address names: its path decoded once, "/C:/x" read as "C:/x".
    static QString pathFromUrl(const QUrl &url);
    // Pages allowed to read: none (the program's own navigation), qrc: and local: origins.
    static bool isOwnOrigin(const QUrl &initiator);

signals:
    // For the information bar (shown for durationMs).
    void showErrorMessage(const QString &text, int durationMs);
};
