/*
 * Creates the shared relay on the first call; callers must not delete it.
 */
#include "infobarhelper.h"

InfoBarHelper *InfoBarHelper::instance()
{
    static InfoBarHelper helper;
    return &helper;
}
