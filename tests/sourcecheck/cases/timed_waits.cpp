// Each of these waits with QCoro's own time limit: the check finds them.
QCoro::Task<> faults(QNetworkReply *reply, QLocalSocket &socket, Sender *sender)
{
    co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(500));
    co_await qCoro(socket).waitForConnected(1000ms);
    co_await qCoro(socket).readLine(1024, 1000ms);
    co_await qCoro(sender, &Sender::ping, 100ms);
}
