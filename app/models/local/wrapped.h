#pragma once
#include <optional>
// A one-field holder for copy operations whose field may be cleared: no holder keeps the field,
// a holder sets it to its value, none included.
//
//     state.copyWith({.selectedSource = Wrapped<std::optional<MediaSource>>{std::nullopt}});

template <class T>
struct Wrapped
{
    T value;
};

// Applies an optional holder to a field.
template <class T>
T applyWrapped(const T &current, const std::optional<Wrapped<T>> &wrapped)
{
    return wrapped ? wrapped->value : current;
}
