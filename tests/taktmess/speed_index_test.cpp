// The speed index: the fixed workload computes the same result everywhere (or indices of two
// computers would not measure the same work), and the index is the quickest round in µs.
#include "taktmess/speed_index.h"

#include <gtest/gtest.h>

using namespace taktmess;

TEST(SpeedIndex, TheWorkloadComputesItsDocumentedResult)
{
    EXPECT_EQ(RunWorkloadRound(kWorkloadSeed), kWorkloadChecksum);
    // The seed reaches the work: another seed, another result.
    EXPECT_NE(RunWorkloadRound(kWorkloadSeed + 1), kWorkloadChecksum);
}

TEST(SpeedIndex, IndexIsTheQuickestRoundInMicroseconds)
{
    struct Case {
        const char* name;
        std::vector<int64_t> rounds;
        int64_t index;
    } cases[] = {
        {"no round", {}, 0},
        {"one round", {3000000}, 3000},
        {"the quickest counts", {4100000, 2999600, 3500000}, 3000},
        {"rounded half up", {2000500}, 2001},
        {"rounded down", {2000499}, 2000},
        {"never 0 for a measured round", {10}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeedIndexFromRounds(c.rounds), c.index) << c.name;
}

TEST(SpeedIndex, MeasurementGivesAnIndexPerRound)
{
    const Measurement m = MeasureSpeedIndex(3);
    EXPECT_TRUE(m.error.empty()) << m.error;
    ASSERT_EQ(m.roundNanoseconds.size(), 3u);
    EXPECT_EQ(m.index, SpeedIndexFromRounds(m.roundNanoseconds));
    EXPECT_GT(m.index, 0);
}
