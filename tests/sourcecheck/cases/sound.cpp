// The sound forms: the closure named before it is awaited; subscripts, calls, literals and
// comments that only look like lambdas or braces.
QCoro::Task<> load(QString directory, QList<Step> steps)
{
    QFuture<bool> loading = QtConcurrent::run([directory] { return loadLibrary(directory); });
    const bool loaded = co_await std::move(loading);
    co_await steps[0](directory); // co_await run([x] { })
    const auto text = co_await fetch(QStringLiteral("[a] { b }"), steps.at(1).name());
    if (co_await ready(directory)) {
        co_await done();
    }
    /* co_await f({1, 2}); */
}
