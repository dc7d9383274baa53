/*
 * Matches text against address patterns, each built on its function's first call and reused
 * afterwards.
 */
#include "utils/reg_util.h"

#include "utils/reg_exp.h"

namespace RegUtil {

bool isUrl(const QString &text)
{
    static const RegExp rx(u"^(http|https|ftp|rtsp)://[^\\s]+$", RegExp::Options{.caseSensitive = false});
    return rx.hasMatch(text);
}

bool isWebDAVUrl(const QString &text)
{
    static const RegExp rx(u"^[a-zA-Z][a-zA-Z0-9+\\-.]*://[^\\s]+");
    return rx.hasMatch(text);
}

}   // namespace RegUtil
