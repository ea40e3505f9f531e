#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Every processor made in this binary reads and writes its settings under a temporary HOME,
// never in the real user's folder.
class TempHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<tarvel::test::TempFolder>();
        setenv ("HOME", home->get().getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { home.reset(); }

private:
    std::unique_ptr<tarvel::test::TempFolder> home;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new TempHomeEnvironment());
} // namespace
