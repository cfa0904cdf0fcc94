// The texts of the notices: language section, title, lines and "do not show again" box of each,
// with their English defaults. The shell's notice windows and the viewer's cache and time-stamp
// notices both read them from here.
#pragma once

#include "common/language.h"

#include <string>
#include <vector>

namespace common {

enum class NoticeKind { Backup, IdeStart, MultipleProjects, Library, Packages, Cache, TimeStamp, FirstSteps };

struct NoticeText {
    NoticeKind kind;
    const char* section;
    const char* title; // the section's "Form" text
    CaptionStyle style;
    const char* colour;
    std::vector<const char*> lines; // Lab1, Lab2, ...
    const char* dontShowKey;        // the check box's key, or nullptr
    const char* dontShowEnglish;
};

const NoticeText& NoticeTextOf(NoticeKind kind);

// The current language's caption, lines and check-box text of a notice.
std::string NoticeCaption(NoticeKind kind);
std::vector<std::string> NoticeLines(NoticeKind kind);
std::string NoticeDontShowText(NoticeKind kind);

} // namespace common
