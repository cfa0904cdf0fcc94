/*
 * Looks up a method's record by its three names, then its procedure number in the location file,
 * and joins file and line into the request.
 */
#include "viewer/source_location.h"

#include "viewer/routine_locations.h"

namespace viewer {

SourceLocation FindSourceLocation(const LoadedRun& run, const ViewOptions& options, const std::string& unit,
                                  const std::string& cls, const std::string& method)
{
    SourceLocation loc;
    const int r = FindMethodRecord(run, unit, cls, method);
    if (r == kNoRecord)
        return loc;
    // The file is read anew for each lookup, so nothing is cached between runs.
    const auto locations = ReadRoutineLocations(LocationFileOf(options.ResultFileName));
    const auto found = locations.find(run.Rec(r).ProcNumber);
    if (found == locations.end() || found->second.Line <= 0)
        return loc;
    loc.Request = found->second.File + ";" + std::to_string(found->second.Line);
    loc.Found = true;
    return loc;
}

} // namespace viewer
