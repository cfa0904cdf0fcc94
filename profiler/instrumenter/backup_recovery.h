// Backups that an interrupted run left behind ("Unit1.pas_SAV" beside "Unit1.pas"), and putting
// them back. A run that finds any stops before it changes anything; `profiler recover` puts each
// back where its source is missing or differs and deletes it where the source is equal.
#pragma once

#include <string>
#include <vector>

namespace instrumenter {

// Backup names in the directories (not below them), sorted. Unfinished backup copies
// ("NAME_SAV.tmp-XXXXXX") are not backups: the file they were copied from is intact.
std::vector<std::string> FindLeftBackups(const std::vector<std::string>& directories);

enum class RecoveryAction {
    Restored,        // the source differed: it holds the backup's text again
    RestoredMissing, // the source was missing: the backup got its name back
    Removed,         // the source held the same text: the backup was deleted
    Failed,          // nothing changed; `error` says why
};

struct BackupRecovery {
    std::string backup;
    std::string source;
    RecoveryAction action = RecoveryAction::Failed;
    std::string error;
};

// Deletes unfinished backup copies ("NAME_SAV.tmp-XXXXXX", left by a run killed while it made a
// backup: the file itself was intact) in the directories; returns their paths.
std::vector<std::string> RemoveUnfinishedBackupCopies(const std::vector<std::string>& directories);

// Settles one backup; unfinished backup copies of the same file are deleted with it.
BackupRecovery RecoverBackup(const std::string& backup);

// One line per recovery for the log: "restored NAME from NAME_SAV", ...
std::string DescribeRecovery(const BackupRecovery& recovery);

} // namespace instrumenter
