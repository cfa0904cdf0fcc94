// "profiler recover PROJECT": puts back the backups (NAME_SAV) that an interrupted run left in
// the directories a run processes, so that no source is lost and the next run can start.
#include "cli/commands.h"
#include "cli/args/argument_reader.h"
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

const char* const kUsage = "usage: profiler recover PROJECT [--ide N] [--config C] [--platform P]\n\n"
                           "Puts back the backups that an interrupted profile, postmortem or clean run left behind\n"
                           "(NAME_SAV beside NAME, in the project directory, the search path and the user part of the\n"
                           "library path): a source that is missing or differs from its backup gets the backup's text\n"
                           "back (in place: links, owner and permissions stay); a backup whose source holds the same\n"
                           "text is deleted. One line per backup tells what was done.\n\n"
                           "Exit code: 0 every backup was settled (or there was none), 1 a backup could not be put\n"
                           "back, the project does not exist or a run is working on it, 2 usage error.\n";

// Reads the command line into `args`. -1 to go on, else the exit code (0 after the help, 2).
int ReadRecoverArguments(int argc, char** argv, ProjectArguments& args)
{
    cli::ArgumentReader r(argc, argv);
    while (r.Next()) {
        if (r.Help()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // This command has no options of its own beyond help; whatever the shared project
        // arguments do not take is an error.
        if (!TakeProjectArgument(r, args))
            r.Fail("unknown option '" + r.Arg() + "'");
    }
    if (r.Failed())
        return cli::UsageError("recover", r.Error(), kUsage);
    if (args.in.projectPath.empty())
        return cli::UsageError("recover", "no project given", kUsage);
    // No exit code is negative, which leaves -1 free as the sign to go on.
    return -1;
}

} // namespace

// Works out the directories a run may have written to, takes the project's lock, settles each
// backup it finds and then removes unfinished copies. A backup that fails does not stop the
// others; it only shows in the totals and the exit code.
int RunRecoverCommand(int argc, char** argv)
{
    ProjectArguments args;
    if (const int code = ReadRecoverArguments(argc, argv, args); code >= 0)
        return code;
    project::ProjectOptionsInput& in = args.in;
    // The interrupted run may have left the project file itself only as its backup. With App.dpr
    // gone and App.dpr_SAV present the command must go on, since that is a case it is there to
    // repair.
    if (!platform::FileExists(in.projectPath) && !platform::FileExists(in.projectPath + "_SAV")) {
        std::fprintf(stderr, "Tempograf: File does not exist: %s\n", in.projectPath.c_str());
        return 1;
    }

    // The directory comes before the language, so that SetLanguage already knows where to look.
    // Both are set before the lock is tried, because its refusal text goes through LangText.
    common::SetLanguageDirectory(platform::ExecutableDirectory());
    common::SetLanguage(common::ReadCfgString("LANGUAGE", "ENGLISH"));
    in.ideNumber = SelectedIdeNumber(args);
    instrumenter::RunSettings everywhere;
    everywhere.libraryPath = true; // wherever any run may have written
    // The input is made only to learn the project directory and the directories of a run; no run
    // is started with it.
    const instrumenter::RunInput run = instrumenter::MakeRunInput(instrumenter::RunMode::Cleaning,
                                                                  project::ReadProjectOptions(in), everywhere,
                                                                  platform::ExecutableDirectory());
    // The backups of a run that is still working are its own, not left-overs.
    instrumenter::RunLog texts;
    texts.text = [](const std::string& key, const std::string& english) { return common::LangText(key, english); };
    instrumenter::ProjectLock lock;
    // An empty text means that the lock is held. It has to be taken before the search for backups,
    // and `lock` is declared at function level so that it lives until all files are settled.
    if (const std::string refusal = lock.Take(run.project.projectDir, texts); !refusal.empty()) {
        std::fprintf(stderr, "profiler recover: %s\n", refusal.c_str());
        return 1;
    }
    const std::vector<std::string> directories = instrumenter::RunDirectories(run);
    // The list is complete before the first file is changed, so the recovery cannot disturb the
    // search.
    const std::vector<std::string> backups = instrumenter::FindLeftBackups(directories);
    int failed = 0;
    for (const std::string& backup : backups) {
        const instrumenter::BackupRecovery r = instrumenter::RecoverBackup(backup);
        // Counted, not returned at once: the remaining sources still get their text back.
        if (r.action == instrumenter::RecoveryAction::Failed)
            ++failed;
        std::printf("%s\n", instrumenter::DescribeRecovery(r).c_str());
    }
    // Uses the same directories, after the real backups were settled. These copies are reported
    // but are not part of the totals below.
    for (const std::string& copy : instrumenter::RemoveUnfinishedBackupCopies(directories))
        std::printf("Deleted %s (an unfinished backup copy; its source was never touched)\n", copy.c_str());
    // Three backups with one failure give "3 backup(s) found, 2 settled, 1 left" and exit code 1.
    // `failed` rises at most once per backup, so the unsigned subtraction cannot wrap.
    std::printf("%zu backup(s) found, %zu settled, %d left\n", backups.size(), backups.size() - std::size_t(failed),
                failed);
    return failed > 0 ? 1 : 0;
}
