#include "common/state/holder_guard.h"

#include "common/network/error_toast.h"
#include "common/network/request_cancel.h"

void HolderGuard::report(std::exception_ptr error) const
{
    // A request its hidden page set aside is asked again when the page is shown: no failure.
    if (!error || !alive() || RequestCancel::isSetAside(error))
        return;
    if (_reporter)
        _reporter(error);
    else
        ErrorExtension::toast(error);
}
