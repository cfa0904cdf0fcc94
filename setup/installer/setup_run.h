// What one installation or removal run carries through its steps: the stores it writes, the log
// window's lines, the error flag and the failure forms to show afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "installer/create_log.h"

namespace platform {
class RegistryStore;
}

namespace setup {

// Failure forms of the pages (each shown once after the run).
enum class Notice { NoToolsEntry, NoNavigation, NoStartMenu };

struct SetupRun {
    platform::RegistryStore& store;
    CreateLogWriter& createLog;
    std::function<void(const std::string&)> say; // one line of the log window / stdout
    std::string installDir;                      // no trailing '/'
    std::string setupDir;                        // the running program's directory, trailing '/'
    bool errorFlag = false;
    std::vector<Notice> notices;

    void Log(const std::string& line) const
    {
        if (say)
            say(line);
    }
    void Show(Notice n)
    {
        for (Notice k : notices) {
            if (k == n)
                return;
        }
        notices.push_back(n);
    }
};

// The setup's texts: the key's text in the language chosen (section "Setup"), else the English.
std::string SetupText(const char* key, const char* english);

} // namespace setup
