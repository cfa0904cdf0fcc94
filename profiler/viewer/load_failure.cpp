/*
 * Turns the result code of a load into words for two places: a short text for the status panel and
 * a longer one for a message box. Both are plain switches with no state, so the same code gives
 * the same kind of text each time. The status text groups several codes under one general file
 * error, while the message box falls back to a request to send the result files.
 */
#include "viewer/load_failure.h"

#include "viewer/viewer_texts.h"

namespace viewer {

std::string LoadFailureStatus(int code)
{
    switch (code) {
    case kLoadFileEmpty: return " File empty";
    case kLoadOldVersion: return " Error, result file from Tempograf version < 13.0";
    case kLoadOpenedByTestee: return " File opened by testee, try later";
    case kLoad64Bit: return " Data from 64 bit version of Tempograf";
    default: return " Error at file access";
    }
}

std::string LoadExceptionMessage(const std::string& resultFile)
{
    // The companion files differ from the result file in the last character, so that character is
    // cut off: "a.txt" gives the stem "a.tx", then "a.tx2" and "a.tx3". An empty name stays empty.
    std::string stem = resultFile.empty() ? resultFile : resultFile.substr(0, resultFile.size() - 1);
    return "Please, send the files:\r" + resultFile + ",\r" + stem + "2 and\r" + stem +
           "3\rto the Tempograf maintainers (issue tracker of the project)\rfor analysis.";
}

std::string LoadFailureMessage(int code, const std::string& resultFile)
{
    switch (code) {
    case kLoadFileAccess: return MsgText("MsgBox8", "Error at file access");
    case kLoadFileEmpty:
        // "\r" is the line break and "\r\r" leaves a blank line. The two escapes are the UTF-8
        // bytes of the micro sign.
        return MsgText("MsgBox7", "File empty !") + "\r\r" + MsgText("MsgBox7b", "Measurement not started ?") + "\r\r" +
               MsgText("MsgBox7c", "\"Deact. methods consuming < 1 \xC2\xB5s\" checked ?") + "\r\r" +
               MsgText("MsgBox7d", "No method in main thread executed") + "\r" +
               MsgText("MsgBox7e", "and \"Main thread only\" checked ?");
    case kLoadHistory: return "Error in History File";
    case kLoadOldVersion: return "Error, result file from version < 13.0";
    case kLoadOpenedByTestee: return "Result file opend by testee, try later!";
    case kLoad64Bit: return "Error, result file is from 64 bit version of Tempograf";
    case kLoadNegativeProcedure: return "Negative procedure number";
    // A code without a case, such as kLoadMalformed, ends here.
    default: return LoadExceptionMessage(resultFile);
    }
}

} // namespace viewer
