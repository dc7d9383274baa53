// main() of a test bundle: runs the test named by ZELVO_TEST_ENTRY, else the one named like the
// program (each test of the bundle is a link to it named after the test, so `tests-bin/tst_x
// -functions` works as for a program of its own). The chosen name is handed down in the
// environment, so a test that starts its own program again as a helper process reaches itself.
#include "test_bundle.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace zelvo::testbundle {
namespace {

std::map<std::string, Runner> &entries()
{
    static std::map<std::string, Runner> registered;
    return registered;
}

// "/a/b/tst_x.cpp" -> "tst_x"
std::string baseName(const std::string &path)
{
    const auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}   // namespace

bool add(const char *sourceFile, Runner run)
{
    entries()[baseName(sourceFile)] = run;
    return true;
}

}   // namespace zelvo::testbundle

int main(int argc, char *argv[])
{
    using namespace zelvo::testbundle;
    const char *chosen = std::getenv("ZELVO_TEST_ENTRY");
    const std::string entry = chosen && *chosen ? std::string(chosen) : baseName(argc > 0 ? argv[0] : "");
    const auto found = entries().find(entry);
    if (found == entries().end()) {
        std::fprintf(stderr, "This program holds no test named \"%s\"; it holds:", entry.c_str());
        for (const auto &[name, run] : entries())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    setenv("ZELVO_TEST_ENTRY", entry.c_str(), 1);
    return found->second(argc, argv);
}
