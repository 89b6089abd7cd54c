/*
 * Turns a mask into a list of positions, each a literal or an input rule with its case mode, and
 * lays text over that list. The constructor fills the list and the other methods read it without
 * changing it. FormatText builds the edit text by way of FormatForward, walking backwards when the
 * mask is reversed, and TextFromEditText goes the other way. Formatting places characters without
 * testing them against their rules; FirstInvalidPosition does that afterwards, matching the edit
 * text to the positions by index.
 */
#include "platform/core/EditMask.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/StringUtils.h"
#include "platform/core/UnicodeText.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace platform {

namespace {

// A letter added here also needs its case in Accepts, where an unlisted rule takes any character,
// and in IsRequired, where it counts as optional.
constexpr std::string_view kRules = "09#LlAaCc";

// Needs at least one byte, since U8_NEXT reads the first without checking the length. Ill-formed
// UTF-8 gives a negative result.
UChar32 CodePointOf(std::string_view character) {
    UChar32 c = 0;
    int32_t i = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i,
            static_cast<int32_t>(character.size()), c);
    return c;
}

} // namespace

TEditMask::TEditMask(std::string_view mask) {
    const std::vector<std::string_view> characters = SplitCharacters(mask);
    CaseMode caseMode = CaseMode::Keep;
    std::size_t i = 0;
    for (; i < characters.size(); ++i) {
        const std::string_view c = characters[i];
        if (c == ";")
            break;
        // The escaped character skips all the tests below, so "\;" puts a semicolon in the picture
        // instead of ending it. A backslash at the very end adds nothing.
        if (c == "\\") {
            if (++i < characters.size())
                positions_.push_back({'\0', String(characters[i]), caseMode});
        } else if (c == "!") {
            reversed_ = true;
        } else if (c == ">") {
            caseMode = CaseMode::Upper;
        } else if (c == "<") {
            // Looks one character ahead, because "<>" is a single code; read separately it would
            // end up as upper case.
            if (i + 1 < characters.size() && characters[i + 1] == ">") {
                caseMode = CaseMode::Keep;
                ++i;
            } else {
                caseMode = CaseMode::Lower;
            }
        } else if (c.size() == 1 && kRules.find(c[0]) != std::string_view::npos) {
            positions_.push_back({c[0], String(), caseMode});
        } else if (c == ":") {
            positions_.push_back({'\0', String(1, RegionalSettings().TimeSeparator), caseMode});
        } else if (c == "/") {
            positions_.push_back({'\0', String(1, RegionalSettings().DateSeparator), caseMode});
        } else if (c == "_") {
            positions_.push_back({'\0', " ", caseMode});
        } else {
            positions_.push_back({'\0', String(c), caseMode});
        }
    }
    // The save-literals and blank fields.
    if (i < characters.size()) {
        ++i;
        // For "00;;*" the save field is empty, so literals stay on and the blank is *. One
        // character is read per field: after "00;10" the 0 is no semicolon, and the blank keeps
        // its default.
        if (i < characters.size() && characters[i] != ";") {
            saveLiterals_ = characters[i] != "0";
            ++i;
        }
        if (i < characters.size() && characters[i] == ";" && i + 1 < characters.size())
            blank_ = String(characters[i + 1]);
    }
}

// The queries by position come through here, so a bad index raises EInvalidOperation instead of
// reading outside the list.
const TEditMask::Position& TEditMask::At(int position) const {
    if (position < 0 || position >= Length())
        throw EInvalidOperation("Edit mask position out of range");
    return positions_[static_cast<std::size_t>(position)];
}

bool TEditMask::IsLiteral(int position) const {
    return At(position).rule == '\0';
}

const String& TEditMask::Literal(int position) const {
    return At(position).literal;
}

bool TEditMask::IsRequired(int position) const {
    const char rule = At(position).rule;
    return rule == '0' || rule == 'L' || rule == 'A' || rule == 'C';
}

bool TEditMask::Accepts(int position, std::string_view character) const {
    const char rule = At(position).rule;
    if (rule == '\0' || character.empty() || SplitCharacters(character).size() != 1)
        return false;
    const UChar32 c = CodePointOf(character);
    // Comes before the switch so that C and c refuse ill-formed UTF-8 as well.
    if (c < 0)
        return false;
    switch (rule) {
    case '0':
    case '9':
        // ASCII digits alone, whereas A and a go by Unicode and take digits of other scripts too.
        return c >= '0' && c <= '9';
    case '#':
        return (c >= '0' && c <= '9') || c == '+' || c == '-';
    case 'L':
    case 'l':
        return u_isalpha(c) != 0;
    case 'A':
    case 'a':
        return u_isalnum(c) != 0;
    default:
        return true; // C c
    }
}

String TEditMask::ConvertCase(int position, std::string_view character) const {
    switch (At(position).caseMode) {
    case CaseMode::Upper:
        return UpperCase(character);
    case CaseMode::Lower:
        return LowerCase(character);
    default:
        return String(character);
    }
}

std::vector<String> TEditMask::FormatForward(const std::vector<const Position*>& positions,
                                             const std::vector<std::string_view>& characters,
                                             std::string_view blank) const {
    std::vector<String> out;
    out.reserve(positions.size());
    std::size_t next = 0;
    for (std::size_t p = 0; p < positions.size(); ++p) {
        const Position& position = *positions[p];
        if (position.rule == '\0') {
            out.push_back(position.literal);
            // The literal is written whether or not the text has it; it is used up from the text
            // when it matches.
            if (saveLiterals_ && next < characters.size() && characters[next] == position.literal)
                ++next;
            continue;
        }
        // With literals in the text, a literal that comes early ends this run of input.
        const bool runEnded =
            saveLiterals_ && next < characters.size() &&
            std::any_of(positions.begin() + static_cast<std::ptrdiff_t>(p), positions.end(),
                        [&](const Position* later) {
                            return later->rule == '\0' && later->literal == characters[next];
                        });
        if (next < characters.size() && !runEnded) {
            // A stored blank is replaced by the one asked for. The pointer difference recovers the
            // index in `positions_`, which ConvertCase needs; `p` would be wrong in a reversed
            // walk.
            out.push_back(characters[next] == blank_
                              ? String(blank)
                              : ConvertCase(static_cast<int>(&position - positions_.data()),
                                            characters[next]));
            ++next;
        } else {
            out.emplace_back(blank);
        }
    }
    return out;
}

String TEditMask::FormatText(std::string_view text, std::string_view blank) const {
    if (IsEmpty())
        return String(text);
    std::vector<const Position*> positions;
    for (const Position& position : positions_)
        positions.push_back(&position);
    std::vector<std::string_view> characters = SplitCharacters(text);
    if (!reversed_) {
        String result;
        for (const String& piece : FormatForward(positions, characters, blank))
            result += piece;
        return result;
    }
    // From the end: run the same walk over the reversed mask and text.
    std::reverse(positions.begin(), positions.end());
    std::reverse(characters.begin(), characters.end());
    if (!saveLiterals_) {
        // The typed characters fill the last input positions.
        const auto inputs = static_cast<std::size_t>(
            std::count_if(positions_.begin(), positions_.end(),
                          [](const Position& p) { return p.rule != '\0'; }));
        // The text is reversed by now, so cutting the end drops its earliest characters: "123" in
        // two input positions keeps 23.
        if (characters.size() > inputs)
            characters.resize(inputs);
    }
    const std::vector<String> pieces = FormatForward(positions, characters, blank);
    String result;
    // Puts whole pieces back in order, so the bytes of a multi-byte character stay as they were.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        result += *it;
    return result;
}

String TEditMask::TextFromEditText(std::string_view editText) const {
    if (IsEmpty())
        return String(editText);
    const std::vector<std::string_view> characters = SplitCharacters(editText);
    String text;
    // The edit text has one character for each position, so the same index serves both. With "_"
    // as the blank, "1_:23" gives "1 :23" with literals and "1 23" without.
    for (std::size_t p = 0; p < positions_.size() && p < characters.size(); ++p) {
        const Position& position = positions_[p];
        if (position.rule == '\0') {
            if (saveLiterals_)
                text += characters[p];
        } else {
            text += characters[p] == blank_ ? std::string_view(" ") : characters[p];
        }
    }
    return text;
}

int TEditMask::FirstInvalidPosition(std::string_view editText) const {
    const std::vector<std::string_view> characters = SplitCharacters(editText);
    for (int p = 0; p < Length(); ++p) {
        if (IsLiteral(p))
            continue;
        const std::string_view c = static_cast<std::size_t>(p) < characters.size()
                                       ? characters[static_cast<std::size_t>(p)]
                                       : std::string_view();
        // A missing character counts as blank, and so does a space whatever the mask's blank is,
        // so a space doesn't satisfy a required C.
        const bool blank = c.empty() || c == blank_ || c == " ";
        if (blank ? IsRequired(p) : !Accepts(p, c))
            return p;
    }
    return -1;
}

// The mask is read anew on each call: "00:00;0" and "1234" give "12:34". An empty mask returns the
// text unchanged.
String FormatMaskText(std::string_view mask, std::string_view text) {
    return TEditMask(mask).FormatText(text, " ");
}

} // namespace platform
