/*
 * Paints and drives bevelled panels, bevel lines, images, splitters, radio groups and scroll
 * boxes. Frame3D draws the edges for several of them and shrinks the caller's rectangle as it
 * goes. A splitter holds its drag state from mouse down to mouse up and resizes the neighbour
 * found at the start. A radio group mirrors its item list in buttons and sends clicks through
 * SetItemIndex, with a flag that keeps its own updates from counting as clicks. A scroll box
 * scrolls by moving its unaligned children, and its offsets change in ScrollTo.
 */
#include "platform/ui/ExtCtrls.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/detail/ControlWidget.h"
#include "platform/ui/detail/Guarded.h"

#include <QScrollBar>
#include <algorithm>

namespace platform {

KOVI_REGISTER_CLASS(TCustomPanel);
KOVI_REGISTER_CLASS(TPanel);
KOVI_REGISTER_CLASS(TBevel);
KOVI_REGISTER_CLASS(TImage);
KOVI_REGISTER_CLASS(TSplitter);
KOVI_REGISTER_CLASS(TCustomRadioGroup);
KOVI_REGISTER_CLASS(TRadioGroup);
KOVI_REGISTER_CLASS(TScrollBox);

// Draws up to width nested one-pixel rings, and leaves rect as the area inside them so that the
// caller can go on drawing there. A 10 by 10 rectangle with width 2 comes back as 6 by 6. The loop
// ends early once a side is down to one pixel, so a large width cannot turn the rectangle inside
// out.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    TCanvasStateGuard state(canvas);
    canvas.Pen().SetWidth(1);
    for (int i = 0; i < width && rect.Width() > 1 && rect.Height() > 1; ++i) {
        // Right and Bottom lie just outside the rectangle, so the last pixel drawn is one less.
        const int right = rect.Right - 1;
        const int bottom = rect.Bottom - 1;
        canvas.Pen().SetColor(topColor);
        canvas.Polyline({{rect.Left, bottom}, {rect.Left, rect.Top}, {right, rect.Top}});
        canvas.Pen().SetColor(bottomColor);
        canvas.Polyline({{right, rect.Top}, {right, bottom}, {rect.Left - 1, bottom}});
        rect = rect.Inflate(-1, -1);
    }
}

namespace {

// Takes the bevel's width off rect in each case but the default one, which leaves it alone.
// Lowered and raised differ only in which colour goes to the top and left edges; bvSpace takes the
// room without drawing.
void PanelBevel(TCanvas& canvas, TRect& rect, TPanelBevel bevel, int width) {
    switch (bevel) {
    case bvLowered:
        Frame3D(canvas, rect, clBtnShadow, clBtnHighlight, width);
        break;
    case bvRaised:
        Frame3D(canvas, rect, clBtnHighlight, clBtnShadow, width);
        break;
    case bvSpace:
        rect = rect.Inflate(-width, -width);
        break;
    default:
        break;
    }
}

// The room a bevel takes on each side. It has to agree with what PanelBevel removes, because
// ClientRect relies on it to keep children off the painted edges.
int BevelExtent(TPanelBevel bevel, int width) {
    return bevel == bvNone ? 0 : width;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::DescribeClass(TClassBuilder<TCustomPanel>& c) {
    c.Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment)
        .Default(taCenter);
    c.Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner)
        .Default(bvNone);
    c.Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
        .Default(bvRaised);
    c.Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
    c.Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle)
        .Default(TFormBorderStyle::bsNone);
    c.Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
}

// Realign comes with the repaint because border and bevel settings feed ClientRect, so aligned
// children may need new places.
void TCustomPanel::Changed() {
    Realign();
    Invalidate();
}

// The area inside the border line, the outer bevel, the border width and the inner bevel, the same
// layers that Paint draws. A 185 by 41 panel with only an outer bevel of width 1 has an inset of 1
// and gives 1, 1, 184, 40.
TRect TCustomPanel::ClientRect() const {
    const int inset = (borderStyle_ == TFormBorderStyle::bsSingle ? 1 : 0) + borderWidth_ +
                      BevelExtent(bevelOuter_, bevelWidth_) + BevelExtent(bevelInner_, bevelWidth_);
    TRect r = Rect(0, 0, Width(), Height()).Inflate(-inset, -inset);
    // When the insets exceed the panel's size the edges cross; this turns the result into an empty
    // rectangle instead of one with a negative size.
    r.Right = std::max(r.Left, r.Right);
    r.Bottom = std::max(r.Top, r.Bottom);
    return r;
}

// Works from the outside in: each step draws its layer and hands the smaller rectangle to the
// next, so the order must stay as it is. What remains at the end is where the caption is placed.
void TCustomPanel::Paint() {
    TCanvas& canvas = Canvas();
    TRect r = Rect(0, 0, Width(), Height());
    canvas.Brush().SetColor(Color());
    canvas.FillRect(r);
    if (borderStyle_ == TFormBorderStyle::bsSingle)
        Frame3D(canvas, r, clWindowFrame, clWindowFrame, 1);
    PanelBevel(canvas, r, bevelOuter_, bevelWidth_);
    r = r.Inflate(-borderWidth_, -borderWidth_);
    PanelBevel(canvas, r, bevelInner_, bevelWidth_);
    if (Caption().empty())
        return;
    // The background is already filled, so the text is drawn without a brush behind it.
    canvas.Brush().SetStyle(bsClear);
    unsigned flags = DT_SINGLELINE | DT_VCENTER;
    if (alignment_ == taCenter)
        flags |= DT_CENTER;
    else if (alignment_ == taRightJustify)
        flags |= DT_RIGHT;
    canvas.DrawText(Caption(), r, flags);
}

// ---------------------------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 50, 50);
}

void TBevel::DescribeClass(TClassBuilder<TBevel>& c) {
    c.Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
    c.Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}

void TBevel::Paint() {
    TCanvas& canvas = Canvas();
    const TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    // The box shape is framed on this copy, which Frame3D may shrink freely.
    TRect r = ClientRect();
    const int w = Width(), h = Height();
    const auto line = [&](TColor color, TPoint from, TPoint to) {
        canvas.Pen().SetColor(color);
        canvas.MoveTo(from.X, from.Y);
        canvas.LineTo(to.X, to.Y);
    };
    switch (shape_) {
    case bsBox:
        Frame3D(canvas, r, first, second, 1);
        break;
    // Two single-colour frames, the second shifted one pixel right and down, make an etched groove
    // or ridge. On a 50 by 50 bevel the first covers pixels 0 to 48 and the second 1 to 49, each
    // way.
    case bsFrame: {
        TRect outer = Rect(0, 0, w - 1, h - 1);
        Frame3D(canvas, outer, first, first, 1);
        TRect inner = Rect(1, 1, w, h);
        Frame3D(canvas, inner, second, second, 1);
        break;
    }
    case bsTopLine:
        line(first, {0, 0}, {w, 0});
        line(second, {0, 1}, {w, 1});
        break;
    case bsBottomLine:
        // The pair of lines takes the last two pixel rows, h - 2 and h - 1, so that both stay
        // inside the control.
        line(first, {0, h - 2}, {w, h - 2});
        line(second, {0, h - 1}, {w, h - 1});
        break;
    case bsLeftLine:
        line(first, {0, 0}, {0, h});
        line(second, {1, 0}, {1, h});
        break;
    case bsRightLine:
        line(first, {w - 2, 0}, {w - 2, h});
        line(second, {w - 1, 0}, {w - 1, h});
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 105, 105);
    // A change made directly to the bitmap repaints the control too. The handler captures this,
    // which is valid because the bitmap belongs to the image.
    picture_->OnChange = [this](TObject*) {
        Invalidate();
    };
}

TImage::~TImage() = default;

void TImage::DescribeClass(TClassBuilder<TImage>& c) {
    c.Property("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
    c.Property("Center", &TImage::Center, &TImage::SetCenter).Default(false);
    c.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
}

void TImage::SetPicture(const TBitmap* source) {
    picture_->Assign(source);
    // Applied again after the assignment, so that the control's own setting holds whatever the
    // source bitmap had.
    picture_->SetTransparent(transparent_);
    Invalidate();
}

void TImage::SetTransparent(bool v) {
    transparent_ = v;
    picture_->SetTransparent(v);
    Invalidate();
}

// Stretching wins over centring: with stretch_ set the picture fills the client area and center_
// is not looked at. An empty picture draws nothing.
void TImage::Paint() {
    if (picture_->Empty())
        return;
    TCanvas& canvas = Canvas();
    if (stretch_) {
        canvas.StretchDraw(ClientRect(), *picture_);
        return;
    }
    // A picture larger than the control gets a negative origin and loses about the same on both
    // sides: a width of 205 in a control of 105 starts at -50.
    const int x = center_ ? (Width() - picture_->Width()) / 2 : 0;
    const int y = center_ ? (Height() - picture_->Height()) / 2 : 0;
    canvas.Draw(x, y, *picture_);
}

// ---------------------------------------------------------------------------------------------
// TSplitter

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    SetCursor(crHSplit);
}

void TSplitter::DescribeClass(TClassBuilder<TSplitter>& c) {
    c.Property("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled).Default(false);
    c.Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
    c.Property("OnMoved", &TSplitter::OnMoved);
}

// Finds the control that a drag resizes: the first visible sibling with the same alignment whose
// edge meets the splitter exactly. For alLeft its right edge must equal the splitter's left, and
// for alRight its left edge must equal the splitter's right. Returns nullptr without a parent,
// when the alignment gives no side to look at, or when nothing touches.
TControl* TSplitter::FindControl() const {
    TWinControl* parent = Parent();
    if (!parent || Align() == alNone || Align() == alClient)
        return nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || c->Align() != Align() || !c->Visible())
            continue;
        const TRect b = c->BoundsRect();
        const bool touches = (Align() == alLeft && b.Right == Left()) ||
                             (Align() == alRight && b.Left == Left() + Width()) ||
                             (Align() == alTop && b.Bottom == Top()) ||
                             (Align() == alBottom && b.Top == Top() + Height());
        if (touches)
            return c;
    }
    return nullptr;
}

void TSplitter::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
    if (beveled_) {
        TRect r = ClientRect();
        Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
    }
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    inherited::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    // May be nullptr, in which case MouseMove and MouseUp do nothing beyond the inherited
    // handling.
    dragged_ = FindControl();
    // Kept in screen coordinates because the splitter itself moves as its neighbour is resized,
    // which would shift client coordinates in the middle of the drag.
    dragOrigin_ = ClientToScreen({x, y});
    startSize_ = dragged_ ? (Horizontal() ? dragged_->Height() : dragged_->Width()) : 0;
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    inherited::MouseMove(shift, x, y);
    if (!dragged_)
        return;
    const TPoint p = ClientToScreen({x, y});
    // Measured from the start of the drag and added to startSize_, not to the current size, so
    // limits and rounding do not add up over many moves.
    int delta = Horizontal() ? p.Y - dragOrigin_.Y : p.X - dragOrigin_.X;
    // A control on the right or bottom grows as the mouse moves left or up, so the sign is turned
    // round.
    if (Align() == alRight || Align() == alBottom)
        delta = -delta;
    // The control keeps MinSize, and so does what the parent has left for the others.
    const TWinControl* parent = Parent();
    // A parent was present when the drag began, since FindControl returns nullptr without one.
    const int room = Horizontal() ? parent->ClientHeight() : parent->ClientWidth();
    // With a room of 400 and a MinSize of 30 the size stays within 30 to 370, so a start of 100
    // moved by 300 gives 370. The inner max keeps the upper limit from falling below the lower one
    // in a small parent, which std::clamp does not allow; a room of 50 gives 30 for both.
    const int size = std::clamp(startSize_ + delta, minSize_, std::max(minSize_, room - minSize_));
    if (Horizontal())
        dragged_->SetHeight(size);
    else
        dragged_->SetWidth(size);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    inherited::MouseUp(button, shift, x, y);
    if (button == mbLeft && dragged_) {
        // Cleared before the event, so the drag is already over when the handler runs. The event
        // also comes after a press and release without movement, as long as a control was found.
        dragged_ = nullptr;
        OnMoved(this);
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomRadioGroup

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(MakeObject<TItemStrings>(static_cast<TItemListOwner*>(this))) {
}

TCustomRadioGroup::~TCustomRadioGroup() = default;

void TCustomRadioGroup::DescribeClass(TClassBuilder<TCustomRadioGroup>& c) {
    c.Property("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).Default(1);
    c.Property("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex)
        .Default(-1);
    c.Property("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems);
}

// An index out of range selects nothing, stored as -1. Setting the current index again does
// nothing, while a real change updates the buttons first and then calls Click, whether it came
// from the user or from code.
void TCustomRadioGroup::SetItemIndex(int index) {
    if (index < -1 || index >= items_->Count())
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    ShowItemIndex();
    Click();
}

// Makes the buttons match itemIndex_; with -1 none is checked. The flag is up while this runs, so
// that click events set off by SetChecked are dropped in ButtonClicked and do not change the index
// again.
void TCustomRadioGroup::ShowItemIndex() {
    updatingButtons_ = true;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->SetChecked(static_cast<int>(i) == itemIndex_);
    updatingButtons_ = false;
}

void TCustomRadioGroup::SetColumns(int v) {
    // At least one column, as ArrangeButtons divides by this number.
    columns_ = std::clamp(v, 1, 16);
    ArrangeButtons();
}

// Brings the buttons in line with the item list. Existing buttons are reused and only the surplus
// at the end is deleted or the shortfall added, so every caption is written again afterwards
// because the items may have shifted.
void TCustomRadioGroup::RebuildButtons() {
    const int count = items_->Count();
    while (static_cast<int>(buttons_.size()) > count) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < count) {
        auto* button = NewComponent<TRadioButton>(this);
        button->SetParent(this);
        button->OnClick = [this, button](TObject*) {
            ButtonClicked(button);
        };
        buttons_.push_back(button);
    }
    for (int i = 0; i < count; ++i)
        buttons_[static_cast<std::size_t>(i)]->SetCaption(items_->Get(i));
    // A selection beyond the end is dropped here without a call to Click, unlike in SetItemIndex.
    if (itemIndex_ >= count)
        itemIndex_ = -1;
    ShowItemIndex();
    ArrangeButtons();
}

void TCustomRadioGroup::ItemDeleted(int index) {
    // The index is adjusted before the rebuild, which checks it against the new count and shows it
    // on the buttons.
    itemIndex_ = ItemIndexAfterDelete(itemIndex_, index);
    RebuildButtons();
}

void TCustomRadioGroup::ItemChanged(int index) {
    // Needs a button for the item already; at raises std::out_of_range for an index without one.
    buttons_.at(static_cast<std::size_t>(index))->SetCaption(items_->Get(index));
}

void TCustomRadioGroup::ItemsCleared() {
    itemIndex_ = -1;
    RebuildButtons();
}

// Fills the columns from top to bottom, then left to right. Five items in two columns make three
// rows, so items 0 to 2 stand in the first column and items 3 and 4 in the second.
void TCustomRadioGroup::ArrangeButtons() {
    if (buttons_.empty())
        return;
    const TRect area = ClientRect();
    const int count = static_cast<int>(buttons_.size());
    // Division rounded up, so a partly filled last column still has its place: (5 + 2 - 1) / 2 is
    // 3.
    const int rows = (count + columns_ - 1) / columns_;
    const int columnWidth = std::max(1, (area.Width() - 8) / columns_);
    const int rowHeight = std::max(1, area.Height() / std::max(1, rows));
    for (int i = 0; i < count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        // Each button is 17 high and centred in its row: a row height of 35 puts it 9 below the
        // row's top.
        buttons_[static_cast<std::size_t>(i)]->SetBounds(
            area.Left + 6 + column * columnWidth, area.Top + row * rowHeight + (rowHeight - 17) / 2,
            columnWidth - 2, 17);
    }
}

// Handles a click on one of the buttons. Clicks caused by ShowItemIndex and those that leave the
// button unchecked are ignored; the rest become an index by the button's position in the list.
void TCustomRadioGroup::ButtonClicked(TRadioButton* button) {
    if (updatingButtons_ || !button->Checked())
        return;
    const auto it = std::find(buttons_.begin(), buttons_.end(), button);
    const int index = static_cast<int>(it - buttons_.begin());
    if (!CanModify()) {
        // The button has already checked itself, so when the change is refused the old selection
        // must be put back on view.
        ShowItemIndex();
        return;
    }
    SetItemIndex(index);
}

void TCustomRadioGroup::BoundsChanged(int oldWidth, int oldHeight) {
    inherited::BoundsChanged(oldWidth, oldHeight);
    ArrangeButtons();
}

void TCustomRadioGroup::FontChanged() {
    inherited::FontChanged();
    ArrangeButtons();
}

// ---------------------------------------------------------------------------------------------
// TScrollBox

namespace {
constexpr int ScrollBarSize = 16;
}

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 185, 41);
    SetTabStop(true);
}

void TScrollBox::DescribeClass(TClassBuilder<TScrollBox>&) {
}

// Creates the two bars as Qt children of the box's widget, which deletes them with itself. They
// start hidden until UpdateScrollBars finds a need for them.
QWidget* TScrollBox::CreateWidget() {
    QWidget* widget = inherited::CreateWidget();
    horzBar_ = new QScrollBar(Qt::Horizontal, widget);
    vertBar_ = new QScrollBar(Qt::Vertical, widget);
    for (QScrollBar* bar : {horzBar_, vertBar_}) {
        bar->hide();
        ui_detail::ConnectGuarded(bar, &QScrollBar::valueChanged, this, [this] {
            // Values set by the code itself under a TSyncGuard are not taken as scrolling by the
            // user.
            if (!WidgetSyncing())
                ScrollTo(horzBar_->value(), vertBar_->value());
        });
    }
    return widget;
}

// The box without the strips taken by its bars. Before the widget exists there are no bars and the
// whole area counts.
TRect TScrollBox::ClientRect() const {
    TRect r = Rect(0, 0, Width(), Height());
    // The test is isHidden and not isVisible because Qt reports a widget as not visible while a
    // parent is hidden, which would change the layout before the window is shown.
    if (vertBar_ && !vertBar_->isHidden())
        r.Right = std::max(0, r.Right - ScrollBarSize);
    if (horzBar_ && !horzBar_->isHidden())
        r.Bottom = std::max(0, r.Bottom - ScrollBarSize);
    return r;
}

// The size of the content, measured from its unscrolled origin. Only visible children without
// alignment count, since aligned ones are fitted to the client area.
TPoint TScrollBox::ChildExtent() const {
    TPoint extent{0, 0};
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (!c->Visible() || c->Align() != alNone)
            continue;
        // Scrolling has already moved the children, so the offset is added back: a child at -20
        // with width 100 and an offset of 50 reaches to 130.
        extent.X = std::max(extent.X, c->Left() + c->Width() + horz_);
        extent.Y = std::max(extent.Y, c->Top() + c->Height() + vert_);
    }
    return extent;
}

void TScrollBox::UpdateScrollBars() {
    if (!horzBar_)
        return;
    // Setting a range can change a bar's value and make it signal; the guard keeps that from
    // scrolling the box halfway through the update.
    TSyncGuard guard(*this);
    const TPoint extent = ChildExtent();
    const bool needVert = extent.Y > Height();
    // A vertical bar narrows the view and can make the horizontal one necessary: in a box 185
    // wide, content of 175 fits alone but not in the 169 left beside the bar.
    const bool needHorz = extent.X > Width() - (needVert ? ScrollBarSize : 0);
    const int clientWidth = Width() - (needVert ? ScrollBarSize : 0);
    const int clientHeight = Height() - (needHorz ? ScrollBarSize : 0);
    horzBar_->setVisible(needHorz);
    vertBar_->setVisible(needVert || extent.Y > clientHeight);
    horzBar_->setGeometry(0, Height() - ScrollBarSize, clientWidth, ScrollBarSize);
    vertBar_->setGeometry(Width() - ScrollBarSize, 0, ScrollBarSize, clientHeight);
    // The largest offset brings the content's far edge to the edge of the view: an extent of 300
    // in a width of 169 gives 131.
    horzBar_->setRange(0, std::max(0, extent.X - clientWidth));
    vertBar_->setRange(0, std::max(0, extent.Y - clientHeight));
    horzBar_->setPageStep(std::max(1, clientWidth));
    vertBar_->setPageStep(std::max(1, clientHeight));
    // Qt places newer child widgets on top, so the bars are lifted above them.
    horzBar_->raise();
    vertBar_->raise();
    // Pulls the offset back when the content shrank or the box grew, so that no empty space stays
    // in view past the end.
    ScrollTo(std::min(horz_, horzBar_->maximum()), std::min(vert_, vertBar_->maximum()));
}

// Moves the unaligned children by the difference between the old and new offsets, so going from 0
// to 30 shifts them 30 to the left. Aligned children stay where they are. The bars are set last,
// under the guard, to follow scrolling that did not start from them.
void TScrollBox::ScrollTo(int horz, int vert) {
    const int dx = horz_ - horz;
    const int dy = vert_ - vert;
    if (dx == 0 && dy == 0)
        return;
    horz_ = horz;
    vert_ = vert;
    // Alignment is held back while the children move, so the parent does not lay itself out again
    // for each of them.
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() == alNone)
            c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
    EnableAlign();
    if (horzBar_) {
        TSyncGuard guard(*this);
        horzBar_->setValue(horz_);
        vertBar_->setValue(vert_);
    }
}

// Positive amounts move the content right and down, which lowers the offsets: from 50, a dx of 20
// gives 30 and a dx of 80 stops at 0.
void TScrollBox::ScrollBy(int dx, int dy) {
    ScrollTo(std::max(0, horz_ - dx), std::max(0, vert_ - dy));
}

void TScrollBox::ScrollInView(TControl* control) {
    if (!control || !ContainsControl(control) || control == this)
        return;
    const TRect client = ClientRect();
    int horz = horz_, vert = vert_;
    // A control cut off on the left has a negative position, so adding it lowers the offset just
    // enough: an offset of 50 and a left of -20 give 30.
    if (control->Left() < 0)
        horz += control->Left();
    else if (control->Left() + control->Width() > client.Right)
        horz += std::min(control->Left(), control->Left() + control->Width() - client.Right);
    if (control->Top() < 0)
        vert += control->Top();
    else if (control->Top() + control->Height() > client.Bottom)
        vert += std::min(control->Top(), control->Top() + control->Height() - client.Bottom);
    ScrollTo(std::max(0, horz), std::max(0, vert));
}

void TScrollBox::BoundsChanged(int oldWidth, int oldHeight) {
    inherited::BoundsChanged(oldWidth, oldHeight);
    // A new size changes which bars are needed, their places and how far the box can scroll.
    UpdateScrollBars();
}

} // namespace platform
