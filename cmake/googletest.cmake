# GoogleTest for the tests, as GTest::gtest and GTest::gtest_main.
find_package(GTest REQUIRED)
include(GoogleTest)
