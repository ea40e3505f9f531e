#include "support/TempFolder.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Every processor made in this binary reads and writes its settings under a temporary HOME,
// never in the real user's folder. (Windows reads its application-data folder from the shell, not
// HOME: there the test run's own Wine prefix holds it.)
class TempHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<tarvel::test::TempFolder>();
        tarvel::test::setEnvironmentVariable ("HOME", home->get().getFullPathName().toStdString());
    }

    void TearDown() override { home.reset(); }

private:
    std::unique_ptr<tarvel::test::TempFolder> home;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new TempHomeEnvironment());
} // namespace
