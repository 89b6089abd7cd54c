// The speed button whose picture is chosen by number from the module's glyph collection.
#pragma once

#include "platform/ui/Buttons.h"

namespace kovi {

class TGSpeedButton : public platform::TSpeedButton {
    KOVI_CLASS(TGSpeedButton, platform::TSpeedButton)

public:
    explicit TGSpeedButton(platform::TComponent* owner);

    // 0: no glyph. The caption shows the number while the collection has no picture for it.
    int GlyphIndex() const { return glyphIndex_; }
    void SetGlyphIndex(int index);
    // Kept for the forms that set it; nothing reads it.
    int HintIndex() const { return hintIndex_; }
    void SetHintIndex(int index) { hintIndex_ = index; }

    static void DescribeClass(platform::TClassBuilder<TGSpeedButton>& c);

private:
    void LoadGlyph();

    int glyphIndex_ = 0;
    int hintIndex_ = 0;
};

} // namespace kovi
