/*
 * Formats the size and bit rate of the wrapped source as display text.
 */
#include "models/local/source_wrapper.h"

#include "models/extension.h"

QString SourceWrapper::size() const
{
    return FileFormatter::readableFileSize(double(source.size), 3);
}

QString SourceWrapper::bitrate() const
{
    return FileFormatter::readableBitRateSize(source.bitrate, 2);
}
