#pragma once
// A random UUID of version 8 (RFC 9562: 122 free bits, here all random) in its 36-character text
// form; Qt 6.4 makes only versions 1 to 5.

#include <QString>

QString createUuidV8();
