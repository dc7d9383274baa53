/*
 * Hands each text to the shared masking rules with the log's mask.
 */
#include "mpvlogredaction.h"

#include "redact/redact.h"

namespace mpvlog {

QString redact(const QString &text)
{
    return ::redact::secrets(text, QString::fromLatin1(::redact::kLogMask));
}

}   // namespace mpvlog
