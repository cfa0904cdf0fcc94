// The setup's texts come from the language files' "Setup" section.
#include "installer/setup_run.h"

#include "shell/language.h"

namespace setup {

std::string SetupText(const char* key, const char* english)
{
    if (shell::GetLanguageSection() != "Setup")
        shell::SetLanguageSection("Setup");
    return shell::LangText(key, english);
}

} // namespace setup
