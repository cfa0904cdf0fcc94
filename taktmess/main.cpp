// taktmess: measures this computer's speed index. "taktmess AUTO" (as the profiler starts it)
// also writes it to the registry value LOCALINDEX, where the viewer's emulation reads it.
#include "taktmess/speed_index.h"

#include "platform/ascii_text.h"
#include "common/settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// About 4 ms each on a current desktop processor; the best of them is the index. Fewer rounds
// gave indices 10 % apart on a loaded computer; a hundred stay within about 3 %. The profiler
// waits 5 s for the index: a loaded computer stops after 2.5 s.
constexpr int kRounds = 100;
constexpr int64_t kWallLimitMs = 2500;

const char* const kUsage = "usage: taktmess [AUTO] [--rounds N]\n"
                           "\n"
                           "Measures this computer's speed index: the processor time in microseconds of one round of\n"
                           "a fixed integer workload, the best of 100 rounds (fewer when they\n"
                           "take longer than 2.5 s). A higher index is a slower computer.\n"
                           "Run it on a computer whose speed you want to emulate and enter its index in \"Its speed\n"
                           "index:\" (or profiler report --emulate INDEX).\n"
                           "\n"
                           "  AUTO        also write the index to the registry value LOCALINDEX (the profiler does\n"
                           "              this at start-up)\n"
                           "  --rounds N  measure N rounds instead of 100 (1 to 1000)\n";

} // namespace

int main(int argc, char** argv)
{
    bool autoMode = false;
    int rounds = kRounds;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (platform::AsciiUpperCase(a) == "AUTO") {
            autoMode = true;
        } else if (a == "--rounds" && i + 1 < argc) {
            const std::string v = argv[++i];
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || n < 1 || n > 1000) {
                std::fprintf(stderr, "taktmess: --rounds needs a number from 1 to 1000\n%s", kUsage);
                return 2;
            }
            rounds = int(n);
        } else {
            std::fprintf(stderr, "taktmess: unknown argument '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }

    const taktmess::Measurement m = taktmess::MeasureSpeedIndex(rounds, kWallLimitMs);
    if (m.index == 0) {
        std::fprintf(stderr, "taktmess: %s\n", m.error.c_str());
        return 1;
    }
    std::printf("Speed index: %lld\n", static_cast<long long>(m.index));
    if (autoMode && !common::WriteRegString("LOCALINDEX", std::to_string(m.index))) {
        std::fprintf(stderr, "taktmess: LOCALINDEX could not be written to the registry store %s\n",
                     common::RegistryPath().c_str());
        return 1;
    }
    return 0;
}
