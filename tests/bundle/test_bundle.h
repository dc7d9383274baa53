// Included before every source of a test bundle (one program holding the QtTest tests of a folder
// that build alike; see zelvo_add_test in cmake/Zelvo.cmake). A test's QTEST_MAIN or
// QTEST_GUILESS_MAIN does not define main() here: it registers the test under the name of its
// source file, and the bundle's main() runs the one test the program was started as.
#pragma once

#include <QtTest/qtest.h>

namespace zelvo::testbundle {

using Runner = int (*)(int argc, char **argv);

// Registers the test whose QTEST_*MAIN sits in `sourceFile`; returns true.
bool add(const char *sourceFile, Runner run);

}   // namespace zelvo::testbundle

// What QtTest's QTEST_MAIN_WRAPPER does, in a function of its own instead of main().
#define ZELVO_TEST_BUNDLE_ENTRY(TestObject, ...)                           \
    static int zelvoRunTest_##TestObject(int argc, char *argv[])           \
    {                                                                      \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__                                                        \
        TestObject tc;                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                         \
        return QTest::qExec(&tc, argc, argv);                              \
    }                                                                      \
    [[maybe_unused]] static const bool zelvoTestAdded_##TestObject =       \
        zelvo::testbundle::add(__FILE__, &zelvoRunTest_##TestObject);

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN
#define QTEST_MAIN(TestObject) ZELVO_TEST_BUNDLE_ENTRY(TestObject, QTEST_MAIN_SETUP())
#define QTEST_GUILESS_MAIN(TestObject) ZELVO_TEST_BUNDLE_ENTRY(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define QTEST_APPLESS_MAIN(TestObject) ZELVO_TEST_BUNDLE_ENTRY(TestObject)
