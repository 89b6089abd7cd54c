/*
 * Paints a row of panels, or one simple text, on the control's canvas. The panels live in a
 * collection that is given a callback to invalidate the bar. Paint fills the background, takes the
 * places from PanelRects and draws each panel's bevel, then its text; owner-drawn panels go to
 * DrawPanel, which raises OnDrawPanel.
 */
#include "platform/ui/StatusBar.h"

#include "platform/ui/ExtCtrls.h"

#include <algorithm>

namespace platform {

KOVI_REGISTER_CLASS(TStatusPanel);
KOVI_REGISTER_CLASS(TStatusPanels);
KOVI_REGISTER_CLASS(TStatusBar);

void TStatusPanel::DescribeClass(TClassBuilder<TStatusPanel>& c) {
    c.Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment)
        .Default(taLeftJustify);
    c.Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
    c.Property("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
    c.Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
    c.Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(50);
}

void TStatusPanel::TransformTexts(const TTextTransform& transform) {
    // SetText runs only if the transform altered the text, so an unchanged panel reports no
    // change.
    if (String text = transform(text_); text != text_)
        SetText(text);
}

void TStatusPanel::Assign(const TPersistent* source) {
    // The fields are copied directly, not through the setters, so one Changed(true) covers all
    // five. A source of another type is left to the inherited Assign.
    if (const auto* panel = dynamic_cast<const TStatusPanel*>(source)) {
        text_ = panel->text_;
        width_ = panel->width_;
        alignment_ = panel->alignment_;
        style_ = panel->style_;
        bevel_ = panel->bevel_;
        Changed(true);
        return;
    }
    inherited::Assign(source);
}

TStatusBar::TStatusBar(TComponent* owner)
    : TCustomControl(owner), panels_(MakeObject<TStatusPanels>(this, [this] { Invalidate(); })) {
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::DescribeClass(TClassBuilder<TStatusBar>& c) {
    c.Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
    c.Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    c.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
    c.Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
    c.Property("OnDrawPanel", &TStatusBar::OnDrawPanel);
}

// A panel's width includes a gap of 2 pixels at its right. In a bar 200 wide, three panels of
// width 50 cover x from 0 to 48, 50 to 98 and 100 to 198; the last one's own width is not used.
// Taking the maximum with x keeps a rectangle from getting a negative width when a panel is
// narrower than the gap or starts beyond the bar's edge.
std::vector<TRect> TStatusBar::PanelRects() const {
    std::vector<TRect> rects;
    int x = 0;
    for (int i = 0; i < panels_->Count(); ++i) {
        const bool last = i == panels_->Count() - 1;
        const int right = last ? std::max(x, Width()) : x + Panel(i)->Width();
        rects.push_back(Rect(x, 2, std::max(x, right - 2), Height()));
        x = right;
    }
    return rects;
}

// Without a handler, an owner-drawn panel shows just its bevel and the background.
void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect) {
    if (OnDrawPanel)
        OnDrawPanel(this, panel, rect);
}

void TStatusBar::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(Rect(0, 0, Width(), Height()));
    const auto text = [&](const String& s, TRect r, TAlignment alignment) {
        TCanvasStateGuard state(canvas);
        canvas.Brush().SetStyle(bsClear);
        r = r.Inflate(-2, 0);
        unsigned flags = DT_SINGLELINE | DT_VCENTER;
        if (alignment == taCenter)
            flags |= DT_CENTER;
        else if (alignment == taRightJustify)
            flags |= DT_RIGHT;
        canvas.DrawText(s, r, flags);
    };
    // The simple text replaces the whole row: no bevels are drawn and OnDrawPanel is not raised.
    if (simplePanel_) {
        text(simpleText_, Rect(0, 2, Width(), Height()), taLeftJustify);
        return;
    }
    const std::vector<TRect> rects = PanelRects();
    for (int i = 0; i < panels_->Count(); ++i) {
        TStatusPanel* panel = Panel(i);
        TRect r = rects[static_cast<std::size_t>(i)];
        // Lowered and raised differ only in the order of the two colours; pbNone draws no frame.
        if (panel->Bevel() == pbLowered)
            Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
        else if (panel->Bevel() == pbRaised)
            Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
        if (panel->Style() == psOwnerDraw) {
            // A handler may change the pen, brush or font; the guard is there so that the next
            // panel does not inherit them.
            TCanvasStateGuard state(canvas);
            DrawPanel(panel, r);
        } else {
            text(panel->Text(), r, panel->Alignment());
        }
    }
}

} // namespace platform
