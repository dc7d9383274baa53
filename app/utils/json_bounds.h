#pragma once
// Reading the answers of servers within bounds: the part of the JSON layer that every answer of a
// server goes through (see json.h for the layer itself).

#include "utils/json.h"

namespace json {

// What one decoded answer of a server may hold at most. Servers are not trusted to stay within
// what a real library has: a name of 15 MB or a list of 60,000 libraries is as valid JSON as any
// other, and reading it whole into records and screens costs gigabytes and freezes the window.
// The bounds lie far beyond anything a real server sends.
struct AnswerBounds
{
    // UTF-8 bytes of one text. Titles are at most a few hundred characters and overviews a few
    // thousand; a longer text is cut at a character boundary.
    qsizetype textBytes = 64 * 1024;
    // Elements of one array. A user has tens of libraries, a season hundreds of episodes and a
    // library some thousands of genres, studios or tags; the elements after the bound are dropped.
    qsizetype listLength = 10000;
    // Members of one object. A record of a server has at most a few hundred fields; later members,
    // and members whose name is longer than a text may be, are dropped.
    qsizetype members = 1000;
    // Values of the whole answer once cut (every number, text, list and object counts one). Nested
    // lists within the bounds above could still multiply; an answer holding more is refused whole.
    qsizetype values = 2000000;
};

// What a bounded read left out: texts cut short, lists and objects that lost elements or members.
struct AnswerCuts
{
    qsizetype texts = 0;
    qsizetype lists = 0;
    qsizetype objects = 0;
    bool any() const { return texts || lists || objects; }
};

// How the detail of a JsonError for an answer over `AnswerBounds::values` begins.
inline constexpr const char *kTooManyValuesPrefix = "too many values: ";

// Reads an answer of a server within `bounds`: texts cut at a character boundary (so the value
// still writes as valid UTF-8), elements and members past their bounds dropped, duplicate names
// resolved as parse does (the last value in the place of the first). Throws JsonError as parse
// does, and one whose detail begins with kTooManyValuesPrefix when the answer holds more values
// than `bounds.values`. `cuts`, when given, receives what was left out.
Json parseAnswer(const QByteArray &utf8, const AnswerBounds &bounds = {}, AnswerCuts *cuts = nullptr);

}   // namespace json
