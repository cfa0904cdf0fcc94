// Runs the file processor over sources written to a temporary directory, for golden tests.
#pragma once

#include "instrumenter/include_stack.h"
#include "instrumenter/procedure_list.h"
#include "instrumenter/run_log.h"
#include "instrumenter/source_instrumenter.h"
#include "platform/file_system.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

using tempograf_test::TempDir;

// Joins lines with CR LF (the line end the sources of these tests use).
inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    // Each element gets its own line end, the last one too: {"a", "b"} gives "a\r\nb\r\n", and an
    // empty vector gives an empty string.
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

struct Outcome {
    int code = 0;
    std::string text; // the file after processing
    // Stays empty for a cleaning run, which opens no list.
    std::string list; // the procedure list's text
    std::vector<std::string> log;
    int errors = 0;
    instrumenter::FileProcessorFindings findings;
};

// Set the fields first, then call Run. Run is const and builds its log, include stack and list
// anew, so one Processor can process several files without carrying state between them.
struct Processor {
    instrumenter::InstrumentOptions options;
    instrumenter::ClassLibrary library = instrumenter::ClassLibrary::Vcl;
    bool measureLocal = true;

    // A constant stamp keeps golden texts comparable from run to run. Assigning a whole
    // InstrumentOptions to options, such as CleaningOptions(), replaces this value too.
    Processor() { options.stampHex = "$4A3C0000"; }

    Outcome Run(const TempDir& dir, const std::string& name, instrumenter::FileKind kind, bool firstFile = true) const
    {
        Outcome out;
        instrumenter::RunLog log;
        // The callback holds a reference to out, which is declared before log and so outlives it.
        log.add = [&](const std::string& line) { out.log.push_back(line); };
        instrumenter::IncludeStack files(log);
        files.settings.currentSourceDir = dir.Path() + "/";
        files.settings.projectDir = dir.Path();
        files.settings.timeKeeping = options.timeKeeping;
        instrumenter::ProcedureList list;
        // Stays null in cleaning mode, and the processor is then built without a list.
        instrumenter::ProcedureList* listPtr = nullptr;
        if (options.mode != instrumenter::RunMode::Cleaning) {
            instrumenter::ProcedureList::Options lo;
            lo.mode = options.mode == instrumenter::RunMode::PostMortem ? instrumenter::ListMode::PostMortem
                                                                        : instrumenter::ListMode::Profiling;
            lo.library = library;
            lo.exeDir = dir.Path();
            lo.outputDir = dir.Path();
            lo.measureLocalRoutines = measureLocal;
            // An ASSERT macro can't stand here because Run returns a value. A failed Open is
            // therefore recorded and the run goes on.
            EXPECT_TRUE(list.Open(lo, log));
            listPtr = &list;
        }
        instrumenter::SourceInstrumenter processor(options, files, listPtr, log);
        out.code = processor.ProcessSourceFile(dir.File(name), kind, firstFile);
        out.findings = processor.Findings();
        out.text = dir.Read(name);
        if (listPtr)
            out.list = list.Text();
        out.errors = log.errorCount;
        return out;
    }
};

inline instrumenter::InstrumentOptions CleaningOptions()
{
    instrumenter::InstrumentOptions o;
    o.mode = instrumenter::RunMode::Cleaning;
    return o;
}

} // namespace fixture
