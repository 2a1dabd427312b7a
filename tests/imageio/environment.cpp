#include "imageio/imageio.h"

#include <gtest/gtest.h>

namespace {

// Qt's image plugins load without an application object, so none is made: the tests run as the CLI would.
class ImageReadersEnvironment final : public testing::Environment
{
public:
    void SetUp() override { ConfigureImageReaders(); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new ImageReadersEnvironment);

} // namespace
