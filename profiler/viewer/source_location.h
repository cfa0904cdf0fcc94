// Where a measured method's source is: the runtime copies every routine's file and line into the
// .tx3 file beside the results ("number,path;line"). The windows hand the request to the editor link.
#pragma once

#include "viewer/loaded_run.h"

#include <string>

namespace viewer {

struct SourceLocation {
    bool Found = false;
    std::string Request; // "path;line" as the .tx3 line holds it, for the editor link
};

// The location of the loaded method named by the three texts (exact); Found is false when the
// method, its procedure number or a well-formed .tx3 line is missing.
SourceLocation FindSourceLocation(const LoadedRun& run, const ViewOptions& options, const std::string& unit,
                                  const std::string& cls, const std::string& method);

} // namespace viewer
