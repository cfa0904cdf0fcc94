/*
 * Runs a fixed workload in a loop, reads the thread's CPU clock before and after each round, and
 * reduces the list of differences to one index. Each round folds three kernels into one checksum,
 * so a change to their constants or steps needs a new kWorkloadChecksum. MeasureSpeedIndex checks
 * that sum before it stores a time; a mismatch drops the times so far and leaves the index 0.
 * Monotonic time only decides when to stop.
 */
#include "taktmess/speed_index.h"

#include "platform/clock.h"

#include <algorithm>
#include <ctime>

namespace taktmess {

namespace {

constexpr uint32_t kSieveSize = 262144;
constexpr uint32_t kGeneratorSteps = 1u << 20;
constexpr uint32_t kTableWords = 4096;
constexpr uint32_t kGcdPartner = 196613;
constexpr uint32_t kGcdCount = 32768;

uint64_t SievePrimes()
{
    std::vector<uint8_t> composite(kSieveSize, 0);
    uint64_t count = 0;
    for (uint32_t i = 2; i < kSieveSize; ++i) {
        if (composite[i])
            continue;
        ++count;
        // The square needs 64 bits: for the prime 65537 a 32-bit product would wrap to 131073 and
        // cross out numbers that are no multiples of it.
        for (uint64_t j = uint64_t(i) * i; j < kSieveSize; j += i)
            composite[j] = 1;
    }
    return count;
}

uint64_t ScatterGenerator(uint32_t seed)
{
    std::vector<uint32_t> table(kTableWords, 0);
    uint32_t x = seed;
    for (uint32_t i = 0; i < kGeneratorSteps; ++i) {
        x = x * 1103515245u + 12345u;
        // The top 12 bits give 0 to 4095, exactly the indices of the table.
        const uint32_t at = x >> 20;
        table[at] += x ^ (table[(at * 7u) & (kTableWords - 1)] >> 3);
    }
    uint64_t sum = 0;
    for (uint32_t i = 0; i < kTableWords; ++i)
        sum = sum * 31u + table[i];
    return sum;
}

uint64_t EuclidSum()
{
    uint64_t sum = 0;
    for (uint32_t i = 1; i <= kGcdCount; ++i) {
        uint32_t a = kGcdPartner, b = i;
        while (b != 0) {
            const uint32_t r = a % b;
            a = b;
            b = r;
        }
        sum += a;
    }
    return sum;
}

int64_t ThreadCpuNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Read through a volatile so that the compiler cannot compute a round while it builds.
volatile uint32_t gSeed = kWorkloadSeed;

} // namespace

const uint64_t kWorkloadChecksum = 0x7936F50CC6428B50u;

uint64_t RunWorkloadRound(uint32_t seed)
{
    return (SievePrimes() << 48) ^ ScatterGenerator(seed) ^ (EuclidSum() << 20);
}

int64_t SpeedIndexFromRounds(const std::vector<int64_t>& roundNanoseconds)
{
    if (roundNanoseconds.empty())
        return 0;
    const int64_t best = *std::min_element(roundNanoseconds.begin(), roundNanoseconds.end());
    // Adding 500 rounds to the nearest microsecond: 1499 ns gives 1, 1500 ns gives 2, and 300 ns
    // would give 0 without the lower bound.
    return std::max<int64_t>(1, (best + 500) / 1000);
}

Measurement MeasureSpeedIndex(int rounds, int64_t wallLimitMs)
{
    constexpr int kRoundsBeforeLimit = 10;
    Measurement m;
    const uint64_t started = platform::MonotonicMs();
    for (int r = 0; r < std::max(1, rounds); ++r) {
        if (wallLimitMs > 0 && r >= kRoundsBeforeLimit && platform::MonotonicMs() - started > uint64_t(wallLimitMs))
            break;
        const int64_t start = ThreadCpuNanoseconds();
        const uint64_t checksum = RunWorkloadRound(gSeed);
        const int64_t end = ThreadCpuNanoseconds();
        if (checksum != kWorkloadChecksum) {
            m.error = "the workload computed a wrong result: this computer cannot be measured";
            m.roundNanoseconds.clear();
            return m;
        }
        m.roundNanoseconds.push_back(end - start);
    }
    m.index = SpeedIndexFromRounds(m.roundNanoseconds);
    return m;
}

} // namespace taktmess
