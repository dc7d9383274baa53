#pragma once
// The library lists' holders as types of ZelvoApp: screens get them from ViewScreenHolder and
// ViewFilterScreenHolder, never make them.

#include <QtQml/qqmlregistration.h>

#include "pages/view/view_controller_filter_cubit.h"
#include "pages/view/view_list_holder.h"

struct ViewListHolderForeign
{
    Q_GADGET
    QML_FOREIGN(ViewListHolder)
    QML_NAMED_ELEMENT(ViewListHolder)
    QML_UNCREATABLE("Lists come from the screen's holder")
};

struct ViewControllerFilterCubitForeign
{
    Q_GADGET
    QML_FOREIGN(ViewControllerFilterCubit)
    QML_NAMED_ELEMENT(ViewControllerFilterCubit)
    QML_UNCREATABLE("Filter values come from a list's holder")
};
