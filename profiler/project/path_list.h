// Rules for ';'-separated directory lists (search paths, library paths), written once over the
// path separator: '\\' with drive letters for Windows-style lists, '/' on Linux (where a path
// beginning with '/' is absolute and there are no drives). The base directory of relative entries
// is the project directory, passed in.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace project {

inline constexpr char kNativeSeparator = '/';

// The non-empty entries of a ';'-separated list, in order, without the blanks and tabs around
// them (lists are typed by hand: "a; b" names "a" and "b").
std::vector<std::string> PathListEntries(const std::string& list);

// Trims blanks and ';' at the ends, collapses ";;", drops separators before ';' and at the end.
std::string NormalizePathList(const std::string& list, char sep = kNativeSeparator);

// Resolves "." / ".." and leading ".\" / "..\" against projectDir. False (path unchanged) when
// the path climbs above what the base allows.
bool ResolveRelative(std::string& path, const std::string& projectDir, char sep = kNativeSeparator);

// Makes a relative path absolute against projectDir; "$(" macros and absolute paths stay as they
// are. With '\\', a path starting with one '\' gets the project directory's drive.
std::string MakeAbsolute(const std::string& path, const std::string& projectDir, char sep = kNativeSeparator);

// ResolveRelative + MakeAbsolute on every entry; a failure leaves the whole list unchanged.
std::string ResolvePathList(const std::string& list, const std::string& projectDir, char sep = kNativeSeparator);

// Where macro values come from. `environment` defaults to the process environment;
// `ideVariable` (the IDE's own environment variables) is asked when the environment gives
// nothing; `undefined` is told each name that neither knows (the caller logs it and counts a
// warning).
struct MacroSources {
    std::function<std::string(const std::string&)> environment;
    std::function<std::string(const std::string&)> ideVariable;
    std::function<void(const std::string&)> undefined;
};
// Replaces every "$(NAME)" by its value (trailing blanks removed), or "!(NAME)" when undefined.
// Values containing "$(" are expanded again, at most 64 replacements in all.
std::string ExpandEnvMacros(const std::string& path, const MacroSources& sources);

// The IDE variable reader for MacroSources: value NAME under HKEY_CURRENT_USER\<ideEnvKey> of the
// registry store; "" when ideEnvKey is empty or the value is missing.
std::function<std::string(const std::string&)> IdeVariableReader(const std::string& ideEnvKey);

// Deletes every occurrence of item (case-insensitive) up to and including the next ';' (or to
// the end of the list).
std::string RemovePathEntries(const std::string& list, const std::string& item);

// Drops entries on a substituted drive that lead into the IDE's lib, source, ocx or objrepos
// folders. driveTarget gives a drive letter's target ("\Device\..." for a real drive); without
// one (Linux: no drive letters) nothing is dropped. Returns the list unchanged when nothing was
// dropped.
std::string RemoveSubstIdeDirs(const std::string& list, const std::string& ideRootDir,
                               const std::function<std::string(char)>& driveTarget = {});

} // namespace project
