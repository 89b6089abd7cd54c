// The progress gauge: a bar, a pie, a needle or only the percentage, of Progress between
// MinValue and MaxValue.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace platform {

KOVI_ENUM(TGaugeKind, gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle)

class TGauge : public TGraphicControl {
    KOVI_CLASS(TGauge, TGraphicControl)

public:
    explicit TGauge(TComponent* owner);

    // The bounds keep MinValue <= MaxValue (raising EInvalidOperation otherwise); Progress
    // stays between them.
    int MinValue() const { return minValue_; }
    void SetMinValue(int value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value);
    int Progress() const { return progress_; }
    void SetProgress(int value);
    void AddProgress(int value) { SetProgress(progress_ + value); }
    // 0 to 100; 0 when the range is empty.
    int PercentDone() const;

    TGaugeKind Kind() const { return kind_; }
    void SetKind(TGaugeKind kind);
    TColor ForeColor() const { return foreColor_; }
    void SetForeColor(TColor color);
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color);
    bool ShowText() const { return showText_; }
    void SetShowText(bool v);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);

    static void DescribeClass(TClassBuilder<TGauge>& c);

protected:
    void Paint() override;

private:
    void PaintBar(TCanvas& canvas, const TRect& area);
    void PaintPie(TCanvas& canvas, const TRect& area, bool needle);

    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 0;
    TGaugeKind kind_ = gkHorizontalBar;
    TColor foreColor_ = clBlack;
    TColor backColor_ = clWhite;
    bool showText_ = true;
    TFormBorderStyle borderStyle_ = bsSingle;
};

} // namespace platform
