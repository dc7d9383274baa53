// An aggregate made in braces inside the awaited expression.
QCoro::Task<> store(Server server)
{
    co_await database.write(Row{server.id, server.name});
}
