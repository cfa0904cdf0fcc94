// A run's quality line as the runtime writes it and the viewer reads it: every figure comes
// back, the waits are absent (not 0) where the system keeps none, and a later version's keys
// are passed over.
#include "formats/run_quality.h"

#include <gtest/gtest.h>

namespace {

// Fills a sample record, writes it as one line of KEY=value fields after the run number, and reads
// that line back field by field. With waitKnown false the waits and the thread count are 0, and
// the line read back must give the same. A hand-written line and a set of malformed ones then try
// the parser alone.
formats::RunQuality Quality(int64_t run, bool waitKnown)
{
    formats::RunQuality q;
    q.run = run;
    q.calls = 112251424;
    q.correctionPerCall = 98;
    q.spreadPerCall = 3;
    q.waitKnown = waitKnown;
    q.waitNs = waitKnown ? 44000000 : 0;
    q.waitMaxNs = waitKnown ? 41000000 : 0;
    q.wallNs = 6644000000;
    q.threads = waitKnown ? 2 : 0;
    return q;
}

TEST(RunQualityLine, WrittenAndReadBack)
{
    struct {
        bool waitKnown;
        const char* line;
    } cases[] = {
        {true, "7;CALLS=112251424;CORRECTION=98;SPREAD=3;WAIT=44000000;WAITMAX=41000000;WALL=6644000000;THREADS=2"},
        {false, "7;CALLS=112251424;CORRECTION=98;SPREAD=3;WALL=6644000000;THREADS=0"},
    };
    for (const auto& c : cases) {
        const formats::RunQuality written = Quality(7, c.waitKnown);
        EXPECT_EQ(formats::RunQualityLine(written), c.line);
        // A fresh record for each case: figures left from the first would hide a missing WAIT in
        // the second.
        formats::RunQuality read;
        ASSERT_TRUE(formats::ParseRunQualityLine(c.line, read)) << c.line;
        EXPECT_EQ(read.run, 7);
        EXPECT_EQ(read.calls, written.calls);
        EXPECT_EQ(read.correctionPerCall, written.correctionPerCall);
        EXPECT_EQ(read.spreadPerCall, written.spreadPerCall);
        EXPECT_EQ(read.waitKnown, c.waitKnown);
        EXPECT_EQ(read.waitNs, written.waitNs);
        EXPECT_EQ(read.waitMaxNs, written.waitMaxNs);
        EXPECT_EQ(read.wallNs, written.wallNs);
        EXPECT_EQ(read.threads, written.threads);
        EXPECT_FALSE(formats::WaitWarningDue(read)) << "41 ms of 6.6 s is below 5 %";
    }
    formats::RunQuality read;
    // SPREAD, WAITMAX and THREADS are missing and LATER has no number, yet the line is taken; 20
    // ms of 100 ms is 20 %.
    EXPECT_TRUE(formats::ParseRunQualityLine("2;CALLS=5;LATER=x;CORRECTION=1;WAIT=20000000;WALL=100000000", read));
    EXPECT_EQ(read.waitMaxNs, 20000000) << "the one wait given is the longest";
    EXPECT_TRUE(formats::WaitWarningDue(read));
    // In order: empty, run no number, negative count, no CORRECTION, text after a number.
    for (const char* bad :
         {"", "x;CALLS=1;CORRECTION=1", "3;CALLS=-1;CORRECTION=1", "3;CALLS=1", "3;CALLS=1;CORRECTION=1;WALL=9x"})
        EXPECT_FALSE(formats::ParseRunQualityLine(bad, read)) << bad;
}

} // namespace
