// Stores the benches' server where `Zelvo Kivra` reads it, in the home of its environment (see
// bench_home::seedBenchHome): the server at ZELVO_BENCH_SERVER, its password and token protected by
// that home's key. Prints "seeded" or "not seeded".
//
// A program of its own: the benches that start the host must not link the program's libraries
// themselves. A process that carries its own copy of them besides the libapp.so it loads hands
// libapp.so its copies of the types' QML metadata (the executable's unique symbols win), and QML
// then refuses libapp.so's own objects ("Unable to assign ItemListModel to ItemListModel"): the
// favourites page of such a process shows no section, which the real host never does.
#include "common/app.h"
#include "common/db/app_database.h"
#include "models/local/emby_server.h"

#include <QCoreApplication>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QCoro::Task<qint64> seed(QString serverUrl)
{
    EmbyServer::Fields f;
    f.serverName = QStringLiteral("Bench");
    f.serverUrl = serverUrl;
    f.username = QStringLiteral("carol");
    f.password = QStringLiteral("pw-carol");
    f.authenticateJson = QStringLiteral(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-1"})");
    auto database = std::make_unique<AppDatabase>(App::defaultApplicationSupportDirectory());
    QCoro::Task<qint64> saving = database->insertOrUpdate(EmbyServer(f));
    const qint64 id = co_await std::move(saving);
    co_return id;
}

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("com.ferrow"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    QTimer::singleShot(0, &application, [] {
        [](QString url) -> QCoro::Task<void> {
            QCoro::Task<qint64> seeding = seed(url);
            const qint64 id = co_await std::move(seeding);
            std::puts(id > 0 ? "seeded" : "not seeded");
            std::fflush(stdout);
            std::_Exit(0);
        }(qEnvironmentVariable("ZELVO_BENCH_SERVER"));
    });
    return application.exec();
}
