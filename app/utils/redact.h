#pragma once
// The program's masking of secrets is the shared rule set of the redact library (libs/redact):
// redact::secrets(text) masks with redact::kMask.
#include "redact/redact.h"
