/*
 * Splits a result file's path at its last slash and derives the folder and the default history and
 * CSV names from it.
 */
#include "viewer/view_options.h"

namespace viewer {

void ViewOptions::SetFileNames(const std::string& resultFile)
{
    ResultFileName = resultFile;
    const size_t slash = resultFile.rfind('/');
    ResultDirectory = slash == std::string::npos ? std::string("./") : resultFile.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? resultFile : resultFile.substr(slash + 1);
    // Three characters go, the dot stays: "app.txt" gives "app.", then "app.hst".
    const std::string stem = name.size() >= 3 ? name.substr(0, name.size() - 3) : name;
    DefaultHistoryName = stem + "hst";
    DefaultCsvName = stem + "csv";
}

} // namespace viewer
