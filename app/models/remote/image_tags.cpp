/*
 * Converts image tags from and to JSON, and compares and hashes them, through one field list. A
 * tag without a value is written as null, so all three keys appear in the output.
 */
#include "models/remote/image_tags.h"

#include "models/record_support.h"

#define FIELDS(X)         \
    X(primary, "Primary") \
    X(logo, "Logo") X(thumb, "Thumb")

ImageTags ImageTags::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    ImageTags result;
    FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json ImageTags::toJson() const
{
    Json object = Json::object();
    FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

bool ImageTags::operator==(const ImageTags &other) const
{
    return true FIELDS(ZELVO_EQUAL_FIELD);
}

size_t qHash(const ImageTags &value, size_t seed)
{
    FIELDS(ZELVO_HASH_FIELD)
    return seed;
}

#undef FIELDS
