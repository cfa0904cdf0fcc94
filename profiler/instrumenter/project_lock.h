// One run at a time on a project. Profiling, post-mortem and cleaning runs and the recovery of
// backups rewrite the same sources, backups and profile.ini; a second one working beside the
// first would take the first one's backups for left-overs and lose the user's lines. Each holds
// the project's lock while it works, and a second is refused.
//
// The lock is a named mutex: a file in the user's runtime directory held with flock, which the
// kernel releases however its holder ends, so a killed run never blocks the next. It is named
// after the project directory's device and inode, so that every spelling of the directory
// (relative, through a symbolic link) meets the same lock, and nothing is added to the project.
#pragma once

#include "instrumenter/run_log.h"
#include "platform/named_mutex.h"

#include <string>

namespace instrumenter {

class ProjectLock {
public:
    // Takes the lock of the project in projectDir without waiting. "" when it is taken, else the
    // refusal in the run's texts: another run holds it, or the lock directory is not usable.
    std::string Take(const std::string& projectDir, const RunLog& texts);
    bool Held() const { return mutex_.Held(); }
    void Release() { mutex_.Release(); }

    // The mutex name of a project directory.
    static std::string Name(const std::string& projectDir);

private:
    platform::NamedMutex mutex_;
};

} // namespace instrumenter
