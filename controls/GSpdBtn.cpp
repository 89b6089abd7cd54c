/*
 * Gives a speed button its picture by number. Setting the number first writes it as the caption,
 * then fetches the picture from the glyph collection; only a fetched picture clears the caption
 * again.
 */
#include "controls/GSpdBtn.h"

#include "controls/GlyphLibrary.h"
#include "platform/ui/Dialogs.h"

#include <exception>
#include <string>

namespace kovi {

KOVI_REGISTER_CLASS(TGSpeedButton);

void TGSpeedButton::DescribeClass(platform::TClassBuilder<TGSpeedButton>& c) {
    c.Property("GlyphIndex", &TGSpeedButton::GlyphIndex, &TGSpeedButton::SetGlyphIndex).Default(0);
    c.Property("HintIndex", &TGSpeedButton::HintIndex, &TGSpeedButton::SetHintIndex).Default(0);
}

TGSpeedButton::TGSpeedButton(platform::TComponent* owner) : platform::TSpeedButton(owner) {
}

void TGSpeedButton::SetGlyphIndex(int index) {
    if (index == glyphIndex_)
        return;
    glyphIndex_ = index;
    SetCaption(std::to_string(index));
    try {
        LoadGlyph();
    } catch (const std::exception&) {
        platform::MessageDlg("读取 BMP 发生错误", platform::TMsgDlgType::mtError,
                             {platform::TMsgDlgBtn::mbOK});
    }
}

void TGSpeedButton::LoadGlyph() {
    if (glyphIndex_ == 0 || glyphIndex_ > GetMaxBmpID()) {
        platform::TBitmap empty;
        SetGlyph(&empty);
        SetNumGlyphs(1);
        return;
    }
    platform::TBitmap picture;
    // A gap in the collection, such as 5, ends here, so the caption keeps showing "5".
    if (!LoadBmp(picture, glyphIndex_))
        return;
    SetCaption({});
    SetGlyph(&picture);
    // The pictures are square, so a 32 x 16 strip holds 2 glyphs; the test avoids dividing by
    // zero.
    if (picture.Height() > 0)
        SetNumGlyphs(picture.Width() / picture.Height());
}

} // namespace kovi
