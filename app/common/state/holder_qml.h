#pragma once
// Holders in QML: the one pattern every holder follows.
//
// State. The holder's state type is a Q_GADGET whose properties are what views read (MEMBER for a
// plain field, READ for a derived value); the holder shows it as one property that notifies with
// every new state:
//
//     struct ViewAllState {
//         Q_GADGET
//         Q_PROPERTY(qint64 total MEMBER total)
//         Q_PROPERTY(bool sorted READ isSorted)
//     public:
//         qint64 total = 0;
//         ...
//         bool operator==(const ViewAllState &) const = default;
//     };
//     class ViewAllCubit : public Cubit<ViewAllState> {
//         Q_OBJECT
//         Q_PROPERTY(ViewAllState state READ state NOTIFY stateChanged)
//
//     QML:  text: holder.state.total
//
// The state stays immutable: views read it and call the holder's Q_INVOKABLE methods, never write
// it. Paged item lists do not use this: they show a PagedListController (paged_list_controller.h).
//
// Effects. An effect a view acts on (a dialog, a navigation) is a Q_GADGET derived from Effect; the
// holder declares one signal per such kind, taking the effect as its only argument, and connects it
// once in its constructor with forwardEffect. C++ listeners keep using CubitBase::effect.
//
//     class ShowDialogEffect : public Effect {
//         Q_GADGET
//         Q_PROPERTY(QString title MEMBER title)
//     public: QString title; };
//     signals:  void showDialog(const ShowDialogEffect &effect);
//     ctor:     forwardEffect(this, &MyCubit::showDialog);
//
//     QML:  onShowDialog: (effect) => dialog.open(effect.title)

#include <QObject>

#include <type_traits>

#include "common/state/cubit.h"

// Emits `signal` of `holder` with each effect of kind E the holder emits (other kinds are passed by).
template <class Holder, class E>
void forwardEffect(Holder *holder, void (Holder::*signal)(const E &))
{
    static_assert(std::is_base_of_v<Effect, E>, "the payload must be an Effect");
    static_assert(std::is_base_of_v<CubitBase, Holder>, "only holders have effects");
    QObject::connect(holder, &CubitBase::effect, holder, [holder, signal](const EffectPtr &effect) {
        if (const E *typed = effect ? effect->template as<E>() : nullptr)
            emit(holder->*signal)(*typed);
    });
}
