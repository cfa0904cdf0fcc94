// Throughput of reading and writing back source text through the code-page layer, per encoding.
#include "platform/encoding.h"
#include "platform/ini_file.h"

#include <benchmark/benchmark.h>

namespace {

// About 1 MB of Pascal-like text with a few non-ASCII characters, as UTF-8.
std::string SourceText()
{
    std::string line = "  Result := Gr\xC3\xB6\xC3\x9F"
                       "e(Items[i]) + 42; // Z\xC3\xA4hler\r\n";
    std::string text;
    while (text.size() < (1u << 20))
        text += line;
    return text;
}

std::string FileIn(platform::TextEncoding encoding)
{
    std::string bytes;
    platform::EncodeText(SourceText(), encoding, bytes);
    return bytes;
}

void RoundTrip(benchmark::State& state, platform::TextEncoding encoding)
{
    const std::string file = FileIn(encoding);
    for (auto _ : state) {
        const platform::DecodedText d = platform::DecodeText(file);
        std::string back;
        platform::EncodeText(d.text, d.encoding, back, d.trailing);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_RoundTripUtf8(benchmark::State& s) { RoundTrip(s, platform::TextEncoding::Utf8); }
void BM_RoundTripWindows1252(benchmark::State& s) { RoundTrip(s, platform::TextEncoding::Windows1252); }
void BM_RoundTripUtf16(benchmark::State& s) { RoundTrip(s, platform::TextEncoding::Utf16LeBom); }
BENCHMARK(BM_RoundTripUtf8);
BENCHMARK(BM_RoundTripWindows1252);
BENCHMARK(BM_RoundTripUtf16);

// A profile.ini-sized document read for one key and written back with one change.
void BM_ProfileIniReadWrite(benchmark::State& state)
{
    std::string ini = "[PROFILER]\r\n";
    for (int i = 0; i < 40; ++i)
        ini += "KEY" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    for (auto _ : state) {
        platform::IniDocument doc = platform::IniDocument::Parse(ini);
        benchmark::DoNotOptimize(doc.ReadInt("PROFILER", "KEY39", 0));
        doc.WriteString("PROFILER", "PROFDATE", "4711");
        benchmark::DoNotOptimize(doc.Serialize());
    }
}
BENCHMARK(BM_ProfileIniReadWrite);

} // namespace
