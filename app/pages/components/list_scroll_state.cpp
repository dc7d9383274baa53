/*
 * Times clicks from construction on, unless setClock supplies another clock.
 */
#include "list_scroll_state.h"

ListScrollState::ListScrollState(QObject *parent)
    : QObject(parent)
{
    _elapsed.start();
    _clock = [this] { return _elapsed.elapsed(); };
}
