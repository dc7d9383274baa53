// Waits without QCoro's own time limit, and the sound timed form: the check passes them.
QCoro::Task<> sound(QNetworkReply *reply, Sender *sender)
{
    co_await qCoro(reply).waitForFinished();
    co_await qCoro(sender, &Sender::ping);
    // qCoro(reply).waitForFinished(500ms) in a comment is no wait.
    QCoro::Task<bool> finishing = zelvo::untilSignalOrTime(reply, &QNetworkReply::finished, 500ms);
    co_await std::move(finishing);
}
