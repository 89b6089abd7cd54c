/*
 * Checks a gauge's arithmetic and its painting. The range and progress set on the control decide
 * the percentage; PaintTo then draws onto a recording canvas, whose texts and fill rectangles are
 * compared with worked values.
 */
#include "platform/ui/Gauges.h"
#include "platform/ui/RecordingCanvas.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

using Gauges = OnForm;

TEST_F(Gauges, ProgressStaysInItsRangeAndAnEmptyRangeIsZeroPercent) {
    auto* gauge = Add<TGauge>(0, 0);
    gauge->SetMaxValue(200);
    gauge->SetProgress(50);
    EXPECT_EQ(gauge->PercentDone(), 25);
    // 50 + 500 passes the maximum, so the progress stops at 200.
    gauge->AddProgress(500);
    EXPECT_EQ(gauge->Progress(), 200);
    EXPECT_THROW(gauge->SetMinValue(201), EInvalidOperation);
    EXPECT_THROW(gauge->SetMaxValue(-1), EInvalidOperation);

    // With a range of 200 to 200, a plain division would divide by zero, yet each kind must still
    // paint one text.
    gauge->SetMinValue(200); // minimum equals maximum
    EXPECT_EQ(gauge->PercentDone(), 0);
    for (TGaugeKind kind : {gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle}) {
        gauge->SetKind(kind);
        TRecordingCanvas canvas;
        EXPECT_NO_THROW(gauge->PaintTo(canvas));
        EXPECT_EQ(canvas.Texts(), std::vector<String>{"0%"});
    }
}

TEST_F(Gauges, BarsFillTheDoneShareWithTheForeColour) {
    auto* gauge = Add<TGauge>(0, 0);
    // Inside a one-pixel edge, 102 by 22 leaves 100 by 20. Done at 40%, the horizontal bar covers
    // 40 columns (1 to 41) and the vertical one the bottom 8 rows (13 to 21).
    gauge->SetBounds(0, 0, 102, 22);
    gauge->SetForeColor(clBlue);
    gauge->SetProgress(40);
    struct Case {
        TGaugeKind Kind;
        TRect Done;
    };
    for (const Case& c :
         {Case{gkHorizontalBar, Rect(1, 1, 41, 21)}, Case{gkVerticalBar, Rect(1, 13, 101, 21)}}) {
        gauge->SetKind(c.Kind);
        TRecordingCanvas canvas;
        gauge->PaintTo(canvas);
        const auto fills = canvas.CallsOf(TCanvasOp::FillRect);
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills.back().Rect, c.Done);
        EXPECT_EQ(fills.back().BrushColor, clBlue);
        EXPECT_EQ(canvas.Texts(), std::vector<String>{"40%"});
    }
}

} // namespace
