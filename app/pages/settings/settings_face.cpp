/*
 * Logs a value that a settings field would not take and answers false, which a setter can return
 * directly.
 */
#include "settings_face.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettingsFace, "zelvo.settings.view")

namespace settings_face {

bool refuse(const char *field, const QVariant &value)
{
    qCWarning(lcSettingsFace) << "refused value for" << field << ":" << value;
    return false;
}

}   // namespace settings_face
