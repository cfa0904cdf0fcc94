// Conditional compilation as the compiler sees it: the symbol table (conditional symbols and
// switch states written as "R+" / "O-"), the stack of conditional levels, and the evaluation of
// every directive the scanner meets. Symbols are compared upper-cased; there is no limit on the
// number of symbols or on the nesting depth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace instrumenter {

class ConditionalCompilation {
public:
    // Switch states by letter: index letter - 'A'; 0 off, 1 on, 2 not evaluated (the layout of
    // project::ProjectOptions::switchState).
    using SwitchStates = std::array<std::uint8_t, 25>;

    // Empties symbols and levels, then defines every word of definedSymbols (upper-cased; "," and
    // ";" count as blanks) and, for each letter A..Y that is on or off, the letter with "+" or "-".
    void ResetForFile(std::string_view definedSymbols, const SwitchStates& switches);
    void Clear();

    void Define(std::string_view symbol); // upper-cases; no duplicates; "O+"/"O-" set the flag
    void Undefine(std::string_view symbol);
    bool IsDefined(std::string_view symbol) const;
    const std::vector<std::string>& Symbols() const { return symbols_; } // in definition order

    // Optimisation as last defined ("O+" sets, "O-" clears; false after a reset without O).
    bool Optimization() const { return optimization_; }

    // The Free Pascal mode ({$MODE NAME}, upper case) that an active directive selected since the
    // last call, or "" when none did; directives in inactive regions select nothing.
    std::string TakeSelectedMode() { return std::exchange(selectedMode_, std::string()); }

    // Conditional levels.
    int Depth() const { return static_cast<int>(levels_.size()); }
    bool IsActive() const { return inactiveLevels_ == 0; }

    struct DirectiveResult {
        // Length of the directive through its closing "}" or "*)"; npos when the line ends first.
        std::size_t length = std::string_view::npos;
        // Offset (from the directive's first character) of an active include directive's file
        // name; npos when the directive is none.
        std::size_t includePosition = std::string_view::npos;
    };
    // Evaluates one directive. `directive` starts at its "{$" or "(*$" and runs to the end of the
    // line, upper-cased. Forms, tested in this order: IFNDEF, IFDEF, I / INCLUDE, ENDIF / IFEND,
    // IFOPT, ELSEIF, IF, ELSE, DEFINE, UNDEF, other switch directives. An unclosed directive
    // changes nothing here (the scanner collects it over the following lines, see
    // EvaluateCompleteDirective).
    DirectiveResult EvaluateDirective(std::string_view directive);
    // Evaluates a directive whose whole text (from "{$" / "(*$" through the closing bracket,
    // upper-cased) is known, also one that spanned several lines. Returns the include position
    // as above.
    std::size_t EvaluateCompleteDirective(std::string_view directive);

    // Switch directive argument (text between "{$" and the bracket): "R+", "R+,Q-", or one long
    // form "RANGECHECKS ON". Defines each switch and undefines its opposite.
    void ApplySwitchDirective(std::string_view argument);

private:
    struct Level {
        bool active = true;
        bool taken = false;
    };
    void Push(bool condition);
    void Pop();
    void SetActive(Level& level, bool active);

    std::vector<std::string> symbols_;
    std::vector<Level> levels_;
    int inactiveLevels_ = 0; // levels whose active flag is clear
    bool optimization_ = false;
    std::string selectedMode_;
};

// The condition of {$IF} and {$ELSEIF}: NOT, AND, OR, AND NOT, OR NOT read left to right without
// precedence, parentheses, DEFINED(name). Any other term (comparisons, DECLARED(...), SIZEOF(...))
// counts as true and ends the evaluation.
bool EvaluateCondition(std::string_view condition, const ConditionalCompilation& symbols);

// The file name of an include directive whose name starts at `position` of `line`: the text up
// to the first "}" (or "*)"), the first two quotes removed, trimmed, a doubled backslash that is
// not at the start made single. "" means no include. FPC's compile-time texts ({$I %DATE%}) are
// no files and give "".
std::string IncludeFileName(std::string_view line, std::size_t position);

// The switch letter of a long directive name ("RANGECHECKS" -> 'R'), or 0.
char SwitchLetterOfDirective(std::string_view upperName);

} // namespace instrumenter
