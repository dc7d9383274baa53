// Decodes a generated page of 10,000 realistic items into an ItemList and compares the time with
// a bare JSON parse of the same bytes. Also decodes four such pages at once on worker threads,
// which is how large answers are decoded in the application.
//
//   bench_item_decode [items] [rounds]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>

#include "models/remote/item_list.h"
#include "utils/json.h"

namespace {

// One episode as a server lists it in a library page, about 2.4 KB of JSON.
Json makeItem(int n)
{
    // The base of 1000000 keeps ids seven digits long for any n below 9000000, so items differ
    // little in size: n = 0 gives "1000000" and n = 9999 gives "1009999".
    const std::string id = std::to_string(1000000 + n);
    Json item = Json::object();
    item["Name"] = "Episode " + std::to_string(n % 24 + 1) + ": The Harbour Lights of Autumn";
    item["ServerId"] = "6f1c0b3e9a7d4c21b5e8f0a2d3c4b5a6";
    item["Id"] = id;
    item["RunTimeTicks"] = 26400000000LL + n;
    item["IndexNumber"] = n % 24 + 1;
    item["ParentIndexNumber"] = n % 5 + 1;
    item["IsFolder"] = false;
    item["Type"] = "Episode";
    item["UserData"] = {{"PlayedPercentage", 37.5},
                        {"PlaybackPositionTicks", 9900000000LL},
                        {"IsFavorite", n % 7 == 0},
                        {"LastPlayedDate", "2024-05-01T10:20:30.1234567Z"},
                        {"Played", n % 3 == 0}};
    item["SeriesName"] = "Harbour Lights";
    item["SeriesId"] = "series-" + std::to_string(n / 100);
    // Integer division groups the items: 0 to 23 share "season-0" and, through n % 24 + 1 above,
    // are episodes 1 to 24; item 24 starts "season-1" at episode 1 again.
    item["SeasonId"] = "season-" + std::to_string(n / 24);
    item["SeriesPrimaryImageTag"] = "a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6";
    item["SeasonName"] = "Season " + std::to_string(n % 5 + 1);
    item["ImageTags"] = {{"Primary", "f0e1d2c3b4a5968778695a4b3c2d1e0f"}, {"Thumb", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"}};
    item["BackdropImageTags"] = Json::array({"9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d"});
    item["MediaType"] = "Video";
    item["DateCreated"] = "2023-11-20T08:15:00.0000000Z";
    item["PrimaryImageAspectRatio"] = 1.7777777777777777;
    item["CommunityRating"] = 7.9;
    // The text already holds the day's leading zero, so the day must stay a single digit: n = 8
    // gives 2019-10-09 and n = 9 goes back to 2019-10-01.
    item["PremiereDate"] = "2019-10-0" + std::to_string(n % 9 + 1) + "T00:00:00.0000000Z";
    item["OfficialRating"] = "TV-14";
    item["Genres"] = Json::array({"Drama", "Mystery", "Crime"});
    item["Overview"] = "When a storm cuts the island off from the mainland, the harbour master finds a ledger that "
                       "names every ship lost in the bay for forty years. As the lights along the quay go out one by "
                       "one, old friends and older rivals must decide what the town owes its dead, and what it owes "
                       "the living who kept quiet.";
    item["ProductionYear"] = 2019;
    item["People"] = Json::array({{{"Id", "p1"}, {"Name", "Ann Carter"}, {"PrimaryImageTag", "c0ffee12"}, {"Role", "Harbour Master"}, {"Type", "Actor"}},
                                  {{"Id", "p2"}, {"Name", "Ben Ode"}, {"Type", "Director"}}});
    item["ProviderIds"] = {{"Tvdb", std::to_string(7000000 + n)}, {"Imdb", "tt" + std::to_string(9000000 + n)}, {"Tmdb", std::to_string(2000000 + n)}};
    Json video = {{"Codec", "hevc"}, {"VideoRange", "HDR 10"}, {"DisplayTitle", "4K HEVC HDR"}, {"BitRate", 18000000}, {"BitDepth", 10}, {"IsDefault", true}, {"Height", 2160}, {"Width", 3840}, {"AverageFrameRate", 23.976}, {"Type", "Video"}, {"Index", 0}, {"IsExternal", false}, {"PixelFormat", "yuv420p10le"}};
    Json audio = {{"Codec", "eac3"}, {"Language", "eng"}, {"DisplayLanguage", "English"}, {"DisplayTitle", "English EAC3 5.1 (Default)"}, {"ChannelLayout", "5.1"}, {"Channels", 6}, {"SampleRate", 48000}, {"BitRate", 640000}, {"IsDefault", true}, {"Type", "Audio"}, {"Index", 1}};
    Json subtitle = {{"Codec", "subrip"}, {"Language", "chi"}, {"DisplayLanguage", "Chinese Simplified"}, {"DisplayTitle", "Chinese Simplified (SRT)"}, {"Type", "Subtitle"}, {"Index", 2}, {"IsExternal", true}, {"IsTextSubtitleStream", true}};
    item["MediaSources"] = Json::array({{{"Protocol", "File"},
                                         {"Id", "src-" + id},
                                         {"Path", "/media/tv/Harbour Lights/Season 1/S01E" + id + ".mkv"},
                                         {"Type", "Default"},
                                         {"Container", "mkv"},
                                         {"Size", 3221225472LL},
                                         {"Name", "2160p HDR"},
                                         {"RunTimeTicks", 26400000000LL},
                                         {"MediaStreams", Json::array({video, audio, subtitle})},
                                         {"Bitrate", 19000000}}});
    return item;
}

QByteArray makePage(int items)
{
    Json list = Json::array();
    for (int i = 0; i < items; ++i)
        list.push_back(makeItem(i));
    Json page = Json::object();
    // The list is moved because a copy would duplicate the whole tree of items; it must not be
    // read after this.
    page["Items"] = std::move(list);
    page["TotalRecordCount"] = items * 3;
    return json::dump(page);
}

// Returns the shortest of the rounds, since other load on the machine can only lengthen a run: 12,
// 10 and 11 ms give 10. `rounds` must be at least 1, or the starting value of 1e300 comes back as
// the result.
template <class F>
double bestMilliseconds(int rounds, F &&run)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max lifts that to 1, so the divisions by
    // `items` below never meet a zero.
    const int items = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    const QByteArray page = makePage(items);
    std::printf("page: %d items, %lld bytes (%.2f KB per item)\n", items, static_cast<long long>(page.size()),
                page.size() / 1024.0 / items);

    // Takes in a size from every run and is printed at the end, so the compiler cannot drop the
    // decoding as unused. With 10000 items, all of them kept, and 5 rounds, the decode and read
    // runs add 50000 each and the workers 80000.
    qint64 checksum = 0;
    // The parsed value is a temporary that dies inside the lambda, so freeing the tree is part of
    // the measured time, here and in the full decode below.
    const double parseMs = bestMilliseconds(rounds, [&] { checksum += qint64(json::parse(page).size()); });
    const double decodeMs = bestMilliseconds(rounds, [&] {
        const ItemList list = ItemList::fromJson(json::parse(page));
        checksum += list.items.size();
    });
    // Record reading alone, on an already parsed value.
    const Json parsed = json::parse(page);
    const double readMs = bestMilliseconds(rounds, [&] { checksum += ItemList::fromJson(parsed).items.size(); });

    std::printf("bare JSON parse:      %8.1f ms\n", parseMs);
    std::printf("parse + ItemList:     %8.1f ms  (%.0f items/s)\n", decodeMs, items / (decodeMs / 1000.0));
    std::printf("ItemList from value:  %8.1f ms\n", readMs);
    // 1.00 would mean that building the records costs nothing beyond the parse; 30 ms against 20
    // ms prints 1.50.
    std::printf("full decode / parse:  %8.2f\n", decodeMs / parseMs);

    // Four pages at once on worker threads: the readers share no mutable state.
    const int workers = 4;
    // Each round here decodes four pages, so half the rounds do: 5 becomes 2. For a single round 1
    // / 2 is 0, which max lifts back to 1.
    const double parallelMs = bestMilliseconds(std::max(1, rounds / 2), [&] {
        QList<QFuture<qsizetype>> futures;
        // The tasks hold `page` by reference and only read it; it outlives them because every
        // result is awaited before the lambda returns. They run on Qt's global thread pool, so
        // with fewer than four threads there some pages wait their turn and the time grows.
        for (int w = 0; w < workers; ++w)
            futures.append(QtConcurrent::run([&page] { return ItemList::fromJson(json::parse(page)).items.size(); }));
        // result() blocks until its task is done, so the time runs to the slowest worker. The sum
        // is made on this thread alone, which is why `checksum` needs no lock.
        for (auto &f : futures)
            checksum += f.result();
    });
    // The rate counts the items of all workers together: 4 pages of 10000 in 100 ms are 400000
    // items/s, to be read against the single-thread rate above.
    std::printf("%d pages on workers:  %8.1f ms  (%.0f items/s)\n", workers, parallelMs,
                workers * items / (parallelMs / 1000.0));
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    return 0;
}
