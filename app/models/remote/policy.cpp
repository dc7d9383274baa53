/*
 * Converts the rights to and from JSON, and compares and hashes them, through one field list.
 * Since the list drives all of these, two policies that differ in one right, or in the list of
 * deletion folders, are unequal.
 */
#include "models/remote/policy.h"

#include "models/record_support.h"

#define FIELDS(X)                                                                                                             \
    X(isAdministrator, "IsAdministrator")                                                                                     \
    X(enableContentDeletion, "EnableContentDeletion")                                                                         \
        X(enableContentDeletionFromFolders, "EnableContentDeletionFromFolders")                                               \
            X(enableContentDownloading, "EnableContentDownloading") X(enableSubtitleDownloading, "EnableSubtitleDownloading") \
                X(enableSubtitleManagement, "EnableSubtitleManagement")

Policy Policy::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    Policy result;
    FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json Policy::toJson() const
{
    Json object = Json::object();
    FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

bool Policy::operator==(const Policy &other) const
{
    // The true is the left operand for the first entry, whose expansion begins with its operator.
    return true FIELDS(ZELVO_EQUAL_FIELD);
}

size_t qHash(const Policy &value, size_t seed)
{
    // Works on the parameters value and seed by name, so they must keep these names.
    FIELDS(ZELVO_HASH_FIELD)
    return seed;
}

#undef FIELDS
