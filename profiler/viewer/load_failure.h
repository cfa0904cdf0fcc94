// Result codes of LoadRun and the texts that report them.
#pragma once

#include <string>

namespace viewer {

enum LoadCode : int {
    kLoadOk = 0,
    kLoadFileAccess = -1, // reader error, missing .tx3, malformed result line
    kLoadFileEmpty = -2,  // .tx2 too short, header line missing
    kLoadHistory = -3,    // history file malformed
    kLoadOldVersion = -4, // unknown header markers, missing call-graph separator
    kLoadMalformed = -5,  // a result line the runtime cannot have written (too many entries)
    kLoadOpenedByTestee = -6,
    kLoad64Bit = -7, // ";;" in the header line
    kLoadNegativeProcedure = -8,
    kLoadSumOverflow = -9, // runtimes that add up beyond int64 (reported as a file access error)
};

// Status panel text of a code (" Error at file access", ...).
std::string LoadFailureStatus(int code);
// Message box text of a code ("Error at file access", "File empty !\r\r...", ...).
std::string LoadFailureMessage(int code, const std::string& resultFile);
// The message for a load that could not be completed, naming the files to send.
std::string LoadExceptionMessage(const std::string& resultFile);

} // namespace viewer
