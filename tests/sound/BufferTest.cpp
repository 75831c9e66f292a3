// Sample buffers: sizing by command, following a pipe's block length, and the two planes with their
// one-block crossfade.
#include <climits>

#include "PipeFixture.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using BufferTest = PipeFixture;

// A buffer made outside a pipe has nothing to take a length from, so it stays empty and belongs to
// no list until a command sizes it.
TEST_F(BufferTest, WithoutPipeHasNoStorageUntilSized) {
    ZQ_Buffer* buffer = makeBuffer();
    EXPECT_EQ(0, askInt("%o -l", buffer));
    EXPECT_EQ(nullptr, buffer->primary);
    EXPECT_EQ(0, buffer->capacity);
    EXPECT_EQ(nullptr, buffer->pipe);
    EXPECT_EQ(nullptr, buffer->membership.chain);

    ASSERT_EQ(ZQ_OK, run("%o -l 256", buffer));
    EXPECT_EQ(256, askInt("%o -l", buffer));
    EXPECT_EQ(256, buffer->capacity);
    ASSERT_NE(nullptr, buffer->primary);
    // Both planes are laid end to end, the secondary starting one capacity after the primary.
    EXPECT_EQ(buffer->primary + 256, buffer->secondary);
    EXPECT_THAT(primaryOf(buffer), Each(0));
    EXPECT_EQ(256u, primaryOf(buffer).size());
}

// Length and capacity are separate: a shorter block changes the length reported, while the storage
// and any pointers into it stay as they were.
TEST_F(BufferTest, FollowsBlockLengthOfItsPipeWithoutReallocating) {
    ZQ_Soundpipe* pipe = makePipe(512);
    ZQ_Buffer* buffer = makeBuffer();
    EXPECT_EQ(512, askInt("%o -l", buffer));
    EXPECT_EQ(512, buffer->capacity);
    // The field holds -1 for a buffer that follows its pipe; the -l query answers with the pipe's
    // block length instead.
    EXPECT_EQ(-1, buffer->length);
    EXPECT_EQ(pipe, buffer->pipe);
    EXPECT_TRUE(pipe->buffers.contains(&buffer->membership));
    const int32_t* storage = buffer->primary;

    ASSERT_EQ(ZQ_OK, run("%o -bl 100", pipe));
    EXPECT_EQ(100, askInt("%o -l", buffer));
    EXPECT_EQ(512, buffer->capacity);
    EXPECT_EQ(storage, buffer->primary);
}

// Following and list membership are independent. An explicit length clears buffer->pipe, so the
// later change to 32 has no effect on the 64, yet the pipe still lists the buffer.
TEST_F(BufferTest, ExplicitLengthInsidePipeStopsFollowingButStaysInItsList) {
    ZQ_Soundpipe* pipe = makePipe(512);
    ZQ_Buffer* buffer = makeBuffer(64);
    EXPECT_EQ(64, askInt("%o -l", buffer));
    EXPECT_EQ(nullptr, buffer->pipe);
    EXPECT_TRUE(pipe->buffers.contains(&buffer->membership));
    ASSERT_EQ(ZQ_OK, run("%o -bl 32", pipe));
    EXPECT_EQ(64, askInt("%o -l", buffer));
}

// Length zero must reset both plane pointers and the capacity together, so that the next sizing
// starts from an empty buffer and hands out zeroed samples.
TEST_F(BufferTest, LengthZeroDropsStorageAndLaterSizingWorks) {
    ZQ_Buffer* buffer = makeBuffer(100);
    ASSERT_EQ(ZQ_OK, run("%o -l 0", buffer));
    EXPECT_EQ(0, askInt("%o -l", buffer));
    EXPECT_EQ(nullptr, buffer->primary);
    EXPECT_EQ(nullptr, buffer->secondary);
    EXPECT_EQ(0, buffer->capacity);

    ASSERT_EQ(ZQ_OK, run("%o -l 50", buffer));
    EXPECT_EQ(50, askInt("%o -l", buffer));
    EXPECT_EQ(50, buffer->capacity);
    EXPECT_THAT(primaryOf(buffer), ElementsAreArray(Samples(50, 0)));
    // Freed exactly once: a second release would show under the address sanitizer.
    destroy(buffer);
}

// The list links run through the membership node inside each buffer, so a buffer has to unlink
// itself before its memory goes; otherwise the pipe would walk into freed storage.
TEST_F(BufferTest, DeletingLeavesThePipesBufferList) {
    ZQ_Soundpipe* pipe = makePipe(16);
    ZQ_Buffer* first = makeBuffer();
    ZQ_Buffer* second = makeBuffer();
    ASSERT_EQ(2, pipe->buffers.count);
    destroy(first);
    EXPECT_EQ(1, pipe->buffers.count);
    EXPECT_EQ(&second->membership, pipe->buffers.head.next);
    pipe->process();  // walks the list that the deleted buffer left
    EXPECT_EQ(0, second->side);
}

struct LengthRejected {
    const char* label;
    int32_t length;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// raw bytes of the row.
void PrintTo(const LengthRejected& row, std::ostream* os) { *os << row.label; }

// PipeFixture is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BufferRejectsLength : public PipeFixture, public ::testing::WithParamInterface<LengthRejected> {};

TEST_P(BufferRejectsLength, AndKeepsItsPlanes) {
    ZQ_Buffer* buffer = makeBuffer(8);
    fill(buffer->primary, {1, 2, 3, 4, 5, 6, 7, 8});
    const int32_t* storage = buffer->primary;

    // One command sets and then queries: the refused length does not stop the query after it,
    // which still answers 8.
    EXPECT_EQ(8, askInt("%o -l %i -l", buffer, GetParam().length));
    EXPECT_EQ(8, buffer->length);
    EXPECT_EQ(8, buffer->capacity);
    EXPECT_EQ(storage, buffer->primary);
    EXPECT_THAT(primaryOf(buffer), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
}

// The rows step from -2 over -1, because -1 is the value that marks a following buffer.
INSTANTIATE_TEST_SUITE_P(Lengths, BufferRejectsLength,
                         ::testing::Values(LengthRejected{"MinusTwo", -2}, LengthRejected{"Lowest", INT_MIN},
                                           LengthRejected{"JustAboveMaximum", ZQ_Buffer::kMaxLength + 1}),
                         [](const auto& info) { return std::string(info.param.label); });

// The default is 2^30 - 1. The samples tell truncation from its neighbours: 3.99 giving 3 rules
// out rounding, and -7.8 giving -7 rules out rounding down.
TEST_F(BufferTest, LimitIsTruncatedTowardZeroAndDefaultsToFullScale) {
    ZQ_Buffer* buffer = makeBuffer();
    EXPECT_EQ(1073741823, askInt("%o -limit", buffer));
    EXPECT_EQ(2, askInt("%o -limit 2.9 -limit", buffer));
    EXPECT_EQ(-7, askInt("%o -limit -7.8 -limit", buffer));
    EXPECT_EQ(3, askInt("%o -limit %f -limit", buffer, 3.99));
    EXPECT_EQ(500000, askInt("%o -limit %i -limit", buffer, 500000));
}

// Comparing pointers, not text, shows that the buffer keeps the caller's string, which therefore
// has to outlive it.
TEST_F(BufferTest, NameIsReferencedNotCopied) {
    static const char kName[] = "work";
    ZQ_Buffer* buffer = make<ZQ_Buffer>("ZQ_Buffer -t %o", kName);
    EXPECT_EQ(kName, buffer->name);
    EXPECT_EQ(kName, askText("%o -t", buffer));
}

// The position wraps by the new capacity: 700 - 512 = 188. At capacity zero there is no modulus,
// so it is left alone.
TEST_F(BufferTest, ResizingKeepsRingPositionWithinNewCapacity) {
    ZQ_Buffer* buffer = makeBuffer(1000);
    buffer->position = 700;
    ASSERT_EQ(ZQ_OK, run("%o -l 512", buffer));
    EXPECT_EQ(188, buffer->position);
    ASSERT_EQ(ZQ_OK, run("%o -l 0", buffer));
    EXPECT_EQ(188, buffer->position);  // nothing to wrap into without storage
}

// With side at 0 no blend is pending, so plane(0) only returns the primary. The nines in the
// secondary would show up in the primary if it blended anyway.
TEST_F(BufferTest, SteadyReaderGetsPrimaryUntouched) {
    ZQ_Buffer* buffer = makeBuffer(4);
    fill(buffer->primary, {5, -6, 7, -8});
    fill(buffer->secondary, {9, 9, 9, 9});
    EXPECT_EQ(buffer->primary, buffer->plane(0));
    EXPECT_THAT(primaryOf(buffer), ElementsAre(5, -6, 7, -8));
    EXPECT_THAT(secondaryOf(buffer), ElementsAre(9, 9, 9, 9));
}

// The first request for +1 copies the primary and records the direction in side. A second request
// in the same direction must not copy again, or it would wipe out what an earlier effect wrote;
// the 99 stands for that work.
TEST_F(BufferTest, TransitionCopiesPrimaryIntoSecondaryOncePerBlock) {
    ZQ_Buffer* buffer = makeBuffer(4);
    fill(buffer->primary, {1, 2, 3, 4});
    int32_t* copy = buffer->plane(+1);
    ASSERT_EQ(buffer->secondary, copy);
    EXPECT_THAT(secondaryOf(buffer), ElementsAre(1, 2, 3, 4));

    copy[0] = 99;  // the first transitioning effect has written
    EXPECT_EQ(buffer->secondary, buffer->plane(+1));
    EXPECT_THAT(secondaryOf(buffer), ElementsAre(99, 2, 3, 4));
    EXPECT_THAT(primaryOf(buffer), ElementsAre(1, 2, 3, 4));
}

// Clearing silences the primary but leaves side at -1, so a transition already under way stays
// pending, and the ring position is kept.
TEST_F(BufferTest, ClearZeroesPrimaryOnly) {
    ZQ_Buffer* buffer = makeBuffer(3);
    fill(buffer->primary, {1, 2, 3});
    fill(buffer->secondary, {4, 5, 6});
    buffer->side = -1;
    buffer->position = 2;
    buffer->clear();
    EXPECT_THAT(primaryOf(buffer), ElementsAre(0, 0, 0));
    EXPECT_THAT(secondaryOf(buffer), ElementsAre(4, 5, 6));
    EXPECT_EQ(-1, buffer->side);
    EXPECT_EQ(2, buffer->position);
}

// A transitioning effect leaves `side` at its direction with the processed signal in the secondary
// plane; the next steady reader blends it into the primary over the block.
struct Crossfade {
    const char* label;
    // +1 fades from the unprocessed to the processed signal, -1 the other way.
    int32_t side;
    Samples unprocessed;  // primary
    Samples processed;    // secondary
    // Sample k of n weighs the starting signal by n - k and the other by k, divided by n.
    // Switching on, sample 1 of 4 is (1000 * 3 + 2000 * 1) / 4 = 1250. The last sample stops one
    // step short of the target.
    Samples blended;
};

void PrintTo(const Crossfade& row, std::ostream* os) { *os << row.label; }

class BufferCrossfade : public PipeFixture, public ::testing::WithParamInterface<Crossfade> {};

TEST_P(BufferCrossfade, SteadyReaderBlendsIntoPrimary) {
    const Crossfade& c = GetParam();
    ZQ_Buffer* buffer = makeBuffer(static_cast<int32_t>(c.unprocessed.size()));
    fill(buffer->primary, c.unprocessed);
    // Calling plane() with the direction sets side and copies the primary; the processed samples
    // then overwrite that copy, as an effect would.
    fill(buffer->plane(c.side), c.processed);

    EXPECT_EQ(buffer->primary, buffer->plane(0));
    EXPECT_EQ(0, buffer->side);
    EXPECT_THAT(primaryOf(buffer), ElementsAreArray(c.blended));
    EXPECT_THAT(secondaryOf(buffer), ElementsAreArray(c.processed));

    // Resolved once: a further steady reader sees the blend unchanged.
    buffer->plane(0);
    EXPECT_THAT(primaryOf(buffer), ElementsAreArray(c.blended));
}

// With a single sample k is only 0, so the starting signal passes through whole. In both
// truncation rows the middle sample is -2 / 4, which must give 0; a shift instead of a division
// would give -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferCrossfade,
    ::testing::Values(Crossfade{"SwitchedOnStartsUnprocessed",
                                +1,
                                {1000, 1000, 1000, 1000},
                                {2000, 2000, 2000, 2000},
                                {1000, 1250, 1500, 1750}},
                      Crossfade{"SwitchedOffStartsProcessed",
                                -1,
                                {1000, 1000, 1000, 1000},
                                {2000, 2000, 2000, 2000},
                                {2000, 1750, 1500, 1250}},
                      Crossfade{"SingleSampleSwitchedOnKeepsUnprocessed", +1, {1000}, {2000}, {1000}},
                      Crossfade{"SingleSampleSwitchedOffTakesProcessed", -1, {1000}, {2000}, {2000}},
                      // (-2^31 * k + (2^31 - 1) * (4 - k)) / 4 needs 64 bits and truncates toward zero.
                      Crossfade{"ExtremesNeedWideIntermediateAndTruncateTowardZero",
                                +1,
                                {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                                {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
                                {2147483647, 1073741823, 0, -1073741824}},
                      Crossfade{"NegativeBlendTruncatesTowardZero",
                                -1,
                                {1073741823, 1073741823, 1073741823, 1073741823},
                                {-1073741824, -1073741824, -1073741824, -1073741824},
                                {-1073741824, -536870912, 0, 536870911}}),
    [](const auto& info) { return std::string(info.param.label); });

// The blend divides by the current length 4, not the capacity 8, which would make the second
// sample 1125. The sevens beyond the block must survive.
TEST_F(BufferTest, FollowingBufferBlendsOverCurrentBlockLengthOnly) {
    ZQ_Soundpipe* pipe = makePipe(8);
    ZQ_Buffer* buffer = makeBuffer();
    fill(buffer->primary, {1000, 1000, 1000, 1000, 7, 7, 7, 7});
    ASSERT_EQ(ZQ_OK, run("%o -bl 4", pipe));
    fill(buffer->plane(+1), {2000, 2000, 2000, 2000});
    buffer->plane(0);
    EXPECT_THAT(read(buffer->primary, 8), ElementsAre(1000, 1250, 1500, 1750, 7, 7, 7, 7));
}

// The direction is tracked even when there are no samples to copy or blend. Here plane() returns
// null for either request, so a caller has to expect that from an unsized buffer.
TEST_F(BufferTest, BufferWithoutStorageResolvesSidesWithoutTouchingSamples) {
    ZQ_Buffer* buffer = makeBuffer();
    EXPECT_EQ(nullptr, buffer->plane(+1));
    EXPECT_EQ(+1, buffer->side);
    EXPECT_EQ(nullptr, buffer->plane(0));
    EXPECT_EQ(0, buffer->side);
}

}  // namespace
