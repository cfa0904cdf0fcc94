// Rewriting a user's file so that its text is never lost: before the file is touched, a complete
// copy exists under the backup name (written to a temporary name first and renamed, so that a
// backup name that exists always holds a whole copy). The file itself is then overwritten in
// place, which keeps what makes it the user's file: its inode (hard links), owner, group,
// permission bits and, for a symbolic link, the link (its target is what is rewritten).
//
// At every instant the original text is complete under the file's name or under the backup name.
// Small files that are always written whole (profile.ini, the configuration) are replaced at once
// instead: their new text goes to a copy made like the backup copy, which is renamed over them.
// Results are 0 or an errno value; nothing throws.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Copies path to backup: EEXIST when backup exists already (nothing is changed then). The copy
// gets the file's permission bits, modification time and (for root) its owner and group.
int MakeBackupCopy(const std::string& path, const std::string& backup);

// Overwrites the regular file path with bytes, keeping its inode. EINVAL when path is not a
// regular file. On failure the file may hold part of the new text: its backup holds the old one.
int OverwriteInPlace(const std::string& path, std::string_view bytes);

// Puts the text of backup back under path and removes backup: overwritten in place (with the
// backup's modification time) when path is a regular file, renamed when nothing is at path.
// On failure the backup stays.
int RestoreFromBackup(const std::string& path, const std::string& backup);

// Replaces the whole text of path at once, so that a reader, or the file after a killed writer,
// has the old text or the new one and never a part: the new text goes to a temporary file beside
// it ("NAME.tmp-XXXXXX", with the file's permission bits, owner and group), renamed over it.
// Through a symbolic link the link stays and its target is replaced. A file that the rename would
// take its hard links or its owner from (another user's file we may only write), or whose
// directory we may not write, is overwritten in place instead. A missing file is created (mode
// 0666 minus the umask). EINVAL when path is there but no regular file (nothing is changed).
int ReplaceWholeFile(const std::string& path, std::string_view bytes);

// Creates a new file with bytes, never following a symbolic link and never replacing anything
// (EEXIST). A partly written file is removed again.
int CreateNewFile(const std::string& path, std::string_view bytes);

} // namespace platform
