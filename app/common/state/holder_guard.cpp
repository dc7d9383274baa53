#include "common/state/holder_guard.h"

#include "common/network/error_toast.h"

void HolderGuard::report(std::exception_ptr error) const
{
    if (!error || !alive())
        return;
    if (_reporter)
        _reporter(error);
    else
        ErrorExtension::toast(error);
}
