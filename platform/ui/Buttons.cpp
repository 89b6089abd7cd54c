/*
 * Turns a strip of small pictures into the glyphs of two kinds of button. One path cuts the
 * picture for a state out of the strip, makes its key colour transparent and greys it when needed.
 * The speed button draws that picture itself on a canvas, beside a caption placed by shared layout
 * code, and keeps its group's down state by walking its parent's controls. The other button hands
 * the same pictures to a Qt push button as an icon, and repeats this whenever the glyph, the
 * enabled state or the widget changes. A picture count meant to differ from the one SetGlyph works
 * out has to be set after the glyph.
 */
#include "platform/ui/Buttons.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/detail/QtText.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TSpeedButton);
KOVI_REGISTER_CLASS(TBitBtn);

// ---------------------------------------------------------------------------------------------
// TButtonGlyph

TButtonGlyph::TButtonGlyph() : glyph_(MakeObject<TBitmap>()) {
}

void TButtonGlyph::SetNumGlyphs(int n) {
    // The lower bound also keeps CellWidth from dividing by zero.
    numGlyphs_ = std::clamp(n, 1, 4);
}

// Gives a null image when there is no glyph, which Draw takes as nothing to draw.
QImage TButtonGlyph::Picture(TButtonState state) const {
    if (Empty())
        return {};
    int cell = static_cast<int>(state);
    // A state without a picture of its own borrows one. Held down uses the down picture when there
    // are three, and the rest fall back to the first: with two pictures, bsDown (2) becomes cell
    // 0.
    if (cell >= numGlyphs_)
        cell = state == bsExclusive && numGlyphs_ > 2 ? 2 : 0;
    // Cell 0 for a disabled button means the strip had no disabled picture, so the up picture is
    // greyed below.
    const bool greyed = state == bsDisabled && cell == 0;
    QImage picture = glyph_->Image()
                         .copy(cell * CellWidth(), 0, CellWidth(), CellHeight())
                         .convertToFormat(QImage::Format_ARGB32);
    // One key serves the whole strip, not one for each cell. The alpha byte is masked off here and
    // in the loop so that only the colours are compared.
    const QRgb key = ToQColor(glyph_->TransparentColor()).rgb() & 0xFFFFFF;
    const QRgb shadow = ToQColor(clBtnShadow).rgb();
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == key)
                row[x] = 0;
            else if (greyed) // dark pixels keep the shape in shadow, light ones vanish
                row[x] = qGray(row[x]) < 192 ? shadow : 0;
        }
    }
    return picture;
}

// Goes through a bitmap because TCanvas draws bitmaps with a key colour, not with alpha: fully
// transparent pixels take the key and the rest keep their colour.
void TButtonGlyph::Draw(TCanvas& canvas, int x, int y, TButtonState state) const {
    const QImage picture = Picture(state);
    if (picture.isNull())
        return;
    // Transparent pixels become the key colour of a bitmap drawn transparently.
    QImage keyed(picture.size(), QImage::Format_RGB32);
    keyed.fill(QColor(255, 0, 255));
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px)
            if (qAlpha(picture.pixel(px, py)) != 0)
                keyed.setPixel(px, py, picture.pixel(px, py));
    TBitmap bitmap;
    bitmap.SetImage(keyed);
    bitmap.SetTransparent(true);
    // The value reads the same with red and blue swapped, so it matches the fill above although
    // TColor keeps red in the low byte and QRgb keeps blue there.
    bitmap.SetTransparentColor(static_cast<TColor>(0xFF00FF));
    canvas.Draw(x, y, bitmap);
}

// Places glyph and caption as one block along the layout's axis and centres each of them
// separately across it. TextRect has the measured size of the caption, so the caller needs no
// vertical alignment when drawing.
TButtonFaceLayout LayOutButtonFace(TCanvas& canvas, const TRect& client, const String& caption,
                                   TPoint glyphSize, TButtonLayout layout, int margin,
                                   int spacing) {
    TRect text;
    if (!caption.empty()) {
        text = Rect(0, 0, client.Width(), 0);
        canvas.DrawText(caption, text, DT_CALCRECT | DT_SINGLELINE);
    }
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    // The spacing counts only between two things; a glyph or a caption alone is centred without
    // it.
    const int gap = caption.empty() || glyphSize.X == 0 ? 0 : spacing;
    const int total =
        horizontal ? glyphSize.X + gap + text.Width() : glyphSize.Y + gap + text.Height();
    const int room = horizontal ? client.Width() : client.Height();
    // A negative margin centres the block. With a client 100 wide, a 16 pixel glyph, spacing 4 and
    // a 40 pixel caption, total is 60 and start 20: for blGlyphLeft the glyph begins at 20 and the
    // text at 40. A block larger than the room gives a negative start and runs over both edges.
    const int start = margin >= 0 ? margin : (room - total) / 2;
    TButtonFaceLayout face;
    const int cx = client.Left + (client.Width() - glyphSize.X) / 2;
    const int cy = client.Top + (client.Height() - glyphSize.Y) / 2;
    const int tx = client.Left + (client.Width() - text.Width()) / 2;
    const int ty = client.Top + (client.Height() - text.Height()) / 2;
    switch (layout) {
    case blGlyphLeft:
        face.GlyphOrigin = {client.Left + start, cy};
        face.TextRect =
            Bounds(client.Left + start + glyphSize.X + gap, ty, text.Width(), text.Height());
        break;
    // Right and bottom measure start from the far edge, so a fixed margin always lies on the
    // glyph's side.
    case blGlyphRight:
        face.GlyphOrigin = {client.Right - start - glyphSize.X, cy};
        face.TextRect = Bounds(client.Right - start - glyphSize.X - gap - text.Width(), ty,
                               text.Width(), text.Height());
        break;
    case blGlyphTop:
        face.GlyphOrigin = {cx, client.Top + start};
        face.TextRect =
            Bounds(tx, client.Top + start + glyphSize.Y + gap, text.Width(), text.Height());
        break;
    case blGlyphBottom:
        face.GlyphOrigin = {cx, client.Bottom - start - glyphSize.Y};
        face.TextRect = Bounds(tx, client.Bottom - start - glyphSize.Y - gap - text.Height(),
                               text.Width(), text.Height());
        break;
    }
    return face;
}

// ---------------------------------------------------------------------------------------------
// TSpeedButton

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 23, 22);
    // Edits made straight to the glyph bitmap repaint the button too, without going through
    // SetGlyph.
    Glyph()->OnChange = [this](TObject*) {
        Invalidate();
    };
}

// The defaults repeat the member initialisers in the class; change the two together.
void TSpeedButton::DescribeClass(TClassBuilder<TSpeedButton>& c) {
    c.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp)
        .Default(false);
    c.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
    c.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
    c.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
    c.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
    c.Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
    c.Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
    c.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
    c.Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
    c.Property("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent)
        .Default(true);
}

// A 64 by 16 bitmap sets the count to 4. One of 80 by 16 would give 5, and one of 40 by 16 is no
// whole number of squares, so both leave the count as it was.
void TSpeedButton::SetGlyph(TBitmap* bitmap) {
    Glyph()->Assign(bitmap);
    // The classic button counts the pictures of a glyph as wide as a whole number of squares.
    if (bitmap && !Glyph()->Empty() && Glyph()->Height() > 0 &&
        Glyph()->Width() % Glyph()->Height() == 0 && Glyph()->Width() / Glyph()->Height() <= 4)
        glyph_.SetNumGlyphs(Glyph()->Width() / Glyph()->Height());
    Invalidate();
}

// Keeps at most one button of a group down, and refuses to let the last one up unless AllowAllUp
// is set. The group is found among the parent's controls, so a button without a parent has no
// others to consider.
void TSpeedButton::SetDown(bool v) {
    if (groupIndex_ == 0)
        v = false;
    if (v == down_)
        return;
    if (!v && !allowAllUp_) {
        // The last button of a group that does not allow all up stays down.
        bool otherDown = false;
        if (TWinControl* parent = Parent())
            for (int i = 0; i < parent->ControlCount(); ++i)
                if (auto* b = dynamic_cast<TSpeedButton*>(parent->Controls(i));
                    b && b != this && b->groupIndex_ == groupIndex_ && b->down_)
                    otherDown = true;
        if (!otherDown)
            return;
    }
    down_ = v;
    if (v)
        if (TWinControl* parent = Parent())
            for (int i = 0; i < parent->ControlCount(); ++i)
                if (auto* b = dynamic_cast<TSpeedButton*>(parent->Controls(i));
                    b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
                    // Written directly, not through SetDown: this button is already down, so the
                    // group's rule holds and needs no second search.
                    b->down_ = false;
                    b->Invalidate();
                }
    Invalidate();
}

// The order of the tests is the precedence: a disabled button looks disabled even while down, and
// a held one looks held while the mouse presses it.
TButtonState TSpeedButton::State() const {
    if (!IsEnabled())
        return bsDisabled;
    if (down_)
        return bsExclusive;
    return pressed_ ? bsDown : bsUp;
}

void TSpeedButton::Paint() {
    TCanvas& canvas = Canvas();
    TRect face = ClientRect();
    const TButtonState state = State();
    const bool sunk = state == bsDown || state == bsExclusive;
    // Only a flat, transparent button that is not sunk skips the fill and lets what lies behind it
    // show through.
    if (!transparent_ || !flat_ || sunk) {
        canvas.Brush().SetColor(Color());
        canvas.FillRect(face);
    }
    if (sunk)
        Frame3D(canvas, face, clBtnShadow, clBtnHighlight, 1);
    else if (!flat_)
        Frame3D(canvas, face, clBtnHighlight, clBtnShadow, 1);
    // A sunk button moves its glyph and caption one pixel right and down, so that they seem to go
    // in with the face.
    const int offset = sunk ? 1 : 0;
    const TButtonFaceLayout layout =
        LayOutButtonFace(canvas, face, Caption(), {glyph_.CellWidth(), glyph_.CellHeight()},
                         layout_, margin_, spacing_);
    glyph_.Draw(canvas, layout.GlyphOrigin.X + offset, layout.GlyphOrigin.Y + offset, state);
    if (Caption().empty())
        return;
    canvas.Brush().SetStyle(bsClear);
    TRect text = layout.TextRect.Offset(offset, offset);
    // Disabled text looks engraved: a highlight copy one pixel down and right, then the shadow
    // copy over it. The order matters, as the shadow has to end on top.
    if (state == bsDisabled) {
        canvas.Font().SetColor(clBtnHighlight);
        TRect shifted = text.Offset(1, 1);
        canvas.DrawText(Caption(), shifted, DT_SINGLELINE | DT_CENTER);
        canvas.Font().SetColor(clBtnShadow);
    }
    canvas.DrawText(Caption(), text, DT_SINGLELINE | DT_CENTER);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    inherited::MouseDown(button, shift, x, y);
    if (button == mbLeft && IsEnabled()) {
        pressed_ = true;
        Invalidate();
    }
}

// A press counts only if it began on the enabled button and ends inside it; dragging off before
// release leaves Down alone. Clicking the down button of a group asks SetDown to raise it, which
// may refuse. The inherited handling comes last, so code it runs sees the new Down.
void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && button == mbLeft && ClientRect().Contains({x, y}) && groupIndex_ != 0)
        SetDown(!down_);
    Invalidate();
    inherited::MouseUp(button, shift, x, y);
}

// ---------------------------------------------------------------------------------------------
// TBitBtn

namespace {

// Caption points at a string literal, so nothing has to be freed.
struct TKindText {
    const char* Caption;
    TModalResult Result;
};

// An ampersand marks the accelerator letter. Help and Close carry mrNone, so they bring no modal
// result of their own.
TKindText KindText(TBitBtnKind kind) {
    switch (kind) {
    case bkOK:
        return {"OK", mrOk};
    case bkCancel:
        return {"Cancel", mrCancel};
    case bkHelp:
        return {"&Help", mrNone};
    case bkYes:
        return {"&Yes", mrYes};
    case bkNo:
        return {"&No", mrNo};
    case bkClose:
        return {"&Close", mrNone};
    case bkAbort:
        return {"Abort", mrAbort};
    case bkRetry:
        return {"&Retry", mrRetry};
    case bkIgnore:
        return {"&Ignore", mrIgnore};
    case bkAll:
        return {"&All", mrAll};
    default:
        return {"", mrNone};
    }
}

} // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {
    Glyph()->OnChange = [this](TObject*) {
        ShowGlyph();
    };
}

void TBitBtn::DescribeClass(TClassBuilder<TBitBtn>& c) {
    c.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
    c.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
    c.Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
    c.Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
}

void TBitBtn::SetGlyph(TBitmap* bitmap) {
    Glyph()->Assign(bitmap);
    if (bitmap && !Glyph()->Empty() && Glyph()->Height() > 0 &&
        Glyph()->Width() % Glyph()->Height() == 0 && Glyph()->Width() / Glyph()->Height() <= 4)
        glyph_.SetNumGlyphs(Glyph()->Width() / Glyph()->Height());
    ShowGlyph();
}

void TBitBtn::SetNumGlyphs(int n) {
    glyph_.SetNumGlyphs(n);
    ShowGlyph();
}

// bkCustom is only recorded and leaves caption, result and default flags as they are. Any other
// kind overwrites all of them, so going from bkOK to bkHelp also clears Default; a caption of
// one's own must be set afterwards.
void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    if (kind == bkCustom)
        return;
    const TKindText text = KindText(kind);
    SetCaption(text.Caption);
    SetModalResult(text.Result);
    SetDefault(kind == bkOK || kind == bkYes);
    SetCancel(kind == bkCancel || kind == bkNo);
}

// The icon side follows Qt's layout direction, and only blGlyphRight reverses it. Without a widget
// the value is just stored, and SyncWidget applies it later.
void TBitBtn::SetLayout(TButtonLayout v) {
    layout_ = v;
    if (QWidget* w = Widget())
        w->setLayoutDirection(v == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

// Repeats what was set while there was no widget, since SetLayout and ShowGlyph do nothing to the
// screen until one exists.
void TBitBtn::SyncWidget() {
    inherited::SyncWidget();
    SetLayout(layout_);
    ShowGlyph();
}

void TBitBtn::EnabledChanged() {
    inherited::EnabledChanged();
    ShowGlyph();
}

// Rebuilds the whole icon from the strip. The cast relies on the widget of this class being a
// QPushButton.
void TBitBtn::ShowGlyph() {
    auto* button = static_cast<QPushButton*>(Widget());
    if (!button)
        return;
    if (glyph_.Empty()) {
        button->setIcon({});
        return;
    }
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(glyph_.Picture(bsUp)), QIcon::Normal);
    // Qt picks between the two pixmaps by the widget's enabled state; the greyed fallback of
    // Picture takes the place of Qt's own.
    icon.addPixmap(QPixmap::fromImage(glyph_.Picture(bsDisabled)), QIcon::Disabled);
    button->setIcon(icon);
    // Without this Qt would use the style's icon size and not the size of a cell.
    button->setIconSize(QSize(glyph_.CellWidth(), glyph_.CellHeight()));
}

} // namespace platform
