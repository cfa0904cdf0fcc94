// The setup's texts come from the language files' "Setup" section.
#include "installer/setup_run.h"

#include "common/language.h"

namespace setup {

std::string SetupText(const char* key, const char* english)
{
    if (common::GetLanguageSection() != "Setup")
        common::SetLanguageSection("Setup");
    return common::LangText(key, english);
}

} // namespace setup
