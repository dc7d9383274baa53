#pragma once
// The user's rights on a server. Kept inside the stored login result and written back; no
// decision of the application depends on it.

#include <QStringList>

#include "utils/json.h"

struct Policy
{
    bool isAdministrator = false;
    bool enableContentDeletion = false;
    QStringList enableContentDeletionFromFolders;
    bool enableContentDownloading = false;
    bool enableSubtitleDownloading = false;
    bool enableSubtitleManagement = false;

    static Policy fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const Policy &other) const;
};

size_t qHash(const Policy &value, size_t seed = 0);
