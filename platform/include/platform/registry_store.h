// The registry as a file: REGEDIT4 text, one "[KEY]" line per key and "NAME"="value" lines below
// it (backslash and quote escaped with a backslash; "@" is the default value; other value forms
// such as dword: are kept as they are and read as text, dword: in decimal).
// Keys are full paths ("HKEY_CURRENT_USER\Software\Tempograf"); key and value names are matched
// without regard to case.
//
// Location: $TEMPOGRAF_REGISTRY, else $XDG_CONFIG_HOME/tempograf/registry.reg, else
// ~/.config/tempograf/registry.reg. The file has mode 0600, its directory is created 0700.
// Writes take an advisory lock (a ".lock" file beside the store), re-read the store under it,
// change the one value, write the whole store to a temporary file and rename it over the store,
// so concurrent writers of different values all keep theirs. A store that does not parse is
// reported once per process on stderr, read as empty, and copied aside (".broken-<time>") before
// the first write replaces it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The store file used when none is given (the rule above; empty when no home is known).
std::string DefaultRegistryPath();

// A registry over one store file. Every call reads the file anew (it is small), so several
// processes see each other's writes. An empty path means DefaultRegistryPath() at each call.
class RegistryStore {
public:
    explicit RegistryStore(std::string path = {});
    std::string Path() const;

    // False when the key or the value is missing (value untouched).
    bool ReadValue(const std::string& key, const std::string& name, std::string& value) const;
    // Creates the key (and its parents' lines are not needed) when missing.
    bool WriteValue(const std::string& key, const std::string& name, const std::string& value);
    // Several values of one key in one locked rewrite, in the given order.
    bool WriteValues(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values);
    // A REG_DWORD value ("dword:0000002a"); IsDwordValue tells whether a value is stored so.
    bool WriteDwordValue(const std::string& key, const std::string& name, uint32_t value);
    bool IsDwordValue(const std::string& key, const std::string& name) const;
    bool DeleteValue(const std::string& key, const std::string& name);
    // Deletes the key with all its subkeys.
    bool DeleteKey(const std::string& key);
    // True when the key has a "[KEY]" line or any subkey does.
    bool KeyExists(const std::string& key) const;
    // Names (last component, as stored) of the direct subkeys, each once, in file order.
    std::vector<std::string> SubKeys(const std::string& key) const;
    // The value names of a key in file order.
    std::vector<std::string> ValueNames(const std::string& key) const;

private:
    // Values in their stored form ("\"text\"", "dword:..."), in one locked rewrite.
    bool WriteData(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values);

    std::string path_;
};

} // namespace platform
