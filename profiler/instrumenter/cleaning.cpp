#include "instrumenter/cleaning.h"

#include "instrumenter/profiling_statements.h"

#include <array>
#include <cstdlib>

namespace instrumenter {

namespace {

constexpr std::string_view kUsesElse = "{$ELSE}{},";
constexpr std::array<std::string_view, 3> kUsesEndings{"Chronint;{$ENDIF}", "Chronintc;{$ENDIF}",
                                                      "Chronintf;{$ENDIF}"};

void EraseFirst(std::string& line, std::string_view text)
{
    const std::size_t p = line.find(text);
    if (p != std::string::npos)
        line.erase(p, text.size());
}

} // namespace

CleanAction CleanLine(std::string& line)
{
    if (line.find(kProfileGuard) != std::string::npos)
        return ClosesInsertedBlock(line) ? CleanAction::Drop : CleanAction::DropBlock;
    if (line.find(kNotProfileGuard) == std::string::npos)
        return CleanAction::Keep;

    const bool usesClause = line.find(kUsesElse) != std::string::npos;
    EraseFirst(line, kNotProfileGuard);
    if (usesClause) {
        // A changed uses clause: drop from "{$ELSE}{}," through the interface unit's ending.
        const std::size_t from = line.find(kUsesElse);
        for (std::string_view ending : kUsesEndings) {
            const std::size_t end = line.find(ending, from);
            if (end != std::string::npos) {
                line.erase(from, end + ending.size() - from);
                break;
            }
        }
    } else {
        // A changed message call: its closing {$ENDIF} is the last one of the line.
        const std::size_t p = line.rfind("{$ENDIF}");
        if (p != std::string::npos)
            line.erase(p, 8);
    }
    return CleanAction::Keep;
}

bool ClosesInsertedBlock(std::string_view line)
{
    return line.find("{$ENDIF") != std::string_view::npos;
}

int TimeMarkerCount(std::string_view line)
{
    static constexpr std::array<std::string_view, 2> kMarkers{"{$IFDEF PROFILE} {TIME=", "{$IFDEF PROFILE} //TIME="};
    for (std::string_view marker : kMarkers) {
        const std::size_t p = line.find(marker);
        if (p == std::string_view::npos)
            continue;
        std::size_t i = p + marker.size();
        int count = 0;
        bool digits = false;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && count < 100000000) {
            count = count * 10 + (line[i] - '0');
            digits = true;
            ++i;
        }
        return digits ? count : 0;
    }
    return -1;
}

bool IsStartMarkerLine(std::string_view line)
{
    return line.find(kProfileGuard) != std::string_view::npos &&
           line.find("{$WARNINGS OFF} {$ENDIF }") != std::string_view::npos;
}

} // namespace instrumenter
