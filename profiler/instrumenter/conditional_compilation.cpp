/*
 * Evaluates Pascal compiler directives, so that a scanner knows which regions the compiler reads,
 * which symbols and switches hold there and where an include file is named. ResetForFile seeds the
 * symbol table; then the directives go in source order through EvaluateDirective or, when one
 * spanned lines, EvaluateCompleteDirective, because each result depends on those before it.
 * Switches live in the same table as conditional symbols, so IFOPT and IFDEF share one lookup. A
 * count of inactive levels, kept in step by Push, Pop and SetActive, answers IsActive without
 * walking the stack. ConditionReader evaluates IF and ELSEIF.
 */
#include "instrumenter/conditional_compilation.h"

#include "platform/ascii_text.h"

#include "project/switch_table.h"

#include <algorithm>

namespace instrumenter {

namespace {

using std::string_view;
constexpr std::size_t npos = string_view::npos;

// The cast matters for bytes above 127: as a signed char they would be negative, count as blanks
// and be trimmed off names with accented letters.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

string_view Trim(string_view s)
{
    while (!s.empty() && IsTrimmed(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsTrimmed(s.back()))
        s.remove_suffix(1);
    return s;
}

bool StartsWith(string_view s, string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The symbol of IFDEF / IFNDEF / DEFINE / UNDEF: the first word of the trimmed argument (the
// compiler ignores what follows it; FPC macros "X := 1" define X).
std::string SymbolOf(string_view argument)
{
    std::string text(Trim(argument));
    // A closing bracket becomes a blank and so ends the word: "FOO) X" gives "FOO".
    std::replace(text.begin(), text.end(), ')', ' ');
    string_view t = Trim(text);
    std::size_t end = 0;
    // ":" and "=" end the word as well, so "X:=1" gives "X" even without blanks.
    while (end < t.size() && !IsTrimmed(t[end]) && t[end] != ':' && t[end] != '=')
        ++end;
    return platform::AsciiUpperCase(t.substr(0, end));
}

// Parses a condition left to right: a sequence of terms joined by operators without precedence.
class ConditionReader {
public:
    // The text must be normalised as EvaluateCondition leaves it (upper case, single blanks) and
    // must outlive the reader, which keeps only a view of it.
    ConditionReader(string_view text, const ConditionalCompilation& symbols) : s_(text), symbols_(symbols) {}

    // Folds the terms into one running result, so AND binds no tighter than OR: with only A
    // defined, "DEFINED(A) OR DEFINED(B) AND DEFINED(C)" goes true, true, false. An empty text
    // gives false.
    bool Sequence()
    {
        bool result = false;
        bool stop = false;
        while (!stop) {
            SkipBlanks();
            if (i_ >= s_.size())
                break;
            // Term has to stand left of || and && in these branches: it must consume its text, and
            // may set stop, even when result already decides the outcome.
            if (Operator("OR NOT"))
                result = !Term(stop) || result;
            else if (Operator("AND NOT"))
                result = !Term(stop) && result;
            else if (Operator("NOT"))
                result = !Term(stop);
            else if (Operator("AND"))
                result = Term(stop) && result;
            else if (Operator("OR"))
                result = Term(stop) || result;
            else
                result = Term(stop);
        }
        return result;
    }

private:
    void SkipBlanks()
    {
        while (i_ < s_.size() && IsTrimmed(s_[i_]))
            ++i_;
    }

    // An operator word followed by a blank, "(" or tab.
    bool Operator(string_view word)
    {
        if (!StartsWith(s_.substr(i_), word))
            return false;
        const std::size_t after = i_ + word.size();
        // An operator word at the very end has no operand and is no match; Term then treats it as
        // an unknown term.
        if (after >= s_.size())
            return false;
        const char c = s_[after];
        if (c != ' ' && c != '(' && c != '\t')
            return false;
        // The character after the word is not consumed, so "NOT(" leaves the bracket for Term.
        i_ = after;
        return true;
    }

    // Index of the ")" matching the "(" at open, or npos.
    std::size_t Matching(std::size_t open) const
    {
        // For "((A) OR B)" read from its start, depth goes 1, 2, 1, 0, and the index of the last
        // character is returned.
        int depth = 0;
        for (std::size_t k = open; k < s_.size(); ++k) {
            if (s_[k] == '(')
                ++depth;
            else if (s_[k] == ')' && --depth == 0)
                return k;
        }
        return npos;
    }

    // One term; sets stop when the rest of this condition is to be discarded.
    bool Term(bool& stop)
    {
        SkipBlanks();
        if (i_ >= s_.size())
            return false;
        if (s_[i_] == '(') {
            // A bracket that is never closed takes the whole rest of the text as its content.
            const std::size_t close = Matching(i_);
            const string_view inner = s_.substr(i_ + 1, close == npos ? npos : close - i_ - 1);
            i_ = close == npos ? s_.size() : close + 1;
            if (Trim(inner).empty())
                return false;
            // The inner reader has its own stop, so an unknown term ends only the bracket it
            // stands in: in "(A > 1) AND DEFINED(X)" the symbol X still counts.
            return ConditionReader(inner, symbols_).Sequence();
        }
        if (Operator("NOT"))
            return !Term(stop);
        if (StartsWith(s_.substr(i_), "DEFINED")) {
            std::size_t k = i_ + 7;
            while (k < s_.size() && IsTrimmed(s_[k]))
                ++k;
            // DEFINED without a complete pair of brackets falls through to the unknown terms
            // below.
            if (k < s_.size() && s_[k] == '(') {
                const std::size_t close = Matching(k);
                if (close != npos) {
                    const std::string name(Trim(s_.substr(k + 1, close - k - 1)));
                    i_ = close + 1;
                    return symbols_.IsDefined(name);
                }
            }
        }
        // Comparisons, DECLARED(...), SIZEOF(...) and anything else: true, and nothing after it
        // counts.
        stop = true;
        i_ = s_.size();
        return true;
    }

    string_view s_;
    const ConditionalCompilation& symbols_;
    std::size_t i_ = 0;
};

} // namespace

// The lookup takes a C string, hence the terminated copy. An unknown name gives 0, on which
// ApplySwitchDirective changes nothing.
char SwitchLetterOfDirective(std::string_view upperName)
{
    if (upperName.empty() || upperName.size() > 40)
        return 0;
    const std::string name(upperName);
    const project::CompilerSwitch* row = project::FindSwitchByDirective(name.c_str());
    return row ? row->letter : '\0';
}

void ConditionalCompilation::Clear()
{
    symbols_.clear();
    levels_.clear();
    inactiveLevels_ = 0;
    optimization_ = false;
    selectedMode_.clear();
}

void ConditionalCompilation::ResetForFile(std::string_view definedSymbols, const SwitchStates& switches)
{
    Clear();
    std::string text = platform::AsciiUpperCase(definedSymbols);
    for (char& c : text) {
        if (c == ',' || c == ';')
            c = ' ';
    }
    string_view rest = Trim(text);
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsTrimmed(rest[end]))
            ++end;
        Define(rest.substr(0, end));
        rest = Trim(rest.substr(end));
    }
    // Index 0 is 'A', so switches[17] == 1 defines "R+" and 0 defines "R-". A 2 adds neither, and
    // IFOPT then finds no state for that letter unless a symbol or directive supplies one.
    for (std::size_t k = 0; k < switches.size(); ++k) {
        if (switches[k] > 1)
            continue;
        const char sw[2] = {static_cast<char>('A' + k), switches[k] ? '+' : '-'};
        Define(string_view(sw, 2));
    }
}

void ConditionalCompilation::Define(std::string_view symbol)
{
    std::string s = platform::AsciiUpperCase(Trim(symbol));
    if (s.empty())
        return;
    // The flag is set before the duplicate test, so it follows the latest definition even when the
    // entry is already in the table.
    if (s == "O+")
        optimization_ = true;
    else if (s == "O-")
        optimization_ = false;
    if (!IsDefined(s))
        symbols_.push_back(std::move(s));
}

// Erasing one entry is enough because Define keeps entries unique; an absent name is no error. The
// optimisation flag is not touched here: ApplySwitchDirective has already set it by defining the
// new state.
void ConditionalCompilation::Undefine(std::string_view symbol)
{
    const std::string s = platform::AsciiUpperCase(Trim(symbol));
    auto it = std::find(symbols_.begin(), symbols_.end(), s);
    if (it != symbols_.end())
        symbols_.erase(it);
}

// Unlike Define and Undefine this does not trim, so callers pass the bare name.
bool ConditionalCompilation::IsDefined(std::string_view symbol) const
{
    // Callers pass upper-cased text; the few mixed-case callers are rare enough for a copy.
    for (char c : symbol) {
        if (c >= 'a' && c <= 'z') {
            const std::string u = platform::AsciiUpperCase(symbol);
            return std::find(symbols_.begin(), symbols_.end(), u) != symbols_.end();
        }
    }
    for (const std::string& s : symbols_) {
        if (s == symbol)
            return true;
    }
    return false;
}

// Levels are pushed inside inactive regions too, so that each ENDIF finds its own opening
// directive. taken starts as the condition and bars later ELSEIF and ELSE branches once one branch
// was chosen.
void ConditionalCompilation::Push(bool condition)
{
    levels_.push_back(Level{condition, condition});
    if (!condition)
        ++inactiveLevels_;
}

void ConditionalCompilation::Pop()
{
    // A closing directive without an opening one is ignored.
    if (levels_.empty())
        return;
    // A level that ends while inactive must leave the count, or all text after it would stay
    // inactive.
    if (!levels_.back().active)
        --inactiveLevels_;
    levels_.pop_back();
}

// Changes an open level together with the count. The early return keeps one level from being
// counted twice when its state stays the same.
void ConditionalCompilation::SetActive(Level& level, bool active)
{
    if (level.active == active)
        return;
    inactiveLevels_ += active ? -1 : 1;
    level.active = active;
}

void ConditionalCompilation::ApplySwitchDirective(std::string_view argument)
{
    const std::string upper = platform::AsciiUpperCase(Trim(argument));
    string_view arg = upper;
    if (arg.size() >= 2 && (arg[1] == '+' || arg[1] == '-')) {
        // For "R+,Q-" the first pass defines "R+" and removes "R-", the second defines "Q-" and
        // removes "Q+". The list ends at the first piece that is not a letter with a sign.
        while (arg.size() >= 2 && (arg[1] == '+' || arg[1] == '-')) {
            const char on[2] = {arg[0], arg[1]};
            const char off[2] = {arg[0], arg[1] == '+' ? '-' : '+'};
            Define(string_view(on, 2));
            Undefine(string_view(off, 2));
            const std::size_t comma = arg.find(',');
            if (comma == npos)
                break;
            arg = Trim(arg.substr(comma + 1));
        }
        return;
    }
    std::size_t end = 0;
    while (end < arg.size() && arg[end] != ' ' && arg[end] != '\t')
        ++end;
    const char letter = SwitchLetterOfDirective(arg.substr(0, end));
    if (!letter)
        return;
    string_view value = Trim(arg.substr(end));
    std::size_t vend = 0;
    while (vend < value.size() && !IsTrimmed(value[vend]))
        ++vend;
    // "RANGECHECKS ON" ends up as "R+" defined and "R-" removed, the same entries that the short
    // form leaves, so IFOPT sees no difference.
    const bool on = value.substr(0, vend) == "ON";
    const char sw[2] = {letter, on ? '+' : '-'};
    const char opposite[2] = {letter, on ? '-' : '+'};
    Define(string_view(sw, 2));
    Undefine(string_view(opposite, 2));
}

ConditionalCompilation::DirectiveResult ConditionalCompilation::EvaluateDirective(std::string_view directive)
{
    DirectiveResult r;
    const bool paren = StartsWith(directive, "(*$");
    const std::size_t open = paren ? 3 : 2;
    // Only the closer of the same form counts, so a "}" inside a "(*$" directive does not end it.
    const std::size_t close = paren ? directive.find("*)", open) : directive.find('}', open);
    if (close == npos)
        return r;
    r.length = close + (paren ? 2 : 1);
    r.includePosition = EvaluateCompleteDirective(directive.substr(0, r.length));
    return r;
}

// The tests match prefixes, so longer words must come before shorter ones: with IF tested before
// IFEND, an {$IFEND} would open a level instead of closing one. Conditionals are followed in
// inactive regions too, to keep the nesting right; the other directives act only while IsActive()
// holds.
std::size_t ConditionalCompilation::EvaluateCompleteDirective(std::string_view d)
{
    const bool paren = StartsWith(d, "(*$");
    const std::size_t open = paren ? 3 : 2;
    const std::size_t closeLen = paren ? 2 : 1;
    // A shorter text can not hold both brackets, and the unsigned subtraction below would wrap
    // around.
    if (d.size() < open + closeLen)
        return npos;
    const string_view body = d.substr(open, d.size() - open - closeLen);

    if (StartsWith(body, "IFNDEF ")) {
        Push(!IsDefined(SymbolOf(body.substr(7))));
        return npos;
    }
    if (StartsWith(body, "IFDEF ")) {
        Push(IsDefined(SymbolOf(body.substr(6))));
        return npos;
    }
    // The blank after "I" tells an include from a switch: "{$I+}" passes this test by and reaches
    // ApplySwitchDirective.
    if (StartsWith(body, "I ") || StartsWith(body, "INCLUDE ")) {
        if (!IsActive())
            return npos;
        const std::size_t word = body[1] == ' ' ? 2 : 8;
        const string_view name = Trim(body.substr(word));
        if (name.empty() || name.front() == '%')
            return npos; // FPC's {$I %DATE%} and friends insert texts, not files
        return open + word;
    }
    if (StartsWith(body, "ENDIF") || StartsWith(body, "IFEND")) {
        Pop();
        return npos;
    }
    if (StartsWith(body, "IFOPT")) {
        const string_view arg = Trim(body.substr(5));
        // Only the first two characters count: {$IFOPT R+} is a lookup of "R+" among the symbols.
        Push(arg.size() >= 2 && IsDefined(arg.substr(0, 2)));
        return npos;
    }
    if (StartsWith(body, "ELSEIF")) {
        if (!levels_.empty()) {
            Level& level = levels_.back();
            // With only B defined, {$IFDEF A} starts the level inactive, {$ELSEIF DEFINED(B)}
            // turns it on and sets taken, and a following {$ELSE} turns it off again. A false
            // condition needs no action, since a level not yet taken is already inactive.
            if (level.taken) {
                SetActive(level, false);
            } else if (EvaluateCondition(body.substr(6), *this)) {
                SetActive(level, true);
                level.taken = true;
            }
        }
        return npos;
    }
    if (StartsWith(body, "IF")) {
        Push(EvaluateCondition(body.substr(2), *this));
        return npos;
    }
    if (StartsWith(body, "ELSE")) {
        if (!levels_.empty()) {
            Level& level = levels_.back();
            SetActive(level, !level.taken);
        }
        return npos;
    }
    if (StartsWith(body, "DEFINE")) {
        if (IsActive())
            Define(SymbolOf(body.substr(6)));
        return npos;
    }
    if (StartsWith(body, "UNDEF")) {
        if (IsActive())
            Undefine(SymbolOf(body.substr(5)));
        return npos;
    }
    if (StartsWith(body, "MODE ") || StartsWith(body, "MODE\t")) {
        // Only a mode directive the compiler reads chooses the file's mode.
        if (IsActive())
            selectedMode_ = SymbolOf(body.substr(5));
        return npos;
    }
    if (!body.empty() && body.front() != ' ' && IsActive())
        ApplySwitchDirective(body);
    return npos;
}

bool EvaluateCondition(std::string_view condition, const ConditionalCompilation& symbols)
{
    std::string text;
    text.reserve(condition.size());
    for (char c : condition) {
        if (c == '\t')
            c = ' ';
        // Runs of blanks shrink to one, so that "AND   NOT" matches the operator "AND NOT".
        if (c == ' ' && !text.empty() && text.back() == ' ')
            continue;
        text.push_back(platform::AsciiUpper(c));
    }
    return ConditionReader(Trim(text), symbols).Sequence();
}

std::string IncludeFileName(std::string_view line, std::size_t position)
{
    if (position >= line.size())
        return {};
    string_view rest = line.substr(position);
    std::size_t end = rest.find('}');
    const std::size_t paren = rest.find("*)");
    // npos is the largest value, so a missing bracket never wins; without either bracket the name
    // runs to the end of the line.
    if (paren < end)
        end = paren;
    std::string name(rest.substr(0, end));
    // The quotes become blanks that the trim below removes, while blanks between them stay: "'my
    // file.inc'" gives "my file.inc".
    for (int quotes = 0, k = 0; quotes < 2 && k < static_cast<int>(name.size()); ++k) {
        if (name[static_cast<std::size_t>(k)] == '\'') {
            name[static_cast<std::size_t>(k)] = ' ';
            ++quotes;
        }
    }
    std::string trimmed(Trim(name));
    std::string out;
    out.reserve(trimmed.size());
    for (std::size_t k = 0; k < trimmed.size(); ++k) {
        out.push_back(trimmed[k]);
        // The test k > 0 keeps the double backslash that starts a network path: "\\srv\\a" gives
        // "\\srv\a".
        if (k > 0 && trimmed[k] == '\\' && k + 1 < trimmed.size() && trimmed[k + 1] == '\\')
            ++k;
    }
    // Tested here as well, because a quote before the percent sign hides it from
    // EvaluateCompleteDirective.
    if (!out.empty() && out.front() == '%')
        return {};
    return out;
}

} // namespace instrumenter
