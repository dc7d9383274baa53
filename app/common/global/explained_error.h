#pragma once

// An error that can say in one plain sentence what failed and what it concerns (which file, and
// where), for a user who does not read stack traces. The start-up error screen shows the sentence
// above the error's own text and trace; an error without it shows those alone.

#include <QString>

class ExplainedError
{
public:
    virtual ~ExplainedError() = default;
    virtual QString explanation() const = 0;
};
