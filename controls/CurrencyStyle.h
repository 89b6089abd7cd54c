// The ledger-style drawing of amount fields in a data grid: one digit a column, with coloured
// separators before each group of three integer digits and before the first decimal. The grid
// owns the style and hands it every data cell; the style draws only the fields it lists, and
// only while it is enabled.
#pragma once

#include "platform/core/Persistent.h"
#include "platform/core/Strings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

namespace kovi {

class TCurrencyStyle : public platform::TPersistent {
    KOVI_CLASS(TCurrencyStyle, platform::TPersistent)

public:
    // Grid is repainted after the changes that show.
    explicit TCurrencyStyle(platform::TControl* grid = nullptr);
    ~TCurrencyStyle() override;

    // Published as "_Enabled".
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool v);
    // The fields drawn this way: names separated by ";" or line breaks, each optionally
    // followed by "=" and its decimal count.
    const platform::String& CurrencyNames() const { return currencyNames_; }
    void SetCurrencyNames(const platform::String& names);
    // Digit columns, 1 to 18 and not below DecimalNumber; other values are ignored.
    int DigitalNumber() const { return digitalNumber_; }
    void SetDigitalNumber(int n);
    // Decimals of a name listed without a count: 0 to DigitalNumber - 1.
    int DecimalNumber() const { return decimalNumber_; }
    void SetDecimalNumber(int d);
    // Derive the column count from the cell width and the width of a digit.
    bool FixColWidth() const { return fixColWidth_; }
    void SetFixColWidth(bool v) { fixColWidth_ = v; }
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int width);
    platform::TColor GridLineColor() const { return gridLineColor_; }
    void SetGridLineColor(platform::TColor color);
    platform::TColor KilobitSeparatorColor() const { return kilobitColor_; }
    void SetKilobitSeparatorColor(platform::TColor color);
    platform::TColor DecimalSeparatorColor() const { return decimalColor_; }
    void SetDecimalSeparatorColor(platform::TColor color);
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor color) { color_ = color; }
    bool ColorUseGridCellColor() const { return colorUseGridCellColor_; }
    void SetColorUseGridCellColor(bool v);
    platform::TFont* CurrencyFont() const { return currencyFont_.get(); }
    // Takes the font without its style.
    void SetCurrencyFont(platform::TFont* font);
    platform::TFont* NegativeFont() const { return negativeFont_.get(); }
    void SetNegativeFont(platform::TFont* font);
    platform::TColor NegativeColor() const { return negativeColor_; }
    void SetNegativeColor(platform::TColor color);
    bool ShowNegativeColor() const { return showNegativeColor_; }
    void SetShowNegativeColor(bool v);
    bool ShowNegativeFont() const { return showNegativeFont_; }
    void SetShowNegativeFont(bool v);
    bool ShowNegativeSign() const { return showNegativeSign_; }
    void SetShowNegativeSign(bool v);
    bool ZeroEmpty() const { return zeroEmpty_; }
    void SetZeroEmpty(bool v);
    const platform::String& CurrencySymbol() const { return currencySymbol_; }
    void SetCurrencySymbol(const platform::String& symbol);
    bool CurrencySymbolAligned() const { return currencySymbolAligned_; }
    void SetCurrencySymbolAligned(bool v);
    platform::TTextLayout TextLayout() const { return textLayout_; }
    void SetTextLayout(platform::TTextLayout layout);
    // 0 to 18; kept only.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    // Kept only.
    double Value() const { return value_; }
    void SetValue(double value) { value_ = value; }
    // Metrics of the currency font: a digit ("0", "09") and a Chinese character ("分").
    int CHNWidth() const { return chnWidth_; }
    int CHNHeight() const { return chnHeight_; }
    int ENGWidth() const { return engWidth_; }
    int ENGHeight() const { return engHeight_; }

    platform::TNotifyEvent OnChange;

    // Copies the currency font only.
    void Assign(const platform::TPersistent* source) override;

    // Whether the field is listed, and its decimal count.
    bool FindName(const platform::String& fieldName, int& decimals) const;

    // Draws one cell of a field: the columns, separators and digits of Value, or only the
    // columns of an empty cell. LineOffset is the grid-line width above the cell the separators
    // reach into.
    void DrawCell(platform::TCanvas& canvas, const platform::TRect& cell, bool empty,
                  int lineOffset, const platform::String& fieldName, double value);

    static void DescribeClass(platform::TClassBuilder<TCurrencyStyle>& c);

private:
    void Changed();
    // Changes that show only on a negative amount.
    void NegativeChanged();
    void MeasureFonts();

    platform::TControl* grid_;
    bool enabled_ = false;
    platform::String currencyNames_ = ";;";
    std::unique_ptr<platform::TStringList> names_;
    int digitalNumber_ = 10;
    int decimalNumber_ = 2;
    bool fixColWidth_ = true;
    int gridLineWidth_ = 1;
    platform::TColor gridLineColor_ = platform::TColor(0xC0C0C0);
    platform::TColor kilobitColor_ = platform::TColor(0x8000);
    platform::TColor decimalColor_ = platform::TColor(0xFF);
    platform::TColor color_ = platform::TColor(0xFFFFFF);
    bool colorUseGridCellColor_ = true;
    std::unique_ptr<platform::TFont> currencyFont_;
    std::unique_ptr<platform::TFont> negativeFont_;
    platform::TColor negativeColor_ = platform::TColor(0xFF);
    bool showNegativeColor_ = false;
    bool showNegativeFont_ = false;
    bool showNegativeSign_ = true;
    bool zeroEmpty_ = false;
    platform::String currencySymbol_;
    bool currencySymbolAligned_ = false;
    platform::TTextLayout textLayout_ = platform::tlCenter;
    int maxLength_ = 18;
    double value_ = 0;
    int chnWidth_ = 0;
    int chnHeight_ = 0;
    int engWidth_ = 0;
    int engHeight_ = 0;
};

} // namespace kovi
