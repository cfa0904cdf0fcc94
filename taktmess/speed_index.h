// The speed index of this computer: the time one round of a fixed integer workload takes, in
// microseconds of the measuring thread's processor time, the best of several rounds. A higher
// index means a slower computer, which is how the viewer's emulation scales a run from one
// computer to another (other index / local index).
//
// The workload is the same code on every computer and never changes between releases, or
// indices measured on two computers would not compare. One round:
//   1. a sieve of Eratosthenes over the numbers below 262,144 (a 256 KiB byte array: memory
//      access and branches), counting the 23,000 primes;
//   2. 1,048,576 steps of a 32-bit linear congruential generator (a = 1103515245, c = 12345)
//      that scatter into a 4,096-word table at data-dependent places (multiplication, loads
//      and stores that depend on the previous step);
//   3. the greatest common divisor of 196,613 with each of 1 .. 32,768 by Euclid's remainder
//      loop (integer division).
// The round returns a checksum over all three, so that no step can be left out, and the
// measurement rejects a round whose checksum differs from the one every correct computer gets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace taktmess {

// The checksum every correct round returns for the seed kWorkloadSeed.
inline constexpr uint32_t kWorkloadSeed = 0x9E3779B9u;
extern const uint64_t kWorkloadChecksum;

// One round of the workload; `seed` starts the generator of step 2.
uint64_t RunWorkloadRound(uint32_t seed);

// The index from the processor times of the rounds in nanoseconds: the quickest round in
// microseconds, rounded, at least 1 (the index is written as a non-zero number). 0 when there
// is no round.
int64_t SpeedIndexFromRounds(const std::vector<int64_t>& roundNanoseconds);

struct Measurement {
    int64_t index = 0; // 0 when the measurement failed
    std::vector<int64_t> roundNanoseconds;
    std::string error; // why it failed
};

// Runs `rounds` rounds (at least 1) and gives the index; after `wallLimitMs` milliseconds it
// stops early once ten rounds are done (0: no limit), so that a loaded computer still answers
// within the profiler's start-up wait. Processor time of the calling thread is used, so that
// time in which other processes have the processor does not count; the best round leaves out
// caches still cold and rounds slowed by work on the sibling hardware thread.
Measurement MeasureSpeedIndex(int rounds, int64_t wallLimitMs = 0);

} // namespace taktmess
