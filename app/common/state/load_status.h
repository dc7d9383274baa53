#pragma once
// The load state of a page or a list, the one set of values every page holder and every paged
// list's controller show as `status`, and every page's scaffold reads:
//
//     Idle      nothing to show yet (not opened, or the cache is still being read)
//     Loading   the page or list waits for the network: the loading indicator
//     Success   the content
//     Failure   the error view with its retry
//
// QML:  holder.status === LoadStatus.Success   (registered for QML in pages/shell_qml.h)

#include <QObject>

#include <variant>

namespace LoadStatus {
Q_NAMESPACE

enum Status { Idle,
              Loading,
              Success,
              Failure };
Q_ENUM_NS(Status)

// The status of a holder state that is one of the four kinds (each a type of the variant).
template <class IdleState, class LoadingState, class SuccessState, class FailureState, class... Kinds>
Status of(const std::variant<Kinds...> &state)
{
    if (std::holds_alternative<SuccessState>(state))
        return Success;
    if (std::holds_alternative<FailureState>(state))
        return Failure;
    if (std::holds_alternative<LoadingState>(state))
        return Loading;
    static_assert((std::is_same_v<IdleState, Kinds> || ...), "the idle kind must be one of the state's kinds");
    return Idle;
}
}   // namespace LoadStatus
