#include "tests/support/EngineTestEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

class SingletonReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::testing::resetEngineSingletons(); }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SingletonReset);
    return RUN_ALL_TESTS();
}
