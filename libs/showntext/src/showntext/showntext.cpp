#include "showntext/showntext.h"

namespace showntext {

namespace {

bool endsALine(char32_t c)
{
    return c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool dropped(char32_t c)
{
    if (c == u'\t' || c == u'\n')
        return false;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    if (c == 0x200C || c == 0x200D)
        return false;
    return QChar::category(c) == QChar::Other_Format;
}

}   // namespace

QString plain(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        char32_t c = unit.unicode();
        qsizetype units = 1;
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            units = 2;
        }
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == QLatin1Char('\n')) {
            continue;   // the line feed after it ends the line
        } else if (endsALine(c)) {
            out += QLatin1Char('\n');
        } else if (!dropped(c)) {
            out += QStringView(text).mid(i, units);
        }
        i += units - 1;
    }
    return out;
}

}   // namespace showntext
