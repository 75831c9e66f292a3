// What a product inherits from the application template when it keeps no state block.
#include <gtest/gtest.h>

#include "ZQ/Core/Apptpl.h"

namespace {

class Product final : public ZQ_Apptpl {
public:
    ZQ_result init() override { return ZQ_OK; }
    ZQ_result open(ZQ_Win*) override { return ZQ_OK; }
    ZQ_result close() override { return ZQ_OK; }
    ZQ_result exit() override { return ZQ_OK; }
};

TEST(Apptpl, NoStateBlockByDefault) {
    Product product;
    ZQ_Apptpl& app = product;
    EXPECT_FALSE(app.chunked());
    const ZQ_value chunk = app.getChunk();
    EXPECT_EQ(chunk.kind, ZQ_KIND_EMPTY);
    EXPECT_EQ(chunk.payload, 0u);
    EXPECT_EQ(chunk.length, -1);
    app.setChunk(ZQ_value(0, ZQ_KIND_EMPTY, 0));  // ignored
}

}  // namespace
