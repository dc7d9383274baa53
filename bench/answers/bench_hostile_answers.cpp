// What one hostile answer or one crafted backup costs the host, read as every answer was read
// before its bounds ("whole": json::parse, every record of the backup) and as it is read now
// ("bounded": json::parseAnswer, a backup over its bound refused), followed by the steps the
// program takes with an answer: the response cache's entry made and written out as its file is,
// the records read, and the records kept as a screen keeps them.
//
//   bench_hostile_answers [rounds]
//
// Each case runs in a child process of its own, so that the memory one case freed does not hide
// the next one's peak. The last cases lay the item's overview out as a wrapped text 800 px wide,
// as the detail page's text does, on the UI thread (offscreen), whole and as it is kept now. Figures per case: the peak resident memory over the steps (the kernel's
// high-water mark, reset before them through /proc/self/clear_refs) above the resident memory
// before them, what stays resident once they are over with the records kept, the time of the
// steps, and what was kept (bytes of text, records). Medians of the rounds.

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>
#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <malloc.h>

#include "models/local/backup.h"
#include "models/local/cache_response.h"
#include "models/remote/item_list.h"
#include "utils/json_bounds.h"

namespace {

double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// One item whose name is 10 MB and whose overview is 15 MB of a character of three bytes.
QByteArray hostileItem()
{
    return "{\"Id\":\"m1\",\"Type\":\"Movie\",\"ServerId\":\"s\",\"Name\":\"" + QByteArray(10 << 20, 'n')
        + "\",\"Overview\":\"" + QByteArray("\xe5\xad\x97").repeated(5 << 20) + "\"}";
}

// 60,000 libraries in one answer of the user's views, each as a server lists one (about 520 bytes:
// the answer stays under the size limit of an answer, 32 MiB).
QByteArray hostileViews()
{
    const QByteArray library =
        R"({"Name":"Library #","ServerId":"4bd5a7b3f7c94a1f9d1c4f0e6b1c2d3e","Id":"lib#","Etag":"a1b2c3d4e5f6071829",)"
        R"("DateCreated":"2024-01-01T00:00:00.0000000Z","CanDelete":false,"CanDownload":false,"SortName":"library #",)"
        R"("ExternalUrls":[],"Taglines":[],"Genres":[],"ProviderIds":{},"IsFolder":true,"ParentId":"1",)"
        R"("Type":"CollectionFolder","People":[],"UserData":{"PlaybackPositionTicks":0,"IsFavorite":false,)"
        R"("Played":false},"CollectionType":"movies","ImageTags":{"Primary":"0f9e8d7c6b5a49382716f5e4d3c2b1a0"},)"
        R"("BackdropImageTags":[],"PrimaryImageAspectRatio":1.7777777777777777})";
    QByteArray body = "{\"Items\":[";
    for (int i = 0; i < 60000; ++i) {
        body += (i ? "," : "");
        body += QByteArray(library).replace('#', QByteArray::number(i));
    }
    return body + "],\"TotalRecordCount\":60000}";
}

// A backup of 20,000 servers, each as a real one is stored (about 1.3 KB in the backup).
QByteArray craftedBackup()
{
    Backup backup;
    for (int i = 0; i < 20000; ++i) {
        EmbyServer::Fields f;
        f.serverName = QStringLiteral("Server %1").arg(i);
        f.serverUrl = QStringLiteral("http://10.0.%1.%2:8096").arg(i / 250).arg(i % 250);
        f.username = QStringLiteral("carol");
        f.password = QStringLiteral("a password of some length");
        f.authenticateJson = QStringLiteral(
                                 R"({"User":{"Name":"carol","ServerId":"4bd5a7b3f7c94a1f9d1c4f0e6b1c2d3e","Id":"u-%1","HasPassword":true,)"
                                 R"("Policy":{"IsAdministrator":false,"EnableRemoteAccess":true,"EnableMediaPlayback":true}},)"
                                 R"("AccessToken":"0123456789abcdef0123456789abcdef","ServerId":"4bd5a7b3f7c94a1f9d1c4f0e6b1c2d3e"})")
                                 .arg(i);
        f.orderIndex = i;
        backup.servers << EmbyServer(f);
    }
    return backup.toBackupJson();
}

struct Kept
{
    qint64 textBytes = 0;
    qint64 records = 0;
    QString note;
};

// The steps after the read, as the program takes them: the cache entry's file, the records.
template <class Record>
Kept answerSteps(const Json &value, std::vector<Record> &keep, const std::function<Kept(const Record &)> &count)
{
    CacheResponse entry;
    entry.data = CacheResponse::serializeData(CacheBodyKind::json, ResponseData(value));
    entry.contentLength = entry.data->size();
    const QByteArray file = json::dump(entry.toJson());
    keep.push_back(Record::fromJson(value));
    Kept kept = count(keep.back());
    kept.note = QStringLiteral("cache file %1 MB").arg(double(file.size()) / (1 << 20), 0, 'f', 1);
    return kept;
}

struct Figures
{
    double peakMiB = 0;
    double keptMiB = 0;
    double ms = 0;
    Kept kept;
};

// Runs `steps` in a child process and reports its figures through a pipe.
Figures inChild(const std::function<Kept()> &prepare, const std::function<Kept()> &steps)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        prepare();
        malloc_trim(0);
        const double before = statusMiB("VmRSS:");
        resetPeak();
        const auto start = std::chrono::steady_clock::now();
        const Kept kept = steps();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        malloc_trim(0);
        const double peak = statusMiB("VmHWM:") - before;
        const double after = statusMiB("VmRSS:") - before;
        const QByteArray line = QByteArray::number(peak) + ' ' + QByteArray::number(after) + ' ' + QByteArray::number(ms)
            + ' ' + QByteArray::number(kept.textBytes) + ' ' + QByteArray::number(kept.records) + ' '
            + kept.note.toUtf8().toPercentEncoding() + '\n';
        (void)!write(fds[1], line.constData(), size_t(line.size()));
        _exit(0);
    }
    close(fds[1]);
    QByteArray said;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, qsizetype(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const QList<QByteArray> parts = said.trimmed().split(' ');
    Figures f;
    if (parts.size() < 5)
        return f;
    f.peakMiB = parts.at(0).toDouble();
    f.keptMiB = parts.at(1).toDouble();
    f.ms = parts.at(2).toDouble();
    f.kept.textBytes = parts.at(3).toLongLong();
    f.kept.records = parts.at(4).toLongLong();
    f.kept.note = QString::fromUtf8(QByteArray::fromPercentEncoding(parts.value(5)));
    return f;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

void report(const char *name, int rounds, const std::function<Kept()> &prepare, const std::function<Kept()> &steps)
{
    std::vector<double> peaks, kept, times;
    Figures last;
    for (int r = 0; r < rounds; ++r) {
        last = inChild(prepare, steps);
        peaks.push_back(last.peakMiB);
        kept.push_back(last.keptMiB);
        times.push_back(last.ms);
    }
    std::printf("%-34s peak %8.1f MiB  kept %7.1f MiB  %8.1f ms  texts %9lld B  records %6lld  %s\n", name,
                median(peaks), median(kept), median(times), static_cast<long long>(last.kept.textBytes),
                static_cast<long long>(last.kept.records), qPrintable(last.kept.note));
    std::fflush(stdout);
}

}   // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    static QByteArray input;
    static std::vector<Item> items;
    static std::vector<ItemList> lists;
    static std::vector<EmbyServer> servers;

    const auto itemCount = [](const Item &item) {
        return Kept{qint64(item.name.size() + item.overview.value_or(QString()).size()) * 2, 1, {}};
    };
    const auto listCount = [](const ItemList &list) {
        qint64 text = 0;
        for (const Item &item : list.items)
            text += item.name.size() * 2;
        return Kept{text, list.items.size(), {}};
    };
    const auto makeItem = [] { input = hostileItem(); return Kept{}; };
    const auto makeViews = [] { input = hostileViews(); return Kept{}; };
    const auto makeBackup = [] { input = craftedBackup(); return Kept{}; };

    std::printf("item answer %.1f MB, views answer %.1f MB, backup %.1f MB; %d rounds\n",
                double(hostileItem().size()) / (1 << 20), double(hostileViews().size()) / (1 << 20),
                double(craftedBackup().size()) / (1 << 20), rounds);

    report("item 10+15 MB texts, whole", rounds, makeItem, [&] {
        return answerSteps<Item>(json::parse(input), items, itemCount);
    });
    report("item 10+15 MB texts, bounded", rounds, makeItem, [&] {
        return answerSteps<Item>(json::parseAnswer(input), items, itemCount);
    });
    report("60,000 libraries, whole", rounds, makeViews, [&] {
        return answerSteps<ItemList>(json::parse(input), lists, listCount);
    });
    report("60,000 libraries, bounded", rounds, makeViews, [&] {
        return answerSteps<ItemList>(json::parseAnswer(input), lists, listCount);
    });
    // The backup read as it was: every server of the servers part read into a record.
    report("backup of 20,000 servers, whole", rounds, makeBackup, [&] {
        const Json object = json::parse(input);
        const QByteArray plain = Backup::decrypt(json::toQString(object.at("data")), BackupKeys{});
        for (const Json &element : json::parse(plain))
            servers.push_back(EmbyServer::fromJson(element));
        return Kept{0, qint64(servers.size()), {}};
    });
    // The overview laid out as a wrapped text, as a screen shows it; the answer read beforehand.
    static QString overview;
    const auto readOverview = [](bool bounded) {
        static int argc = 1;
        static char name[] = "bench";
        static char *args[] = {name, nullptr};
        new QGuiApplication(argc, args);
        const QByteArray body = hostileItem();
        overview = Item::fromJson(bounded ? json::parseAnswer(body) : json::parse(body)).overview.value_or(QString());
        return Kept{};
    };
    const auto layOut = [] {
        QTextLayout layout(overview, QFont());
        layout.beginLayout();
        qint64 lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(800);
            ++lines;
        }
        layout.endLayout();
        return Kept{qint64(overview.size()) * 2, lines, QStringLiteral("lines")};
    };
    report(
        "overview laid out, whole", rounds, [&] { return readOverview(false); }, layOut);
    report(
        "overview laid out, bounded", rounds, [&] { return readOverview(true); }, layOut);
    report("backup of 20,000 servers, bounded", rounds, makeBackup, [&] {
        try {
            Backup::fromBackupJson(input, AppConfig{});
        } catch (const BackupTooManyServersError &e) {
            return Kept{0, 0, QStringLiteral("refused: %1 servers").arg(e.count())};
        }
        return Kept{0, 0, QStringLiteral("read")};
    });
    return 0;
}
