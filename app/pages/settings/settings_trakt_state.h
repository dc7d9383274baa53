#pragma once
// The Trakt section of the settings screen: the sign-in as the rows show it and the modal loading
// indicator while a sign-in code is being exchanged. The indicator follows changes of the holder's
// `isAuthorizing` only: a new state with the same flag (a refreshed token, a sign-out) neither opens
// nor closes it, and a state without the flag closes it only when this section opened it.

#include "common/state/trakt_cubit.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class SettingsTraktState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY stateChanged)
    Q_PROPERTY(bool loadingVisible READ loadingVisible NOTIFY loadingVisibleChanged)

public:
    explicit SettingsTraktState(QObject *parent = nullptr);
    // Follows `trakt` instead of the program's holder (tests).
    explicit SettingsTraktState(TraktCubit *trakt, QObject *parent = nullptr);

    bool signedIn() const { return _trakt && _trakt->isAuthorized(); }
    QString userName() const { return _trakt ? _trakt->userName() : QString(); }
    bool loadingVisible() const { return _loadingVisible; }

    // Row 2 while signed out: opens Trakt's authorisation page in the browser.
    Q_INVOKABLE bool signIn();
    // "Confirm" of the sign-out dialog.
    Q_INVOKABLE void signOut();

signals:
    void stateChanged();
    void loadingVisibleChanged();

private:
    void _onTraktChanged();

    QPointer<TraktCubit> _trakt;
    bool _loadingVisible = false;
    bool _seenState = false;
    bool _lastAuthorizing = false;
};
