/*
 * Paints an amount in a grid cell as a ruled ledger field with one digit to a column, and keeps
 * the settings for it. Many setters end in Changed, which raises OnChange and invalidates the
 * grid; those for the look of negative amounts go through NegativeChanged. SetCurrencyNames splits
 * the list of field names into lines, where FindName looks up the field that DrawCell is asked to
 * paint. DrawCell also writes the column count and the background colour back into the style, so
 * painting and properties share state.
 */
#include "controls/CurrencyStyle.h"

#include "platform/core/Format.h"
#include "platform/core/StringUtils.h"
#include "platform/ui/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace kovi {

using platform::String;
using platform::TCanvas;
using platform::TColor;
using platform::TRect;

KOVI_REGISTER_CLASS(TCurrencyStyle);

namespace {

// Upper limit of the column count, both when it is set and when DrawCell derives it, and of
// MaxLength.
constexpr int MaxDigits = 18;

// A negative count gives an empty string; cast unclamped to size_t it would ask for a huge one.
String Repeated(char c, int count) {
    return String(static_cast<std::size_t>(std::max(0, count)), c);
}

} // namespace

void TCurrencyStyle::DescribeClass(platform::TClassBuilder<TCurrencyStyle>& c) {
    using S = TCurrencyStyle;
    c.Property("_Enabled", &S::IsEnabled, &S::SetEnabled).Default(false);
    c.Property("CurrencyNames", &S::CurrencyNames, &S::SetCurrencyNames);
    c.Property("DigitalNumber", &S::DigitalNumber, &S::SetDigitalNumber).Default(10);
    c.Property("DecimalNumber", &S::DecimalNumber, &S::SetDecimalNumber).Default(2);
    c.Property("FixColWidth", &S::FixColWidth, &S::SetFixColWidth).Default(true);
    c.Property("GridLineWidth", &S::GridLineWidth, &S::SetGridLineWidth).Default(1);
    c.Property("GridLineColor", &S::GridLineColor, &S::SetGridLineColor).Default(TColor(0xC0C0C0));
    c.Property("KilobitSeparatorColor", &S::KilobitSeparatorColor, &S::SetKilobitSeparatorColor)
        .Default(TColor(0x8000));
    c.Property("DecimalSeparatorColor", &S::DecimalSeparatorColor, &S::SetDecimalSeparatorColor)
        .Default(TColor(0xFF));
    c.Property("Color", &S::Color, &S::SetColor).Default(TColor(0xFFFFFF));
    c.Property("ColorUseGridCellColor", &S::ColorUseGridCellColor, &S::SetColorUseGridCellColor)
        .Default(true);
    c.Property("CurrencyFont", &S::CurrencyFont, &S::SetCurrencyFont);
    c.Property("NegativeFont", &S::NegativeFont, &S::SetNegativeFont);
    c.Property("NegativeColor", &S::NegativeColor, &S::SetNegativeColor).Default(TColor(0xFF));
    c.Property("ShowNegativeColor", &S::ShowNegativeColor, &S::SetShowNegativeColor).Default(false);
    c.Property("ShowNegativeFont", &S::ShowNegativeFont, &S::SetShowNegativeFont).Default(false);
    c.Property("ShowNegativeSign", &S::ShowNegativeSign, &S::SetShowNegativeSign).Default(true);
    // Stored whenever it is True: the default is the value a new grid has.
    c.Property("ZeroEmpty", &S::ZeroEmpty, &S::SetZeroEmpty).Default(false);
    c.Property("CurrencySymbol", &S::CurrencySymbol, &S::SetCurrencySymbol);
    c.Property("CurrencySymbolAligned", &S::CurrencySymbolAligned, &S::SetCurrencySymbolAligned)
        .Default(false);
    c.Property("TextLayout", &S::TextLayout, &S::SetTextLayout).Default(platform::tlCenter);
    c.Property("MaxLength", &S::MaxLength, &S::SetMaxLength).Default(MaxDigits);
    c.Property("Value", &S::Value, &S::SetValue);
    // The four measures have no setter, since MeasureFonts derives them from the currency font.
    c.Property("CHNWidth", &S::CHNWidth);
    c.Property("CHNHeight", &S::CHNHeight);
    c.Property("ENGWidth", &S::ENGWidth);
    c.Property("ENGHeight", &S::ENGHeight);
    c.Property("OnChange", &S::OnChange);
}

TCurrencyStyle::TCurrencyStyle(platform::TControl* grid)
    : grid_(grid), names_(std::make_unique<platform::TStringList>()),
      currencyFont_(std::make_unique<platform::TFont>()),
      negativeFont_(std::make_unique<platform::TFont>()) {
    // Passing the member to its own setter fills names_ without counting as a change, so no event
    // is raised during construction.
    SetCurrencyNames(currencyNames_);
    MeasureFonts();
    // Attached after the first measuring. From here on a change of the font measures again before
    // it is announced, so listeners read current widths.
    currencyFont_->OnChange = [this](platform::TObject*) {
        MeasureFonts();
        Changed();
    };
    negativeFont_->OnChange = [this](platform::TObject*) {
        NegativeChanged();
    };
}

TCurrencyStyle::~TCurrencyStyle() {
    // The handlers capture this, so they are detached before the members are destroyed.
    currencyFont_->OnChange = nullptr;
    negativeFont_->OnChange = nullptr;
}

void TCurrencyStyle::Changed() {
    OnChange(this);
    if (grid_ != nullptr)
        grid_->Invalidate();
}

void TCurrencyStyle::NegativeChanged() {
    // Looks at the style's own value_, not at the amounts handed to DrawCell. At zero or above,
    // the setting is stored without an announcement.
    if (value_ < 0)
        Changed();
}

void TCurrencyStyle::SetEnabled(bool v) {
    if (v == enabled_)
        return;
    enabled_ = v;
    Changed();
}

void TCurrencyStyle::SetCurrencyNames(const String& names) {
    // Compared before the assignment, which would hide the difference. The list is rebuilt even
    // for equal names, as the constructor needs.
    const bool changed = names != currencyNames_;
    currencyNames_ = names;
    String lines = names;
    // "Amount=2;Price=4" becomes two lines, one for each field.
    std::replace(lines.begin(), lines.end(), ';', '\n');
    names_->SetText(lines);
    if (changed)
        Changed();
}

void TCurrencyStyle::SetDigitalNumber(int n) {
    // A count out of range is ignored and the old one stays. Going from 10 columns with 2 decimals
    // to a single column therefore means lowering DecimalNumber first.
    if (n < std::max(1, decimalNumber_) || n > MaxDigits)
        return;
    digitalNumber_ = n;
    Changed();
}

void TCurrencyStyle::SetDecimalNumber(int d) {
    // At least one column is left for the integer part. To get 12 decimals from a count of 10,
    // raise DigitalNumber first.
    if (d < 0 || d >= digitalNumber_)
        return;
    decimalNumber_ = d;
    Changed();
}

void TCurrencyStyle::SetMaxLength(int length) {
    // DrawCell does not use this limit, and a new value is not announced.
    if (length >= 0 && length <= MaxDigits)
        maxLength_ = length;
}

void TCurrencyStyle::SetGridLineWidth(int v) {
    gridLineWidth_ = v;
    Changed();
}

void TCurrencyStyle::SetGridLineColor(TColor v) {
    gridLineColor_ = v;
    Changed();
}

void TCurrencyStyle::SetKilobitSeparatorColor(TColor v) {
    kilobitColor_ = v;
    Changed();
}

void TCurrencyStyle::SetDecimalSeparatorColor(TColor v) {
    decimalColor_ = v;
    Changed();
}

void TCurrencyStyle::SetColorUseGridCellColor(bool v) {
    colorUseGridCellColor_ = v;
    Changed();
}

void TCurrencyStyle::SetZeroEmpty(bool v) {
    zeroEmpty_ = v;
    Changed();
}

void TCurrencyStyle::SetCurrencySymbol(const String& v) {
    currencySymbol_ = v;
    Changed();
}

void TCurrencyStyle::SetCurrencySymbolAligned(bool v) {
    currencySymbolAligned_ = v;
    Changed();
}

void TCurrencyStyle::SetTextLayout(platform::TTextLayout v) {
    textLayout_ = v;
    Changed();
}

void TCurrencyStyle::SetNegativeColor(TColor v) {
    negativeColor_ = v;
    NegativeChanged();
}

void TCurrencyStyle::SetShowNegativeColor(bool v) {
    showNegativeColor_ = v;
    NegativeChanged();
}

void TCurrencyStyle::SetShowNegativeFont(bool v) {
    showNegativeFont_ = v;
    NegativeChanged();
}

void TCurrencyStyle::SetShowNegativeSign(bool v) {
    showNegativeSign_ = v;
    NegativeChanged();
}

void TCurrencyStyle::SetCurrencyFont(platform::TFont* font) {
    currencyFont_->Assign(font);
    // Drops bold, italic and the like from the assigned font; SetNegativeFont keeps them.
    // Announcing is left to the font's OnChange handler.
    currencyFont_->SetStyle({});
}

void TCurrencyStyle::SetNegativeFont(platform::TFont* font) {
    negativeFont_->Assign(font);
}

void TCurrencyStyle::Assign(const platform::TPersistent* source) {
    // From another style only the currency font is taken over; names, colours and counts stay as
    // they are.
    if (const auto* style = dynamic_cast<const TCurrencyStyle*>(source)) {
        SetCurrencyFont(style->CurrencyFont());
        return;
    }
    inherited::Assign(source);
}

void TCurrencyStyle::MeasureFonts() {
    // The single pixel is never shown; the bitmap only supplies a canvas to measure on. The digits
    // are measured first, because the font's height is changed further down.
    platform::TBitmap screen(1, 1);
    TCanvas& canvas = screen.Canvas();
    canvas.Font().Assign(currencyFont_.get());
    engWidth_ = canvas.TextWidth("0");
    engHeight_ = canvas.TextHeight("09");
    // The Chinese metrics come from a font as high as the character, three quarters as wide as
    // a digit; the layer's fonts are sized by height, so the width is the narrower of the two.
    canvas.Font().SetHeight(-canvas.TextHeight("分"));
    // Halving and doubling makes the second width even: a digit of 9 pixels gives 9 + 4 = 13, then
    // 6, then 12.
    chnWidth_ = std::min(canvas.TextWidth("分"), 2 * ((engWidth_ + engWidth_ / 2) / 2));
    chnHeight_ = canvas.TextHeight("分");
}

bool TCurrencyStyle::FindName(const String& fieldName, int& decimals) const {
    for (int i = 0; i < names_->Count(); ++i) {
        const String line = names_->Strings(i);
        const std::size_t equals = line.find('=');
        // Without an equals sign the position is npos, and substr then yields the whole line. The
        // first matching line wins.
        if (!platform::SameText(platform::Trim(line.substr(0, equals)), fieldName))
            continue;
        // "Amount=3" gives 3, while "Amount" and "Amount=x" fall back to DecimalNumber. The number
        // is not checked here; DrawCell clamps it.
        decimals =
            equals == String::npos
                ? decimalNumber_
                : platform::StrToIntDef(platform::Trim(line.substr(equals + 1)), decimalNumber_);
        return true;
    }
    return false;
}

void TCurrencyStyle::DrawCell(TCanvas& canvas, const TRect& cell, bool empty, int lineOffset,
                              const String& fieldName, double value) {
    int d = 0;
    // Leaves before the canvas is touched, so a field that is not listed keeps whatever is already
    // painted.
    if (!enabled_ || fieldName.empty() || !FindName(fieldName, d))
        return;
    const platform::TCanvasStateGuard saved(canvas);
    const bool negative = value < 0;
    // Chosen before the digit is measured, since the column width depends on the font.
    canvas.Font().Assign(negative && showNegativeFont_ ? negativeFont_.get() : currencyFont_.get());
    const int digitWidth = canvas.TextWidth("0");
    const int cellWidth = cell.Width();

    // The columns. Painting keeps the count it derives without announcing a change, so that
    // cells of different widths do not repaint one another; the count stays within 1 to 18.
    int n = digitalNumber_;
    int w = 0;
    if (fixColWidth_) {
        w = digitWidth + 1;
        // With digits 7 pixels wide, lines of 1 and a cell of 100, w is 8 and n = 100 / 9 = 11.
        n = std::clamp(cellWidth / std::max(1, gridLineWidth_ + w), 1, MaxDigits);
        digitalNumber_ = n;
    } else {
        n = std::max(1, n);
        // Here the count is fixed and the width follows: 10 columns in 100 pixels with lines of 1
        // give (100 - 9) / 10 = 9.
        w = std::max(0, (cellWidth - gridLineWidth_ * (n - 1)) / n);
    }
    // A count given with the name keeps within the columns, as DecimalNumber does.
    d = std::clamp(d, 0, n - 1);
    // The pixels left over by the division go to the left of the first column, so the last one
    // ends at the cell's right edge. In the fixed-width example above that is 100 - 10 - 88 = 2.
    const int m = cellWidth - gridLineWidth_ * (n - 1) - n * w;
    const auto columnLeft = [&](int column) {
        return cell.Left + m + column * (gridLineWidth_ + w);
    };

    // Read before the brush is recoloured below, or the negative colour could be taken for the
    // grid's.
    if (colorUseGridCellColor_)
        color_ = canvas.Brush().Color();
    canvas.Brush().SetColor(negative && showNegativeColor_ ? negativeColor_ : color_);
    canvas.FillRect(cell);

    canvas.Pen().SetWidth(gridLineWidth_);
    for (int i = 1; i < n; ++i) {
        const int x = columnLeft(i) - gridLineWidth_;
        // With n = 10 and d = 2 the decimal line is at i = 8 and the thousands lines are at 5 and
        // 2. Without decimals i never reaches n, so there is no decimal line.
        canvas.Pen().SetColor(i == n - d             ? decimalColor_
                              : (n - d - i) % 3 != 0 ? gridLineColor_
                                                     : kilobitColor_);
        canvas.MoveTo(x, cell.Top - lineOffset);
        canvas.LineTo(x, cell.Bottom);
    }
    // Tested after filling and ruling, so a blank cell still shows its columns. The comparison is
    // exact: 0.001 is not zero and is drawn, as 0.00 with two decimals.
    if (empty || (zeroEmpty_ && value == 0))
        return;

    String format = "0";
    if (d != 0)
        format += "." + Repeated('0', d);
    String s = platform::FormatFloat(format, negative && !showNegativeSign_ ? -value : value);
    // The decimal point is a character of the text but takes no column, so the text has n + k
    // places. A currency symbol reserves one of them.
    const int k = d != 0 ? 1 : 0;
    const int g = currencySymbol_.empty() ? 0 : 1;
    const int length = static_cast<int>(s.size());
    // With n = 10, d = 2 and a symbol, "1234567.89" just fits. "12345678.90" does not and becomes
    // "#######.##", so an amount is never shown with digits missing. A minus sign needs a place
    // too.
    if (n + k - length < g) {
        s = Repeated('#', n - d - g);
        if (k == 1)
            s += ".";
        s += Repeated('#', d);
    }

    const int textHeight = canvas.TextHeight("0");
    const int v = textLayout_ == platform::tlTop      ? 0
                  : textLayout_ == platform::tlBottom ? cell.Height() - textHeight
                                                      : (cell.Height() - textHeight) / 2 + 1;
    const int inset = (w - digitWidth) / 2;
    // A clear brush keeps the text background from covering the lines.
    canvas.Brush().SetStyle(platform::bsClear);

    // Counted again from the text, which may have been replaced by the hash signs.
    const int free = n + k - static_cast<int>(s.size());
    if (g == 1 && free >= 1) {
        // "123.45" in 10 columns leaves 5 places free, so the symbol goes to column 4, next to the
        // first digit in column 5. When aligned it stays in column 0.
        const int column = currencySymbolAligned_ || free == 1 ? 0 : free - 1;
        const int symbolWidth = canvas.TextWidth(currencySymbol_);
        canvas.TextOut(columnLeft(column) + (w - symbolWidth) / 2, cell.Top + v, currencySymbol_);
    }
    // Integer characters end left of the decimal separator; decimals fill the last d columns.
    const std::size_t point = k == 1 ? s.find('.') : String::npos;
    const String integerPart = point == String::npos ? s : s.substr(0, point);
    const String decimals = point == String::npos ? String() : s.substr(point + 1);
    int column = n - d - static_cast<int>(integerPart.size());
    // Drawn singly so that each character sits in the middle of its own column; they are all
    // one-byte characters.
    for (const char ch : integerPart) {
        if (column >= 0)
            canvas.TextOut(columnLeft(column) + inset, cell.Top + v, String(1, ch));
        ++column;
    }
    column = n - d;
    for (const char ch : decimals) {
        if (column < n)
            canvas.TextOut(columnLeft(column) + inset, cell.Top + v, String(1, ch));
        ++column;
    }
}

} // namespace kovi
