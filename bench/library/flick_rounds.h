#pragma once
// What the two flick benches share around their passes: the floor (bench_plain_grid, a process of
// its own) started with the grid's geometry and read back, the rounds collected and their medians
// printed with the range of the rounds.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSizeF>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "flick_pass.h"

namespace flick_rounds {

using flick_pass::Pass;

inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray();
}

// The median and the range of `values`.
inline QByteArray spread(QList<double> values, const char *format)
{
    if (values.isEmpty())   // ZELVO_BENCH_ROUNDS=0: the warm-up pass alone (e.g. under perf)
        return "-";
    std::sort(values.begin(), values.end());
    const auto text = [format](double v) { return QString::asprintf(format, v).toUtf8(); };
    return text(values.at(values.size() / 2)) + " (" + text(values.first()) + " to " + text(values.last()) + ")";
}

// A pass as one line ("pass <fps> <p50> <p95> <longest> <cores> <frames> <seconds> <render mean>
// <render p95> <sync mean> <drawing mean> <swap mean> <GUI thread ms a frame>"), and back.
inline QByteArray passLine(const Pass &p)
{
    return QString::asprintf("pass %.3f %.3f %.3f %.3f %.3f %d %.3f %.3f %.3f %.3f %.3f %.3f %.3f", p.fps(), p.p50, p.p95,
                             p.longest, p.cores, p.frames, p.seconds, p.renderMean, p.renderP95, p.syncMean, p.drawMean,
                             p.swapMean, p.guiMs)
        .toUtf8();
}

inline std::optional<Pass> readPassLine(const QByteArray &line)
{
    const QList<QByteArray> f = line.trimmed().split(' ');
    if (f.size() != 14 || f.at(0) != "pass")
        return std::nullopt;
    Pass p;
    p.p50 = f.at(2).toDouble();
    p.p95 = f.at(3).toDouble();
    p.longest = f.at(4).toDouble();
    p.cores = f.at(5).toDouble();
    p.frames = f.at(6).toInt();
    p.seconds = f.at(7).toDouble();
    p.renderMean = f.at(8).toDouble();
    p.renderP95 = f.at(9).toDouble();
    p.syncMean = f.at(10).toDouble();
    p.drawMean = f.at(11).toDouble();
    p.swapMean = f.at(12).toDouble();
    p.guiMs = f.at(13).toDouble();
    return p;
}

// Where and how large the program's grid is, in its window; the floor is laid out the same.
struct GridGeometry
{
    QSizeF window;
    QPointF at;
    QSizeF grid;
    QSizeF cell;
    QSizeF tile;
};

// One start of the floor: a warm-up pass, then the pass measured; nothing when it failed.
inline std::optional<Pass> runFloor(const GridGeometry &g, int items, const QString &pictures, double speed)
{
    // Every digit: a cell width rounded up to six digits made a 1015 px grid of 169.1667 px cells
    // hold five columns in the floor where the program's held six.
    const auto number = [](double v) { return QString::number(v, 'g', 17); };
    const auto pair = [&number](double a, double b) { return number(a) + QLatin1Char('x') + number(b); };
    const QStringList args{pair(g.window.width(), g.window.height()),
                           number(g.at.x()) + QLatin1Char(',') + number(g.at.y()) + QLatin1Char(',')
                               + pair(g.grid.width(), g.grid.height()),
                           pair(g.cell.width(), g.cell.height()),
                           pair(g.tile.width(), g.tile.height()),
                           QString::number(items),
                           pictures,
                           QString::number(speed),
                           QStringLiteral("2")};
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_plain_grid");
    std::fprintf(stderr, "floor pass\n");
    QProcess floor;
    floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    floor.start(program, args);
    if (!floor.waitForFinished(300000) || floor.exitCode() != 0) {
        std::fprintf(stderr, "the floor (%s) gave no figures\n", qPrintable(program));
        return std::nullopt;
    }
    std::optional<Pass> last;
    for (const QByteArray &line : floor.readAllStandardOutput().split('\n')) {
        if (const std::optional<Pass> p = readPassLine(line))
            last = p;
    }
    return last;
}

// The rounds: the floor's and the tiles' passes, printed as they come and summed up at the end.
class Rounds
{
public:
    void add(const Pass &floor, const Pass &tiles)
    {
        flick_pass::print("floor", floor);
        flick_pass::print("tiles", tiles);
        _ratios << tiles.p95 / floor.p95;
        _floor.add(floor);
        _tiles.add(tiles);
    }

    void print(int rounds) const
    {
        std::printf("medians of %d rounds (least to most), load at the end %s\n", rounds, loadAverage().constData());
        _floor.print("floor");
        _tiles.print("tiles");
        std::printf("  p95 tiles / floor: %s (goal <= 1.5)\n", spread(_ratios, "%.2f").constData());
    }

private:
    struct Figures
    {
        QList<double> p95, p50, fps, cores, render, gui;
        void add(const Pass &p)
        {
            p95 << p.p95;
            p50 << p.p50;
            fps << p.fps();
            cores << p.cores;
            render << p.renderMean;
            gui << p.guiMs;
        }
        void print(const char *name) const
        {
            std::printf("  %-6s %s fps, p50 %s ms, p95 %s ms, %s cores, render thread %s ms a frame, GUI thread %s ms a frame\n",
                        name, spread(fps, "%.1f").constData(), spread(p50, "%.1f").constData(), spread(p95, "%.1f").constData(),
                        spread(cores, "%.2f").constData(), spread(render, "%.1f").constData(), spread(gui, "%.2f").constData());
        }
    };
    QList<double> _ratios;
    Figures _floor, _tiles;
};

}   // namespace flick_rounds
