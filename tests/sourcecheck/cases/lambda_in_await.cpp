// The fault the check finds: a closure that captures a shared string, made inside the awaited
// expression.
QCoro::Task<> load(QString directory)
{
    const bool loaded = co_await QtConcurrent::run([directory] { return loadLibrary(directory); });
}
