// "profiler recover PROJECT": puts back the backups (NAME_SAV) that an interrupted run left in
// the directories a run processes, so that no source is lost and the next run can start.
#include "cli/commands.h"
#include "cli/project_arguments.h"

#include "instrumenter/backup_recovery.h"
#include "instrumenter/instrumentation_run.h"
#include "instrumenter/project_lock.h"
#include "instrumenter/run_input.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "common/language.h"
#include "common/settings.h"

#include <cstdio>
#include <string>

namespace {

const char* const kUsage =
    "usage: profiler recover PROJECT [--ide N] [--config C] [--platform P]\n\n"
    "Puts back the backups that an interrupted profile, postmortem or clean run left behind\n"
    "(NAME_SAV beside NAME, in the project directory, the search path and the user part of the\n"
    "library path): a source that is missing or differs from its backup gets the backup's text\n"
    "back (in place: links, owner and permissions stay); a backup whose source holds the same\n"
    "text is deleted. One line per backup tells what was done.\n\n"
    "Exit code: 0 every backup was settled (or there was none), 1 a backup could not be put\n"
    "back, the project does not exist or a run is working on it, 2 usage error.\n";

} // namespace

int RunRecoverCommand(int argc, char** argv)
{
    project::ProjectOptionsInput in;
    int ideNumber = 0;
    std::string ideParameter;
    auto usageError = [](const std::string& text) {
        std::fprintf(stderr, "profiler recover: %s\n%s", text.c_str(), kUsage);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (IsIdeParameter(a)) {
            ideParameter = a;
            continue;
        }
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::string name = a.substr(2);
            const char* value = nullptr;
            std::string inlineValue;
            if (const std::size_t eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
                value = inlineValue.c_str();
            } else if (i + 1 < argc) {
                value = argv[++i];
            }
            if (!IsProjectOption(name))
                return usageError("unknown option '" + a + "'");
            const std::string error = TakeProjectOption(name, value, in, ideNumber);
            if (!error.empty())
                return usageError(error);
            continue;
        }
        if (a.size() > 1 && a[0] == '-')
            return usageError("unknown option '" + a + "'");
        if (!in.projectPath.empty())
            return usageError("more than one project given");
        in.projectPath = a;
    }
    if (in.projectPath.empty())
        return usageError("no project given");
    if (!platform::FileExists(in.projectPath) && !platform::FileExists(in.projectPath + "_SAV")) {
        std::fprintf(stderr, "Tempograf: File does not exist: %s\n", in.projectPath.c_str());
        return 1;
    }

    common::SetLanguageDirectory(platform::ExecutableDirectory());
    common::SetLanguage(common::ReadCfgString("LANGUAGE", "ENGLISH"));
    in.ideNumber = SelectedIdeNumber(ideNumber, ideParameter);
    instrumenter::RunSettings everywhere;
    everywhere.libraryPath = true; // wherever any run may have written
    const instrumenter::RunInput run = instrumenter::MakeRunInput(
        instrumenter::RunMode::Cleaning, project::ReadProjectOptions(in), everywhere, platform::ExecutableDirectory());
    // The backups of a run that is still working are its own, not left-overs.
    instrumenter::RunLog texts;
    texts.text = [](const std::string& key, const std::string& english) { return common::LangText(key, english); };
    instrumenter::ProjectLock lock;
    if (const std::string refusal = lock.Take(run.project.projectDir, texts); !refusal.empty()) {
        std::fprintf(stderr, "profiler recover: %s\n", refusal.c_str());
        return 1;
    }
    const std::vector<std::string> directories = instrumenter::RunDirectories(run);
    const std::vector<std::string> backups = instrumenter::FindLeftBackups(directories);
    int failed = 0;
    for (const std::string& backup : backups) {
        const instrumenter::BackupRecovery r = instrumenter::RecoverBackup(backup);
        if (r.action == instrumenter::RecoveryAction::Failed)
            ++failed;
        std::printf("%s\n", instrumenter::DescribeRecovery(r).c_str());
    }
    for (const std::string& copy : instrumenter::RemoveUnfinishedBackupCopies(directories))
        std::printf("Deleted %s (an unfinished backup copy; its source was never touched)\n", copy.c_str());
    std::printf("%zu backup(s) found, %zu settled, %d left\n", backups.size(), backups.size() - std::size_t(failed),
                failed);
    return failed > 0 ? 1 : 0;
}
