/*
 * Relays the Trakt cubit's state to the settings rows, derives a loading flag from its authorizing
 * flag, and passes sign-in and sign-out back to it.
 */
#include "settings_trakt_state.h"

SettingsTraktState::SettingsTraktState(QObject *parent)
    : SettingsTraktState(TraktCubit::attached(), parent) {}

SettingsTraktState::SettingsTraktState(TraktCubit *trakt, QObject *parent)
    : QObject(parent), _trakt(trakt)
{
    if (_trakt) {
        connect(_trakt, &CubitBase::stateChanged, this, &SettingsTraktState::_onTraktChanged);
        // Seeds the flags, so an exchange already running at construction shows as loading.
        _onTraktChanged();
    }
}

void SettingsTraktState::_onTraktChanged()
{
    // Emitted before the flag filter, since the signed-in state or user name can change while the
    // flag does not.
    emit stateChanged();
    if (!_trakt)
        return;
    const bool authorizing = _trakt->isAuthorizing();
    // The first state is always passed on; later ones only when the flag changed.
    if (_seenState && authorizing == _lastAuthorizing)
        return;
    _seenState = true;
    _lastAuthorizing = authorizing;
    if (authorizing != _loadingVisible) {
        _loadingVisible = authorizing;
        emit loadingVisibleChanged();
    }
}

bool SettingsTraktState::signIn()
{
    return _trakt && _trakt->launchAuthentication();
}

void SettingsTraktState::signOut()
{
    if (_trakt)
        _trakt->logoutLater();
}
