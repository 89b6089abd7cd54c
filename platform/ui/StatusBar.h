// The status bar: a row of panels (or one simple panel) painted through the canvas.
#pragma once

#include "platform/ui/ControlCollection.h"
#include "platform/ui/StdCtrls.h"

#include <memory>
#include <vector>

namespace platform {

// psOwnerDraw leaves only the content to the handler; the bevel is drawn for both styles.
KOVI_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
KOVI_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

class TStatusPanel : public TCollectionItem {
    KOVI_CLASS(TStatusPanel, TCollectionItem)

public:
    // The default lets a panel be made outside a collection.
    explicit TStatusPanel(TCollection* collection = nullptr) : TCollectionItem(collection) {}

    const String& Text() const { return text_; }
    void SetText(const String& v) {
        text_ = v;
        Changed(false);
    }
    int Width() const { return width_; }
    // Passes true, unlike the other setters, because a new width moves the panels after this one.
    // A negative width becomes 0, so PanelRects can rely on x not moving back to the left.
    void SetWidth(int v) {
        width_ = std::max(0, v);
        Changed(true);
    }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) {
        alignment_ = v;
        Changed(false);
    }
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle v) {
        style_ = v;
        Changed(false);
    }
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel v) {
        bevel_ = v;
        Changed(false);
    }
    // A panel without text falls back to the inherited name, so that it is not listed with an
    // empty one.
    String DisplayName() const override { return text_.empty() ? inherited::DisplayName() : text_; }
    void TransformTexts(const TTextTransform& transform) override;

    void Assign(const TPersistent* source) override;
    static void DescribeClass(TClassBuilder<TStatusPanel>& c);

private:
    String text_;
    // The initial values here match the defaults given in DescribeClass; change both together.
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelStyle style_ = psText;
    TStatusPanelBevel bevel_ = pbLowered;
};

// The panels of a status bar.
class TStatusPanels : public TControlCollection {
    KOVI_CLASS(TStatusPanels, TControlCollection)

public:
    // The item class passed to the base is what makes the cast to TStatusPanel in
    // TStatusBar::Panel fit.
    TStatusPanels(TPersistent* owner, std::function<void()> changed)
        : TControlCollection(TStatusPanel::StaticClass(), owner, std::move(changed)) {}
};

// Declared ahead because the event type names the bar, while the bar holds an event of that type.
class TStatusBar;
using TDrawPanelEvent =
    TEvent<void(TStatusBar* StatusBar, TStatusPanel* Panel, TRect Rect), "TDrawPanelEvent">;

class TStatusBar : public TCustomControl {
    KOVI_CLASS(TStatusBar, TCustomControl)

public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    TStatusPanels* Panels() const { return panels_.get(); }
    // Assigns into the bar's own collection and does not adopt the pointer, so the caller still
    // owns what it passed.
    void SetPanels(TStatusPanels* panels) { panels_->Assign(panels); }
    TStatusPanel* Panel(int index) const { return panels_->ItemAs<TStatusPanel>(index); }
    TStatusPanel* AddPanel() { return panels_->AddItem<TStatusPanel>(); }
    // One panel across the bar showing SimpleText, instead of the panels.
    bool SimplePanel() const { return simplePanel_; }
    // Panels and SimpleText are stored apart, so switching back and forth loses neither.
    void SetSimplePanel(bool v) {
        simplePanel_ = v;
        Invalidate();
    }
    const String& SimpleText() const { return simpleText_; }
    void SetSimpleText(const String& v) {
        simpleText_ = v;
        Invalidate();
    }
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v) {
        sizeGrip_ = v;
        Invalidate();
    }
    // Where each panel shows; the last one reaches the right edge.
    std::vector<TRect> PanelRects() const;

    // Raised during Paint for a psOwnerDraw panel, after its bevel has been drawn.
    TDrawPanelEvent OnDrawPanel;

    static void DescribeClass(TClassBuilder<TStatusBar>& c);

protected:
    void Paint() override;
    // An override that does not call this one keeps OnDrawPanel from being raised.
    virtual void DrawPanel(TStatusPanel* panel, const TRect& rect);

private:
    // Created in the constructor and not replaced afterwards, so a pointer from Panels stays good
    // as long as the bar lives.
    std::unique_ptr<TStatusPanels> panels_;
    bool simplePanel_ = false;
    String simpleText_;
    bool sizeGrip_ = true;
};

} // namespace platform
