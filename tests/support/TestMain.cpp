#include "tests/support/EngineTestEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

class SingletonReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::testing::resetEngineSingletons(); }
};

// What CTest takes for "skipped" (SKIP_RETURN_CODE): one process runs a
// whole suite, so a skip can no longer be read off the output alone.
constexpr int kAllSkipped = 77;

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SingletonReset);
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
        return kAllSkipped;
    return result;
}
