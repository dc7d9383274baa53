#pragma once
// Whether a failure is only the response cache holding no entry for a cache-only read: the loaders
// show nothing for it, where a real failure is shown or reported.

#include <exception>

#include "common/network/http_types.h"

inline bool isResponseCacheMiss(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return e.isNotFoundResponseCache();
    } catch (...) {
        return false;
    }
}
