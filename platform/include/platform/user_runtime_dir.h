// The per-user directory for the lock files of named mutexes and the sockets of online control:
// $XDG_RUNTIME_DIR/tempograf, else /tmp/tempograf-<uid>. Only its owner may use it.
#pragma once

#include <string>

namespace platform {

// The directory's path (it may not exist yet).
std::string UserRuntimeDirectory();
// Creates the directory (mode 0700) when missing and checks that it is a real directory (not a
// link) owned by this user with no access for others, narrowing its mode when it is ours.
// In the shared /tmp another user could otherwise steer our files. False when it is unusable.
bool PrepareUserRuntimeDirectory(const std::string& dir);
// The same check without creating or changing anything: true when dir is such a directory.
bool IsOwnerOnlyDirectory(const std::string& dir);
// A name as one harmless file name in that directory: characters other than letters, digits,
// '.', '-' and '_' become '_', and a leading '.' gets a '_' before it (no hidden files, no "..").
std::string SafeFileName(const std::string& name);

} // namespace platform
