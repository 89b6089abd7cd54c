// Edit masks: the picture of a masked input, shared by masked edits, fields, the string grid
// and the condition panel.
//
// Syntax: "picture;save-literals;blank". The save-literals field is '0' when the text of the
// field leaves the literals out (anything else, or no field, keeps them); the blank field is
// the character shown in positions not yet typed ('_' when absent). In the picture:
//   0 digit, required          9 digit, optional         # digit or sign, optional
//   L letter, required         l letter, optional
//   A letter or digit, required  a letter or digit, optional
//   C any character, required  c any character, optional
//   > upper case from here     < lower case from here     <> no case change from here
//   ! optional characters are taken from the end (leading blanks instead of trailing ones)
//   \ the next character is a literal         _ a literal blank
//   : / the regional time and date separators (as set when the mask is read)
//   any other character: a literal
// Positions count characters (code points), so a literal or typed character may be any
// Unicode character. Letters follow Unicode; case changes touch ASCII letters only.
#pragma once

#include "platform/core/Types.h"

#include <string_view>
#include <vector>

namespace platform {

class TEditMask {
public:
    // An empty mask means no mask: every text is taken as it is.
    explicit TEditMask(std::string_view mask = {});

    bool IsEmpty() const { return positions_.empty(); }
    bool SaveLiterals() const { return saveLiterals_; }
    // The character shown in positions not yet typed (one UTF-8 character).
    const String& Blank() const { return blank_; }
    // Whether the picture starts optional characters from the end ("!").
    bool Reversed() const { return reversed_; }

    // Positions of the edit text.
    int Length() const { return static_cast<int>(positions_.size()); }
    bool IsLiteral(int position) const;
    // The literal text of a literal position (the regional separator for ':' and '/').
    const String& Literal(int position) const;
    // Whether an input position must be filled (0 L A C).
    bool IsRequired(int position) const;
    // Whether one typed character (UTF-8) is allowed at an input position.
    bool Accepts(int position, std::string_view character) const;
    // The character as stored at that position (after > or <).
    String ConvertCase(int position, std::string_view character) const;

    // The edit text for a field text: literals in their places, the typed characters in the
    // input positions and `blank` in those left empty. With save-literals the text carries its
    // literals, and each run of characters between them fills the matching run of input
    // positions (from the end with "!"); without, the text is the typed characters alone.
    // Characters beyond the mask are dropped.
    String FormatText(std::string_view text, std::string_view blank) const;
    // The edit text of an empty field ("  :  " for "99:99;1; ").
    String EmptyEditText() const { return FormatText({}, blank_); }
    // The text of a field from its edit text: blanks become spaces, literals are kept only
    // with save-literals.
    String TextFromEditText(std::string_view editText) const;
    // The first required position that is blank or holds a character it does not accept, or
    // -1 when the edit text is complete.
    int FirstInvalidPosition(std::string_view editText) const;

private:
    enum class CaseMode { Keep, Upper, Lower };
    struct Position {
        char rule = '\0'; // '\0' for a literal
        String literal;
        CaseMode caseMode = CaseMode::Keep;
    };

    const Position& At(int position) const;
    // The text of each position, walking the positions in the given order.
    std::vector<String> FormatForward(const std::vector<const Position*>& positions,
                                      const std::vector<std::string_view>& characters,
                                      std::string_view blank) const;

    std::vector<Position> positions_;
    bool saveLiterals_ = true;
    bool reversed_ = false;
    String blank_ = "_";
};

// The text formatted through the mask as a masked edit shows it, blanks as spaces.
String FormatMaskText(std::string_view mask, std::string_view text);

} // namespace platform
