// Buttons with pictures: the speed button (painted on its parent, grouped like radio buttons
// by GroupIndex) and the bitmap button (a push button with a glyph and a kind).
//
// A glyph bitmap holds NumGlyphs pictures side by side: up, disabled, down, and held down.
// Its bottom-left pixel's colour is transparent. A disabled button whose glyph has no disabled
// picture draws the first one greyed.
#pragma once

#include "platform/ui/Bitmap.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

namespace platform {

KOVI_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
KOVI_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
KOVI_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
          bkIgnore, bkAll)

// The pictures of a button's glyph.
class TButtonGlyph {
public:
    TButtonGlyph();
    TBitmap* Glyph() const { return glyph_.get(); }
    int NumGlyphs() const { return numGlyphs_; }
    // 1 to 4; other values are taken as the nearest.
    void SetNumGlyphs(int n);
    bool Empty() const { return glyph_->Empty(); }
    int CellWidth() const { return Empty() ? 0 : glyph_->Width() / numGlyphs_; }
    int CellHeight() const { return Empty() ? 0 : glyph_->Height(); }
    // The picture of a state, its transparent colour as alpha.
    QImage Picture(TButtonState state) const;
    void Draw(TCanvas& canvas, int x, int y, TButtonState state) const;

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
};

// Where the glyph and the caption go on a button's face.
struct TButtonFaceLayout {
    TPoint GlyphOrigin;
    TRect TextRect;
};
TButtonFaceLayout LayOutButtonFace(TCanvas& canvas, const TRect& client, const String& caption,
                                   TPoint glyphSize, TButtonLayout layout, int margin, int spacing);

class TSpeedButton : public TGraphicControl {
    KOVI_CLASS(TSpeedButton, TGraphicControl)

public:
    explicit TSpeedButton(TComponent* owner);

    TBitmap* Glyph() const { return glyph_.Glyph(); }
    void SetGlyph(TBitmap* bitmap);
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    void SetNumGlyphs(int n) {
        glyph_.SetNumGlyphs(n);
        Invalidate();
    }
    bool Flat() const { return flat_; }
    void SetFlat(bool v) {
        flat_ = v;
        Invalidate();
    }
    // Buttons of one parent with the same non-zero GroupIndex stay down one at a time.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v) { groupIndex_ = v; }
    bool Down() const { return down_; }
    // Only a grouped button stays down; putting one down lets its group's other buttons up.
    void SetDown(bool v);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v) {
        layout_ = v;
        Invalidate();
    }
    int Margin() const { return margin_; }
    void SetMargin(int v) {
        margin_ = v;
        Invalidate();
    }
    int Spacing() const { return spacing_; }
    void SetSpacing(int v) {
        spacing_ = v;
        Invalidate();
    }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) {
        transparent_ = v;
        Invalidate();
    }
    TButtonState State() const;

    void Click() override { inherited::Click(); }

    static void DescribeClass(TClassBuilder<TSpeedButton>& c);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void TextChanged() override { Invalidate(); }

private:
    TButtonGlyph glyph_;
    bool flat_ = false;
    int groupIndex_ = 0;
    bool down_ = false;
    bool pressed_ = false;
    bool allowAllUp_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool transparent_ = true;
};

class TBitBtn : public TButton {
    KOVI_CLASS(TBitBtn, TButton)

public:
    explicit TBitBtn(TComponent* owner);

    TBitmap* Glyph() const { return glyph_.Glyph(); }
    void SetGlyph(TBitmap* bitmap);
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    void SetNumGlyphs(int n);
    // A kind other than bkCustom gives the button its caption and modal result (OK and Yes are
    // default buttons, Cancel and No cancel ones).
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v);

    static void DescribeClass(TClassBuilder<TBitBtn>& c);

protected:
    void SyncWidget() override;
    void EnabledChanged() override;

private:
    void ShowGlyph();

    TButtonGlyph glyph_;
    TBitBtnKind kind_ = bkCustom;
    TButtonLayout layout_ = blGlyphLeft;
};

} // namespace platform
