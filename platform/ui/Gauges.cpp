/*
 * Keeps a progress value between two bounds and paints it as a share of their range. The setters
 * store a value and call Invalidate, leaving the drawing to Paint. Paint lays down the frame and
 * the background, hands the area inside the frame to PaintBar or PaintPie, and puts the text on
 * top. Shapes and text both take their amount from PercentDone, so they agree on the same whole
 * percentage.
 */
#include "platform/ui/Gauges.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

KOVI_REGISTER_CLASS(TGauge);

void TGauge::DescribeClass(TClassBuilder<TGauge>& c) {
    c.Property("MinValue", &TGauge::MinValue, &TGauge::SetMinValue).Default(0);
    c.Property("MaxValue", &TGauge::MaxValue, &TGauge::SetMaxValue).Default(100);
    c.Property("Progress", &TGauge::Progress, &TGauge::SetProgress).Default(0);
    c.Property("Kind", &TGauge::Kind, &TGauge::SetKind).Default(gkHorizontalBar);
    c.Property("ForeColor", &TGauge::ForeColor, &TGauge::SetForeColor);
    c.Property("BackColor", &TGauge::BackColor, &TGauge::SetBackColor);
    c.Property("ShowText", &TGauge::ShowText, &TGauge::SetShowText).Default(true);
    c.Property("BorderStyle", &TGauge::BorderStyle, &TGauge::SetBorderStyle).Default(bsSingle);
}

TGauge::TGauge(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 100, 100);
}

// The check comes before the store, so a throw leaves the gauge unchanged. Moving both bounds
// therefore needs an order: from 0..100 to 200..300 the maximum must go up first, as a minimum of
// 200 exceeds 100.
void TGauge::SetMinValue(int value) {
    if (value == minValue_)
        return;
    if (value > maxValue_)
        throw EInvalidOperation("Gauge minimum " + std::to_string(value) + " exceeds its maximum " +
                                std::to_string(maxValue_));
    minValue_ = value;
    progress_ = std::max(progress_, value);
    Invalidate();
}

void TGauge::SetMaxValue(int value) {
    if (value == maxValue_)
        return;
    if (value < minValue_)
        throw EInvalidOperation("Gauge maximum " + std::to_string(value) +
                                " is below its minimum " + std::to_string(minValue_));
    maxValue_ = value;
    progress_ = std::min(progress_, value);
    Invalidate();
}

void TGauge::SetProgress(int value) {
    // Clamped before the comparison, so a value past a bound already reached causes no repaint.
    // std::clamp needs minValue_ <= maxValue_, which the two bound setters keep.
    value = std::clamp(value, minValue_, maxValue_);
    if (value == progress_)
        return;
    progress_ = value;
    Invalidate();
}

int TGauge::PercentDone() const {
    // Wide arithmetic, since both the difference of two ints and the product with 100 can overflow
    // an int. The division truncates: 200 in 0..300 gives 20000 / 300 = 66, and 100 appears only
    // at the maximum.
    const long long range = static_cast<long long>(maxValue_) - minValue_;
    if (range <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(progress_) - minValue_) * 100 / range);
}

void TGauge::SetKind(TGaugeKind kind) {
    kind_ = kind;
    Invalidate();
}
void TGauge::SetForeColor(TColor color) {
    foreColor_ = color;
    Invalidate();
}
void TGauge::SetBackColor(TColor color) {
    backColor_ = color;
    Invalidate();
}
void TGauge::SetShowText(bool v) {
    showText_ = v;
    Invalidate();
}
void TGauge::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    Invalidate();
}

void TGauge::PaintBar(TCanvas& canvas, const TRect& area) {
    const int percent = PercentDone();
    // A horizontal bar grows from the left edge, a vertical one from the bottom up. An area 98
    // wide at 50 percent is filled for 49 pixels.
    TRect done = area;
    if (kind_ == gkHorizontalBar)
        done.Right = area.Left + area.Width() * percent / 100;
    else
        done.Top = area.Bottom - area.Height() * percent / 100;
    if (done.IsEmpty())
        return;
    canvas.Brush().SetColor(foreColor_);
    canvas.FillRect(done);
}

void TGauge::PaintPie(TCanvas& canvas, const TRect& area, bool needle) {
    // Zero points straight up and the angle grows clockwise: At takes the sine for x and subtracts
    // the cosine from y, which runs downwards. At 25 percent the point lies at the right end of
    // the area.
    const double angle = std::numbers::pi * 2 * PercentDone() / 100.0;
    const int cx = area.Left + area.Width() / 2;
    const int cy = area.Top + area.Height() / 2;
    const double rx = area.Width() / 2.0;
    const double ry = area.Height() / 2.0;
    const auto At = [&](double a) {
        return TPoint{cx + static_cast<int>(std::lround(rx * std::sin(a))),
                      cy - static_cast<int>(std::lround(ry * std::cos(a)))};
    };
    canvas.Pen().SetColor(foreColor_);
    if (needle) {
        canvas.MoveTo(cx, cy);
        const TPoint tip = At(angle);
        canvas.LineTo(tip.X, tip.Y);
        return;
    }
    // A needle is drawn at 0 percent too, pointing up; a pie of 0 percent has no slice.
    if (PercentDone() == 0)
        return;
    // The slice is a polygon of the centre and 37 points along the arc; at 100 percent they lie 10
    // degrees apart.
    std::vector<TPoint> points{{cx, cy}};
    constexpr int Steps = 36;
    for (int i = 0; i <= Steps; ++i)
        points.push_back(At(angle * i / Steps));
    canvas.Brush().SetColor(foreColor_);
    canvas.Polygon(points);
}

void TGauge::Paint() {
    TCanvas& canvas = Canvas();
    TRect area = ClientRect();
    if (borderStyle_ == bsSingle) {
        canvas.Brush().SetColor(clBlack);
        canvas.FrameRect(area);
        // Without this the background fill would cover the frame.
        area = area.Inflate(-1, -1);
    }
    canvas.Brush().SetColor(backColor_);
    canvas.FillRect(area);
    switch (kind_) {
    case gkHorizontalBar:
    case gkVerticalBar:
        PaintBar(canvas, area);
        break;
    case gkPie:
    case gkNeedle:
        PaintPie(canvas, area, kind_ == gkNeedle);
        break;
    case gkText:
        break;
    }
    if (showText_) {
        canvas.Font().Assign(Font());
        // Keeps the shape visible behind the text. It has to follow the colour changes, because
        // setting a colour makes a clear brush solid again.
        canvas.Brush().SetStyle(bsClear);
        TRect text = area;
        canvas.DrawText(std::to_string(PercentDone()) + "%", text,
                        DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

} // namespace platform
