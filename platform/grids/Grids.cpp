/*
 * Draws and runs a grid whose columns and rows each have their own size, with fixed leading lines,
 * scrolling, a current cell, a selection and an in-place editor. TAxis turns the size arrays into
 * positions, from which hit testing, cell rectangles and scroll limits are computed. Keys and
 * clicks on cells end in FocusCell, which asks SelectCell, commits the editor's text, moves
 * current_ and scrolls to it. One editor control, made on first use, serves the cells in turn:
 * editorMode_ says that it is in use and editorCell_ which cell it belongs to, and its text goes
 * back through CommitEditorText.
 */
#include "platform/grids/Grids.h"

#include "platform/ui/detail/ControlWidget.h"
#include "platform/ui/detail/Guarded.h"
#include "platform/ui/detail/QtText.h"

#include <QEvent>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace platform {

namespace {

// ClientRect subtracts this thickness and the bars are laid out with it, so both sides must use
// the same value.
constexpr int ScrollBarThickness = 17;
// How near a grid line the mouse must be to size a line.
constexpr int SizingMargin = 3;
// A line may shrink to nothing, but it still counts as a line and keeps its grid line.
constexpr int MinLineSize = 0;

} // namespace

// Where the lines of one axis lie: the fixed ones from 0, the scrolling ones from the first
// shown, each followed by its grid line.
struct TCustomGrid::TAxis {
    // Held by reference, while the three numbers below are copies. An axis is therefore a
    // short-lived view: build a new one with Axis() after the fixed count, the first line or the
    // options change.
    const std::vector<int>& Sizes;
    int Fixed;
    int First;
    int Line;

    // Includes the grid line after the last fixed line: one fixed line of 64 with a grid line of 1
    // gives 65, which is where the first scrolling line starts.
    int FixedExtent() const {
        int extent = 0;
        for (int i = 0; i < Fixed && i < static_cast<int>(Sizes.size()); ++i)
            extent += Sizes[static_cast<size_t>(i)] + Line;
        return extent;
    }
    // The start of a line; -1 when it is scrolled out (before the first shown).
    int Start(int index) const {
        if (index < 0 || index >= static_cast<int>(Sizes.size()))
            return -1;
        int pos = 0;
        if (index < Fixed) {
            for (int i = 0; i < index; ++i)
                pos += Sizes[static_cast<size_t>(i)] + Line;
            return pos;
        }
        if (index < First)
            return -1;
        pos = FixedExtent();
        for (int i = First; i < index; ++i)
            pos += Sizes[static_cast<size_t>(i)] + Line;
        return pos;
    }
    // The line under a position (its grid line counts with it); -1 beyond the last.
    int At(int pos) const {
        if (pos < 0)
            return -1;
        int start = 0;
        const int count = static_cast<int>(Sizes.size());
        for (int i = 0; i < Fixed && i < count; ++i) {
            start += Sizes[static_cast<size_t>(i)] + Line;
            if (pos < start)
                return i;
        }
        for (int i = First; i < count; ++i) {
            start += Sizes[static_cast<size_t>(i)] + Line;
            if (pos < start)
                return i;
        }
        return -1;
    }
    // Scrolling lines from First that fit whole in an extent.
    int WholeCount(int extent) const {
        int pos = FixedExtent();
        int n = 0;
        for (int i = First; i < static_cast<int>(Sizes.size()); ++i) {
            // The size is tested before the grid line is added, so a line counts as whole even if
            // only its grid line is cut off. With lines of 64, a grid line of 1 and one fixed
            // line, an extent of 194 holds two: they end at 129 and 194.
            pos += Sizes[static_cast<size_t>(i)];
            if (pos > extent)
                break;
            pos += Line;
            ++n;
        }
        return n;
    }
    // The largest first line that still shows the last line whole.
    int MaxFirst(int extent) const {
        const int count = static_cast<int>(Sizes.size());
        int room = extent - FixedExtent();
        int first = count;
        while (first - 1 >= Fixed && room >= Sizes[static_cast<size_t>(first - 1)]) {
            room -= Sizes[static_cast<size_t>(first - 1)] + Line;
            --first;
        }
        // When not even the last line fits, first is still count, and the clamp makes the last
        // line the first shown. With no scrolling lines the result is Fixed.
        return std::clamp(first, Fixed, std::max(Fixed, count - 1));
    }
    int Total() const {
        return std::accumulate(Sizes.begin(), Sizes.end(), 0) +
               Line * static_cast<int>(Sizes.size());
    }
};

namespace {

bool IsNavigationKey(Word key) {
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return false;
    }
}

using THintAt = std::function<bool(TPoint, GridHintRequest&)>;

// Answers a tooltip event of the grid's widget or of a child lying at Offset in it: true when
// the grid decided about the hint.
bool ShowGridHint(const THintAt& hintAt, QWidget* widget, const QPoint& pos, TPoint offset) {
    // The grid answers in its own coordinates, so the child's offset is added to the question and
    // taken off the area again. For an editor at (65, 25), a mouse at (3, 4) in it asks about (68,
    // 29).
    GridHintRequest request;
    if (!hintAt || !hintAt({pos.x() + offset.X, pos.y() + offset.Y}, request))
        return false;
    if (request.Show && !request.Text.empty())
        QToolTip::showText(QPoint(request.ScreenPos.X, request.ScreenPos.Y),
                           ui_detail::ToQString(request.Text), widget,
                           QRect(request.Area.Left - offset.X, request.Area.Top - offset.Y,
                                 request.Area.Width(), request.Area.Height()));
    else
        QToolTip::hideText();
    // Also true when the grid chose to show nothing, so that the caller does not go on to another
    // tooltip.
    return true;
}

// The in-place editor's tooltips: the grid answers them as for the cell under the editor.
class EditorHintFilter : public QObject {
public:
    // The filter is a Qt child of the widget it watches and is deleted with it, so nobody has to
    // keep a pointer to it.
    EditorHintFilter(QWidget& widget, TControl& editor, THintAt hintAt)
        : QObject(&widget), editor_(editor), hintAt_(std::move(hintAt)) {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        return ui_detail::RunGuarded(&editor_, true, [&] {
            return ShowGridHint(hintAt_, static_cast<QWidget*>(watched),
                                static_cast<QHelpEvent*>(event)->pos(),
                                {editor_.Left(), editor_.Top()});
        });
    }

private:
    TControl& editor_;
    THintAt hintAt_;
};

// The grid's widget: the control's painting widget with the two scroll bars on it, the wheel
// turned into rows and the hints asked of the grid.
class TGridWidget : public ui_detail::TControlWidget {
public:
    TGridWidget(TWinControl& control, std::function<void(int)> wheel, THintAt hintAt)
        : TControlWidget(control), grid_(control), wheel_(std::move(wheel)),
          hintAt_(std::move(hintAt)) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip && ui_detail::RunGuarded(&grid_, true, [&] {
                return ShowGridHint(hintAt_, this, static_cast<QHelpEvent*>(event)->pos(), {});
            }))
            return true;
        return TControlWidget::event(event);
    }
    void wheelEvent(QWheelEvent* event) override {
        // Qt reports 120 units for one notch of a common wheel, positive when turned away from the
        // user, so 240 becomes 2 steps.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0 && wheel_)
            ui_detail::RunGuarded(&grid_, [&] { wheel_(steps); });
        // Accepted even when nothing scrolled, so that the event does not travel on to a parent
        // widget.
        event->accept();
    }

private:
    TWinControl& grid_;
    std::function<void(int)> wheel_;
    THintAt hintAt_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TInplaceEdit

KOVI_REGISTER_CLASS(TInplaceEdit);

// With an owner that is not a grid, grid_ is null and the key methods treat the control as a plain
// masked edit.
TInplaceEdit::TInplaceEdit(TComponent* owner) : TCustomMaskEdit(owner) {
    grid_ = dynamic_cast<TCustomGrid*>(owner);
    SetVisible(false);
}

void TInplaceEdit::Load(const String& text) {
    // Set before SetText, so that a change notice raised during loading compares the text with
    // itself and is not taken for typing.
    loadedText_ = text;
    SetText(text);
    // Through a mask the text may read otherwise than it was given.
    loadedText_ = Text();
    SetModified(false);
    SelectAll();
}

// Decides which keys leave the editor. The arrows and Home or End do so only when the caret is
// already at that end with nothing selected. Since Load selects the whole text, the first Left or
// Right in a non-empty cell stays in the edit; in an empty one it moves to the next cell at once.
bool TInplaceEdit::IsGridKey(Word key, TShiftState shift) const {
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
    case VK_RETURN:
        return true;
    case VK_TAB:
        return !shift.Contains(ssAlt);
    case VK_LEFT:
    case VK_HOME:
        return SelStart() == 0 && SelLength() == 0;
    case VK_RIGHT:
    case VK_END:
        return SelStart() >= static_cast<int>(Text().size()) && SelLength() == 0;
    // Insert with a modifier stays with the edit, where Shift+Insert is the usual paste key.
    case VK_INSERT:
        return shift.Empty();
    default:
        return false;
    }
}

void TInplaceEdit::KeyDown(Word& key, TShiftState shift) {
    if (!grid_) {
        inherited::KeyDown(key, shift);
        return;
    }
    if (IsGridKey(key, shift)) {
        // The grid's full key handling runs, its key event included. Clearing the key afterwards
        // keeps the edit from moving its caret as well.
        grid_->KeyDown(key, shift);
        key = 0;
        return;
    }
    // Other keys reach the grid's handlers and then the edit.
    grid_->OnKeyDown(grid_, key, shift);
    // A grid handler that cleared the key has used it up, and the edit must not see it.
    if (key != 0)
        inherited::KeyDown(key, shift);
}

void TInplaceEdit::KeyPress(char& key) {
    if (grid_) {
        // The grid sees the character first. As editorMode_ is set while the editor is in use,
        // TCustomGrid::KeyPress then stops after the inherited handling and does not open the
        // editor again.
        grid_->KeyPress(key);
        const bool typed = static_cast<unsigned char>(key) >= 0x20 || key == '\b';
        // A cell that may not be modified drops typing and Backspace alike. Backspace skips the
        // check for accepted characters, because it removes text and adds none.
        if (typed && (!grid_->CanEditModify() || (key != '\b' && !grid_->CanEditAcceptKey(key))))
            key = 0;
        // Enter, Escape and Tab have done their work in KeyDown; their characters must not reach
        // the edit.
        if (key == '\r' || key == '\x1b' || key == '\t')
            key = 0;
    }
    if (key != 0)
        inherited::KeyPress(key);
}

void TInplaceEdit::Change() {
    inherited::Change();
    // Only a text that differs from the loaded one counts as an edit, so loading a cell does not
    // tell the grid that the user has typed.
    if (grid_ && Visible() && TextChangedSinceLoad())
        grid_->EditorTextChanged();
}

// Must use the same test as KeyDown: a key claimed here is one that KeyDown passes to the grid.
bool TInplaceEdit::WantsKey(Word key, TShiftState shift) const {
    return grid_ && IsGridKey(key, shift);
}

// ---------------------------------------------------------------------------------------------
// TCustomGrid

KOVI_REGISTER_CLASS(TCustomGrid);

void TCustomGrid::DescribeClass(TClassBuilder<TCustomGrid>& c) {
    // The defaults for ColCount and RowCount repeat the five lines the constructor creates, so
    // change them together.
    c.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5);
    c.Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5);
    c.Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1);
    c.Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1);
    c.Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth)
        .Default(64);
    c.Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight,
               &TCustomGrid::SetDefaultRowHeight)
        .Default(24);
    c.Property("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth)
        .Default(1);
    c.Property("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor);
    c.Property("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars);
    c.Property("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing)
        .Default(true);
    c.Property("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions);
    c.Property("OnDrawCell", &TCustomGrid::OnDrawCell);
    c.Property("OnSelectCell", &TCustomGrid::OnSelectCell);
    c.Property("OnTopLeftChanged", &TCustomGrid::OnTopLeftChanged);
    c.Property("OnColumnMoved", &TCustomGrid::OnColumnMoved);
    c.Property("OnRowMoved", &TCustomGrid::OnRowMoved);
    c.Property("OnGetEditText", &TCustomGrid::OnGetEditText);
    c.Property("OnSetEditText", &TCustomGrid::OnSetEditText);
}

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    colWidths_.assign(5, defaultColWidth_);
    rowHeights_.assign(5, defaultRowHeight_);
    // Holds one entry per column, in parallel with colWidths_; SetLineCount resizes both and
    // MoveColumn reorders both.
    tabStops_.assign(5, true);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

QWidget* TCustomGrid::CreateWidget() {
    auto* widget = new TGridWidget(
        *this, [this](int steps) { MouseWheel(steps); },
        [this](TPoint point, GridHintRequest& request) { return HintAt(point, request); });
    widget->setFocusPolicy(Qt::StrongFocus);
    // The bars are children of the widget, which deletes them. Before the widget exists there are
    // no bars, and ScrollBarExtent and UpdateScrollBars cope with that.
    hScroll_ = new QScrollBar(Qt::Horizontal, widget);
    vScroll_ = new QScrollBar(Qt::Vertical, widget);
    hScroll_->hide();
    vScroll_->hide();
    hScroll_->setFocusPolicy(Qt::NoFocus);
    vScroll_->setFocusPolicy(Qt::NoFocus);
    ui_detail::ConnectGuarded(hScroll_, &QScrollBar::valueChanged, this, [this](int value) {
        // The flag is set while the grid itself writes to the bars; without it those writes would
        // come back as scrolling by the user. Bar value 0 means the first scrolling column, so the
        // fixed ones are added.
        if (!updatingScrollBars_)
            SetLeftCol(value + fixedCols_);
    });
    ui_detail::ConnectGuarded(vScroll_, &QScrollBar::valueChanged, this, [this](int value) {
        // Without goThumbTracking a dragged thumb does not scroll; the sliderReleased connection
        // below then scrolls once to the final position.
        if (!updatingScrollBars_ &&
            (options_.Contains(goThumbTracking) || !vScroll_->isSliderDown()))
            VerticalScrolled(value);
    });
    ui_detail::ConnectGuarded(vScroll_, &QScrollBar::sliderReleased, this, [this] {
        if (!updatingScrollBars_)
            VerticalScrolled(vScroll_->value());
    });
    UpdateScrollBars();
    return widget;
}

TCustomGrid::TAxis TCustomGrid::Axis(bool columns) const {
    if (columns)
        return {colWidths_, fixedCols_, leftCol_,
                options_.Contains(goVertLine) ? gridLineWidth_ : 0};
    return {rowHeights_, fixedRows_, topRow_, options_.Contains(goHorzLine) ? gridLineWidth_ : 0};
}

int TCustomGrid::ScrollBarExtent(bool vertical) const {
    const QScrollBar* bar = vertical ? vScroll_ : hScroll_;
    // isHidden is used and not isVisible, because a child widget is not visible in Qt until its
    // window is shown. The layout is thus right before the form appears.
    return bar && !bar->isHidden() ? ScrollBarThickness : 0;
}

TRect TCustomGrid::ClientRect() const {
    return Rect(0, 0, std::max(0, Width() - ScrollBarExtent(true)),
                std::max(0, Height() - ScrollBarExtent(false)));
}

void TCustomGrid::SetBounds(int left, int top, int width, int height) {
    TCustomControl::SetBounds(left, top, width, height);
}

void TCustomGrid::BoundsChanged(int oldWidth, int oldHeight) {
    TCustomControl::BoundsChanged(oldWidth, oldHeight);
    // The bars come first because they decide the client area; the first lines are then clamped to
    // that area, and the editor is placed last, over the final cell position.
    UpdateScrollBars();
    ClampTopLeft();
    PlaceEditor();
}

void TCustomGrid::UpdateScrollBars() {
    if (!hScroll_ || !vScroll_)
        return;
    updatingScrollBars_ = true;
    const int vLine = options_.Contains(goVertLine) ? gridLineWidth_ : 0;
    const int hLine = options_.Contains(goHorzLine) ? gridLineWidth_ : 0;
    const TAxis cols{colWidths_, fixedCols_, fixedCols_, vLine};
    const TAxis rows{rowHeights_, fixedRows_, fixedRows_, hLine};
    // Each bar takes room from the other axis, so the answers depend on each other: when the
    // horizontal bar is needed, the rows have 17 pixels less to fit in.
    bool needH = (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) && cols.Total() > Width();
    bool needV = (scrollBars_ == ssVertical || scrollBars_ == ssBoth) &&
                 rows.Total() > Height() - (needH ? ScrollBarThickness : 0);
    // The vertical bar may bring in the horizontal one. Columns totalling 310 fit a width of 320,
    // but with the vertical bar only 303 remain, and the horizontal bar is needed too.
    if (!needH && needV)
        needH = (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) &&
                cols.Total() > Width() - ScrollBarThickness;
    // Visibility is set before anything is measured, since ClientRect, MaxLeftCol and
    // VisibleColCount below all subtract the bars that are shown.
    hScroll_->setVisible(needH);
    vScroll_->setVisible(needV);
    const TRect client = ClientRect();
    hScroll_->setGeometry(0, client.Bottom, client.Right, ScrollBarThickness);
    vScroll_->setGeometry(client.Right, 0, ScrollBarThickness, client.Bottom);
    hScroll_->setRange(0, std::max(0, MaxLeftCol() - fixedCols_));
    hScroll_->setPageStep(std::max(1, VisibleColCount()));
    // The bars count from the first scrolling line: with 2 fixed columns, a first column of 5 is
    // bar value 3.
    hScroll_->setValue(leftCol_ - fixedCols_);
    vScroll_->setRange(0, std::max(0, MaxTopRow() - fixedRows_));
    vScroll_->setPageStep(std::max(1, VisibleRowCount()));
    vScroll_->setValue(topRow_ - fixedRows_);
    updatingScrollBars_ = false;
}

void TCustomGrid::SetVerticalScrollBar(bool visible, int maximum, int position, int page) {
    if (!vScroll_)
        return;
    // Here the range comes from the caller and not from the rows. TCustomGrid::UpdateScrollBars
    // would write the row range again, so a derived grid that uses this has to override that
    // method as well.
    updatingScrollBars_ = true;
    const bool wanted = visible && (scrollBars_ == ssVertical || scrollBars_ == ssBoth);
    if (wanted != !vScroll_->isHidden()) {
        vScroll_->setVisible(wanted);
        // Showing or hiding the vertical bar changes the client width, so the horizontal bar must
        // be laid out again.
        const TRect client = ClientRect();
        hScroll_->setGeometry(0, client.Bottom, client.Right, ScrollBarThickness);
    }
    const TRect client = ClientRect();
    vScroll_->setGeometry(client.Right, 0, ScrollBarThickness, client.Bottom);
    vScroll_->setRange(0, std::max(0, maximum));
    vScroll_->setPageStep(std::max(1, page));
    vScroll_->setValue(position);
    updatingScrollBars_ = false;
}

void TCustomGrid::ResizeLines(std::vector<int>& lines, int count, int size) {
    lines.resize(static_cast<size_t>(std::max(0, count)), size);
}

void TCustomGrid::SetLineCount(bool columns, int count) {
    // At least one line remains: a count of 0 becomes 1.
    count = std::max(count, 1);
    std::vector<int>& sizes = columns ? colWidths_ : rowHeights_;
    const int old = static_cast<int>(sizes.size());
    if (count == old)
        return;
    // This member pointer picks X or Y of a coordinate, so that the same code serves both axes.
    int TGridCoord::*coord = columns ? &TGridCoord::X : &TGridCoord::Y;
    // The editor closes before the lines are cut, so its text is committed while its cell still
    // exists.
    if (editorMode_ && editorCell_.*coord >= count)
        HideEditor();
    ResizeLines(sizes, count, columns ? defaultColWidth_ : defaultRowHeight_);
    if (columns)
        tabStops_.resize(static_cast<size_t>(count), true);
    int& fixed = columns ? fixedCols_ : fixedRows_;
    // At least one scrolling line has to remain, or the clamps below would get a lower bound above
    // the upper one. With 3 fixed lines, a new count of 2 leaves 1 fixed.
    fixed = std::min(fixed, count - 1);
    current_.*coord = std::clamp(current_.*coord, fixed, count - 1);
    anchor_.*coord = std::clamp(anchor_.*coord, fixed, count - 1);
    ClampTopLeft();
    UpdateScrollBars();
    // Receives the old column and row counts; for the axis that did not change this is the present
    // count.
    SizeChanged(columns ? old : ColCount(), columns ? RowCount() : old);
    Invalidate();
}

void TCustomGrid::SetColCount(int count) {
    SetLineCount(true, count);
}
void TCustomGrid::SetRowCount(int count) {
    SetLineCount(false, count);
}

void TCustomGrid::SetFixedLines(bool columns, int count) {
    const int lines = columns ? ColCount() : RowCount();
    if (count < 0 || count >= lines)
        throw EInvalidOperation(columns ? "Fixed column count must be less than column count"
                                        : "Fixed row count must be less than row count");
    int TGridCoord::*coord = columns ? &TGridCoord::X : &TGridCoord::Y;
    (columns ? fixedCols_ : fixedRows_) = count;
    int& first = columns ? leftCol_ : topRow_;
    // The first shown line, the current cell and the anchor must not lie among the fixed lines.
    // Going from 1 to 3 fixed columns moves a current column of 1 to 3, without asking SelectCell.
    first = std::max(first, count);
    current_.*coord = std::max(current_.*coord, count);
    anchor_.*coord = std::max(anchor_.*coord, count);
    ClampTopLeft();
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedCols(int count) {
    SetFixedLines(true, count);
}
void TCustomGrid::SetFixedRows(int count) {
    SetFixedLines(false, count);
}

void TCustomGrid::SetColWidths(int col, int width) {
    int& w = colWidths_.at(static_cast<size_t>(col));
    // Dragging a border past the start of its column asks for a negative width, which becomes 0
    // here.
    width = std::max(width, MinLineSize);
    if (w == width)
        return;
    w = width;
    ColWidthsChanged();
}

void TCustomGrid::SetRowHeights(int row, int height) {
    int& h = rowHeights_.at(static_cast<size_t>(row));
    height = std::max(height, MinLineSize);
    if (h == height)
        return;
    h = height;
    RowHeightsChanged();
}

void TCustomGrid::ColWidthsChanged() {
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = std::max(width, MinLineSize);
    // Overwrites widths that were set for single columns, so a new default has to be set before
    // them.
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = std::max(height, MinLineSize);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int width) {
    gridLineWidth_ = std::max(width, 0);
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

void TCustomGrid::SetTabStops(int col, bool stop) {
    tabStops_.at(static_cast<size_t>(col)) = stop;
}

void TCustomGrid::SetFixedColor(TColor color) {
    fixedColor_ = color;
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle style) {
    scrollBars_ = style;
    UpdateScrollBars();
}

void TCustomGrid::SetOptions(TGridOptions options) {
    if (options_ == options)
        return;
    options_ = options;
    // Tested against the new options: neither row selection nor a grid without goEditing can keep
    // an open editor. Closing it commits its text.
    if (options_.Contains(goRowSelect) || !options_.Contains(goEditing))
        HideEditor();
    // Without range selection the anchor follows the current cell, or an old range would stay
    // selected.
    if (!options_.Contains(goRangeSelect))
        anchor_ = current_;
    UpdateScrollBars();
    if (options_.Contains(goAlwaysShowEditor) && options_.Contains(goEditing))
        ShowEditor();
    Invalidate();
}

int TCustomGrid::FixedWidth() const {
    return Axis(true).FixedExtent();
}

int TCustomGrid::FixedHeight() const {
    return Axis(false).FixedExtent();
}

int TCustomGrid::MaxLeftCol() const {
    return Axis(true).MaxFirst(ClientWidth());
}

int TCustomGrid::MaxTopRow() const {
    return Axis(false).MaxFirst(ClientHeight());
}

int TCustomGrid::VisibleColCount() const {
    if (ColCount() <= fixedCols_)
        return 0;
    const int n = Axis(true).WholeCount(ClientWidth());
    // Even a column wider than the grid counts as one, so paging always moves on by at least one
    // line. Zero means that there are no scrolling columns.
    return std::max(1, n);
}

int TCustomGrid::VisibleRowCount() const {
    if (RowCount() <= fixedRows_)
        return 0;
    const int n = Axis(false).WholeCount(ClientHeight());
    return std::max(1, n);
}

void TCustomGrid::ClampTopLeft() {
    const int left = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    const int top = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    // Both first lines are corrected before the single notice, so OnTopLeftChanged does not see
    // one corrected and the other not.
    if (left != leftCol_ || top != topRow_) {
        leftCol_ = left;
        topRow_ = top;
        TopLeftChanged();
    }
}

void TCustomGrid::SetLeftCol(int col) {
    col = std::clamp(col, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    if (col == leftCol_)
        return;
    leftCol_ = col;
    TopLeftChanged();
}

void TCustomGrid::SetTopRow(int row) {
    row = std::clamp(row, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    if (row == topRow_)
        return;
    topRow_ = row;
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
    OnTopLeftChanged(this);
}

void TCustomGrid::SizeChanged(int, int) {
}

void TCustomGrid::ScrollIntoView(int col, int row) {
    // Fixed columns do not scroll and need nothing. Otherwise the first jump assumes that as many
    // columns fit after it as before: with first column 1 and 4 visible, column 6 leads to 1 + (6
    // - 5) + 1 = 3, which shows 3 to 6.
    if (col >= fixedCols_) {
        if (col < leftCol_)
            SetLeftCol(col);
        else if (col >= leftCol_ + VisibleColCount())
            SetLeftCol(leftCol_ + (col - (leftCol_ + VisibleColCount()) + 1));
        // Wide columns: step until the column shows whole or is the first.
        while (col > leftCol_ && col >= leftCol_ + VisibleColCount() && leftCol_ < MaxLeftCol())
            SetLeftCol(leftCol_ + 1);
    }
    if (row >= fixedRows_) {
        if (row < topRow_)
            SetTopRow(row);
        else if (row >= topRow_ + VisibleRowCount())
            SetTopRow(topRow_ + (row - (topRow_ + VisibleRowCount()) + 1));
        // The jump may fall short when row heights differ, so single steps finish the work. The
        // MaxTopRow test is what ends the loop: SetTopRow clamps to that row, and further steps
        // would change nothing.
        while (row > topRow_ && row >= topRow_ + VisibleRowCount() && topRow_ < MaxTopRow())
            SetTopRow(topRow_ + 1);
    }
}

TGridRect TCustomGrid::Selection() const {
    // Row selection ignores the columns of both corners and spans all the scrolling ones.
    if (options_.Contains(goRowSelect))
        return {fixedCols_, std::min(anchor_.Y, current_.Y), ColCount() - 1,
                std::max(anchor_.Y, current_.Y)};
    // The anchor may lie on any side of the current cell: anchor (3, 5) and current (1, 2) give
    // columns 1 to 3 and rows 2 to 5.
    return {std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y),
            std::max(anchor_.X, current_.X), std::max(anchor_.Y, current_.Y)};
}

void TCustomGrid::SetSelection(const TGridRect& selection) {
    const int right = std::clamp(selection.Right, fixedCols_, ColCount() - 1);
    const int bottom = std::clamp(selection.Bottom, fixedRows_, RowCount() - 1);
    FocusCell(std::clamp(selection.Left, fixedCols_, ColCount() - 1),
              std::clamp(selection.Top, fixedRows_, RowCount() - 1), true);
    if (options_.Contains(goRangeSelect) || options_.Contains(goRowSelect)) {
        // The two corners are set and then swapped, so that the current cell is the top left one
        // that FocusCell moved to. A range of columns 1 to 3 and rows 1 to 4 ends with current_ at
        // (1, 1) and anchor_ at (3, 4).
        anchor_ = current_;
        current_ = {right, bottom};
        if (options_.Contains(goRowSelect))
            current_.X = anchor_.X;
        std::swap(anchor_, current_);
    }
    Invalidate();
}

bool TCustomGrid::IsCellSelected(int col, int row) const {
    return Selection().Contains(col, row);
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
    const TRect client = ClientRect();
    if (x < 0 || y < 0 || x >= client.Right || y >= client.Bottom)
        return {-1, -1};
    const int col = Axis(true).At(x);
    const int row = Axis(false).At(y);
    // Either both parts are valid or both are -1: a point beside the last column has no cell, even
    // if it is level with a row.
    if (col < 0 || row < 0)
        return {-1, -1};
    return {col, row};
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
    const TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

TRect TCustomGrid::CellRect(int col, int row) const {
    const int x = Axis(true).Start(col);
    const int y = Axis(false).Start(row);
    const TRect client = ClientRect();
    // The result is empty for a cell that is scrolled out or wholly outside. A cell that is partly
    // visible keeps its full size and may reach past the client edge.
    if (x < 0 || y < 0 || x >= client.Right || y >= client.Bottom)
        return {};
    return Bounds(x, y, ColWidths(col), RowHeights(row));
}

void TCustomGrid::InvalidateCell(int, int) {
    Invalidate();
}
void TCustomGrid::InvalidateRow(int) {
    Invalidate();
}
void TCustomGrid::InvalidateCol(int) {
    Invalidate();
}

// --- Lines ------------------------------------------------------------------------------------

void TCustomGrid::MoveColumn(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= ColCount() || to >= ColCount())
        return;
    // Closes the editor first, so that its text is written to the cell before the columns change
    // places.
    HideEditor();
    const int width = colWidths_[static_cast<size_t>(from)];
    // Since the entry is removed before it is inserted, "to" is its final index in both
    // directions: in A B C D, moving 0 to 2 gives B C A D and moving 3 to 1 gives A D B C.
    colWidths_.erase(colWidths_.begin() + from);
    colWidths_.insert(colWidths_.begin() + to, width);
    const bool stop = tabStops_[static_cast<size_t>(from)];
    tabStops_.erase(tabStops_.begin() + from);
    tabStops_.insert(tabStops_.begin() + to, stop);
    // Called when the widths and tab stops are already in the new order, so an override needs to
    // move only its own data.
    ColumnMoved(from, to);
    Invalidate();
}

void TCustomGrid::MoveRow(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= RowCount() || to >= RowCount())
        return;
    HideEditor();
    const int height = rowHeights_[static_cast<size_t>(from)];
    rowHeights_.erase(rowHeights_.begin() + from);
    rowHeights_.insert(rowHeights_.begin() + to, height);
    RowMoved(from, to);
    Invalidate();
}

void TCustomGrid::DeleteColumn(int col) {
    if (col < 0 || col >= ColCount())
        return;
    // The column goes to the end and the end is cut, so that derived data follow the move.
    MoveColumn(col, ColCount() - 1);
    // The last remaining column cannot go: the move does nothing for it and SetLineCount keeps a
    // count of 1.
    SetColCount(ColCount() - 1);
}

void TCustomGrid::DeleteRow(int row) {
    if (row < 0 || row >= RowCount())
        return;
    MoveRow(row, RowCount() - 1);
    SetRowCount(RowCount() - 1);
}

void TCustomGrid::InsertColumnAt(int col) {
    col = std::clamp(col, 0, ColCount());
    // The new column is added at the end and then moved, so that ColumnMoved reports it to derived
    // grids. With 5 columns, inserting at 2 moves column 5 to 2; inserting at 5 needs no move.
    SetColCount(ColCount() + 1);
    MoveColumn(ColCount() - 1, col);
}

void TCustomGrid::InsertRowAt(int row) {
    row = std::clamp(row, 0, RowCount());
    SetRowCount(RowCount() + 1);
    MoveRow(RowCount() - 1, row);
}

// --- Painting ---------------------------------------------------------------------------------

bool TCustomGrid::DrawsHighlighted(TGridDrawState state) const {
    // The focused cell of a selection keeps its normal colours, which sets it apart from the rest,
    // unless goDrawFocusSelected or row selection asks for the highlight.
    return !state.Contains(gdFixed) && state.Contains(gdSelected) &&
           (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) ||
            options_.Contains(goRowSelect));
}

void TCustomGrid::PrepareCanvas(int, int, TGridDrawState state) {
    TCanvas& canvas = Canvas();
    canvas.Font().Assign(Font());
    if (state.Contains(gdFixed)) {
        canvas.Brush().SetColor(fixedColor_);
    } else if (DrawsHighlighted(state)) {
        canvas.Brush().SetColor(clHighlight);
        canvas.Font().SetColor(clHighlightText);
    } else {
        canvas.Brush().SetColor(Color());
    }
}

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    OnDrawCell(this, col, row, rect, state);
}

void TCustomGrid::DrawGridLines(const TRect& r, bool fixed, int, int) {
    TCanvas& canvas = Canvas();
    // Fixed cells need both options. Paint leaves room for grid lines only with goVertLine and
    // goHorzLine, so the option for fixed cells alone would draw over the next cell.
    const bool vert =
        options_.Contains(fixed ? goFixedVertLine : goVertLine) && options_.Contains(goVertLine);
    const bool horz =
        options_.Contains(fixed ? goFixedHorzLine : goHorzLine) && options_.Contains(goHorzLine);
    if (gridLineWidth_ <= 0)
        return;
    canvas.Brush().SetColor(GridLinesColor(fixed));
    // The vertical line also fills the corner where both lines meet; the horizontal one stops at
    // the cell's right edge.
    if (vert)
        canvas.FillRect(
            Rect(r.Right, r.Top, r.Right + gridLineWidth_, r.Bottom + (horz ? gridLineWidth_ : 0)));
    if (horz)
        canvas.FillRect(Rect(r.Left, r.Bottom, r.Right, r.Bottom + gridLineWidth_));
}

void TCustomGrid::DrawCellFocus(int, int, const TRect& rect) {
    Canvas().DrawFocusRect(rect);
}

void TCustomGrid::PaintCell(int col, int row, const TRect& rect) {
    TCanvas& canvas = Canvas();
    const bool fixed = col < fixedCols_ || row < fixedRows_;
    TGridDrawState state;
    if (fixed) {
        state.Include(gdFixed);
    } else {
        if (IsCellSelected(col, row))
            state.Include(gdSelected);
        if (col == current_.X && row == current_.Y)
            state.Include(gdFocused);
    }
    {
        // Restores the canvas after the cell, so that colours or fonts changed by PrepareCanvas,
        // DrawCell or a handler do not reach the edge, the grid lines or the next cell.
        TCanvasStateGuard guard(canvas);
        PrepareCanvas(col, row, state);
        if (defaultDrawing_)
            canvas.FillRect(rect);
        DrawCell(col, row, rect, state);
    }
    if (fixed && defaultDrawing_) {
        // A raised edge.
        canvas.Pen().SetColor(clBtnHighlight);
        canvas.MoveTo(rect.Left, rect.Bottom - 1);
        canvas.LineTo(rect.Left, rect.Top);
        canvas.LineTo(rect.Right, rect.Top);
        canvas.Pen().SetColor(clBtnShadow);
        canvas.MoveTo(rect.Right - 1, rect.Top);
        canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
        canvas.LineTo(rect.Left - 1, rect.Bottom - 1);
    } else if (state.Contains(gdFocused) && defaultDrawing_ && !options_.Contains(goRowSelect) &&
               !(editorMode_ && editor_ && editor_->Visible())) {
        DrawCellFocus(col, row, rect);
    }
    DrawGridLines(rect, fixed, col, row);
}

void TCustomGrid::Paint() {
    TCanvas& canvas = Canvas();
    const TRect client = ClientRect();
    const int vLine = options_.Contains(goVertLine) ? gridLineWidth_ : 0;
    const int hLine = options_.Contains(goHorzLine) ? gridLineWidth_ : 0;
    std::vector<int> cols;
    std::vector<int> xs;
    int x = 0;
    // Gathers the shown columns and their positions once for all the rows. The steps must agree
    // with TAxis::Start and TAxis::At, or clicks would hit other cells than the painted ones.
    for (int c = 0; c < ColCount() && x < client.Right; ++c) {
        if (c >= fixedCols_ && c < leftCol_)
            continue;
        cols.push_back(c);
        xs.push_back(x);
        x += ColWidths(c) + vLine;
    }
    int y = 0;
    for (int r = 0; r < RowCount() && y < client.Bottom; ++r) {
        if (r >= fixedRows_ && r < topRow_)
            continue;
        for (size_t i = 0; i < cols.size(); ++i)
            PaintCell(cols[i], r, Bounds(xs[i], y, ColWidths(cols[i]), RowHeights(r)));
        y += RowHeights(r) + hLine;
    }
    // The area the cells do not cover.
    canvas.Brush().SetColor(Color());
    // Now x and y are the ends of the painted cells. The strip to their right is filled only down
    // to y, and the one below them takes the full width, so the two do not overlap.
    if (x < client.Right)
        canvas.FillRect(Rect(x, 0, client.Right, std::min(y, client.Bottom)));
    if (y < client.Bottom)
        canvas.FillRect(Rect(0, y, client.Right, client.Bottom));
}

// --- The current cell -------------------------------------------------------------------------

bool TCustomGrid::SelectCell(int col, int row) {
    // Selecting is allowed unless the handler sets this to false, so a grid without a handler
    // permits every cell.
    bool canSelect = true;
    OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

void TCustomGrid::FocusCell(int col, int row, bool moveAnchor) {
    // Callers may pass cells outside the grid, as MoveByKey does; the nearest scrolling cell is
    // taken.
    col = std::clamp(col, fixedCols_, ColCount() - 1);
    row = std::clamp(row, fixedRows_, RowCount() - 1);
    if (options_.Contains(goRowSelect))
        col = current_.X;
    const TGridCoord target{col, row};
    if (target != current_) {
        // A refusal leaves the current cell, the anchor and the editor as they were. The commit
        // comes only after permission and before current_ changes, so the text is written while
        // the old cell is still the current one.
        if (!SelectCell(col, row))
            return;
        if (editorMode_)
            CommitEditorText();
        current_ = target;
    }
    // The anchor stays behind only when the caller extends a range and the options allow ranges.
    if (moveAnchor || !options_.Contains(goRangeSelect))
        anchor_ = current_;
    ScrollIntoView(current_.X, current_.Y);
    if (editorMode_) {
        // An open editor follows the current cell: it closes when the new cell may not be edited,
        // else it is loaded again with the text of that cell.
        if (!MayShowEditor())
            HideEditor();
        else if (editorCell_ != current_)
            UpdateEditor();
    }
    Invalidate();
}

void TCustomGrid::MoveByKey(Word key, TShiftState shift) {
    const bool ctrl = shift.Contains(ssCtrl);
    // The target may leave the grid here, since FocusCell clamps it: Left on the first scrolling
    // column ends on that same column.
    TGridCoord to = current_;
    switch (key) {
    case VK_UP:
        --to.Y;
        break;
    case VK_DOWN:
        ++to.Y;
        break;
    case VK_LEFT:
        --to.X;
        break;
    case VK_RIGHT:
        ++to.X;
        break;
    case VK_PRIOR:
        to.Y -= VisibleRowCount();
        // The window scrolls by the same number of rows as the current cell, which so keeps its
        // place on screen. With 10 visible rows, first row 11 and current row 13, Page Up gives
        // first row 1 and current row 3.
        SetTopRow(topRow_ - VisibleRowCount());
        break;
    case VK_NEXT:
        to.Y += VisibleRowCount();
        SetTopRow(topRow_ + VisibleRowCount());
        break;
    case VK_HOME:
        to.X = fixedCols_;
        if (ctrl)
            to.Y = fixedRows_;
        break;
    case VK_END:
        to.X = ColCount() - 1;
        if (ctrl)
            to.Y = RowCount() - 1;
        break;
    default:
        return;
    }
    const bool extend = shift.Contains(ssShift) && options_.Contains(goRangeSelect);
    FocusCell(to.X, to.Y, !extend);
}

bool TCustomGrid::WantsKey(Word key, TShiftState shift) const {
    if (IsNavigationKey(key))
        return true;
    if (key == VK_TAB)
        return options_.Contains(goTabs) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    // Enter and Escape are claimed only while there is an editor to open, commit or cancel.
    if (key == VK_RETURN || key == VK_ESCAPE)
        return editorMode_ || options_.Contains(goEditing);
    return false;
}

void TCustomGrid::KeyDown(Word& key, TShiftState shift) {
    // The inherited handling runs first; when it clears the key, the grid does not act on it.
    TCustomControl::KeyDown(key, shift);
    if (key != 0)
        GridKeyDown(key, shift);
}

void TCustomGrid::GridKeyDown(Word& key, TShiftState shift) {
    if (IsNavigationKey(key)) {
        MoveByKey(key, shift);
        key = 0;
        return;
    }
    switch (key) {
    case VK_TAB:
        if (options_.Contains(goTabs) && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
            const bool back = shift.Contains(ssShift);
            TGridCoord to = current_;
            // Steps cell by cell, over row ends, until a column with a tab stop is found. In a 5
            // by 5 grid with one fixed column and row, Tab goes from (4, 1) to (1, 2). The count
            // of cells is an upper limit for the steps.
            for (int guard = 0; guard < ColCount() * RowCount(); ++guard) {
                if (back) {
                    if (--to.X < fixedCols_) {
                        to.X = ColCount() - 1;
                        if (--to.Y < fixedRows_) {
                            // Past the first cell there is nothing to go to, so the current cell
                            // is kept; the key still counts as used.
                            to = current_;
                            break;
                        }
                    }
                } else if (++to.X >= ColCount()) {
                    to.X = fixedCols_;
                    if (++to.Y >= RowCount()) {
                        to = current_;
                        break;
                    }
                }
                if (TabStops(to.X))
                    break;
            }
            FocusCell(to.X, to.Y, true);
            key = 0;
        }
        break;
    case VK_F2:
        if (options_.Contains(goEditing)) {
            ShowEditor();
            key = 0;
        }
        break;
    case VK_RETURN:
        // Enter opens and closes the editor in turn. With goAlwaysShowEditor it must stay open, so
        // the branch below only commits its text.
        if (options_.Contains(goEditing) && !options_.Contains(goAlwaysShowEditor)) {
            if (editorMode_)
                HideEditor();
            else
                ShowEditor();
            key = 0;
        } else if (editorMode_) {
            CommitEditorText();
            key = 0;
        }
        break;
    case VK_ESCAPE:
        if (editorMode_ && editor_) {
            // Reset has to come before CancelEdit, because hiding the editor commits a text that
            // differs from the loaded one.
            editor_->Reset();
            CancelEdit();
            key = 0;
        }
        break;
    default:
        break;
    }
}

void TCustomGrid::KeyPress(char& key) {
    TCustomControl::KeyPress(key);
    // While the editor is in use, characters belong to it and must not open it anew.
    if (key == 0 || editorMode_)
        return;
    const bool printable = static_cast<unsigned char>(key) >= 0x20 || key == '\b';
    if (printable && options_.Contains(goEditing) && CanEditAcceptKey(key)) {
        ShowEditorChar(key);
        // The character is used up only if the editor really opened, since ShowEditor may decline.
        if (editorMode_)
            key = 0;
    }
}

// --- Mouse ------------------------------------------------------------------------------------

int TCustomGrid::SizingLine(bool columns, int pos) const {
    const auto& sizes = columns ? colWidths_ : rowHeights_;
    const TAxis axis = Axis(columns);
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
        const int start = axis.Start(i);
        if (start < 0)
            continue;
        const int end = start + sizes[static_cast<size_t>(i)];
        // Tests the end of the line, so the line before a border is the one that is sized. A first
        // column of 64 is caught from 61 to 67.
        if (std::abs(pos - end) <= SizingMargin)
            return i;
        // Lines further on start and end beyond this one, so none of them can be near enough.
        if (start > pos + SizingMargin)
            break;
    }
    return -1;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The grid handles the press before the inherited method, which therefore runs with the new
    // current cell in place.
    MouseDownOnCells(button, shift, x, y);
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseDownOnCells(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        if (CanFocus() && !Focused() && !(editor_ && editor_->Focused())) {
            try {
                SetFocus();
            } catch (const Exception&) {
                // The focus stays where an exit handler kept it.
            }
        }
        const TGridCoord cell = MouseCoord(x, y);
        const bool inFixedRow = cell.Y >= 0 && cell.Y < fixedRows_;
        const bool inFixedCol = cell.X >= 0 && cell.X < fixedCols_;
        state_ = TGridState::Normal;
        // Sizing is tested before moving, so a press near a border does not start to drag the
        // column. The test also stores the line in sizingIndex_ for MouseMove.
        if (inFixedRow && options_.Contains(goColSizing) &&
            (sizingIndex_ = SizingLine(true, x)) >= 0) {
            state_ = TGridState::ColSizing;
            // Keeps the distance between mouse and border during the drag. A column 64 wide caught
            // at 130 gives an origin of 66; with the mouse at 150 its width is 150 - 66 = 84.
            sizingOrigin_ = x - ColWidths(sizingIndex_);
        } else if (inFixedCol && options_.Contains(goRowSizing) &&
                   (sizingIndex_ = SizingLine(false, y)) >= 0) {
            state_ = TGridState::RowSizing;
            sizingOrigin_ = y - RowHeights(sizingIndex_);
        } else if (inFixedRow && !inFixedCol && options_.Contains(goColMoving)) {
            state_ = TGridState::ColMoving;
            moveFrom_ = cell.X;
        } else if (inFixedCol && !inFixedRow && options_.Contains(goRowMoving)) {
            state_ = TGridState::RowMoving;
            moveFrom_ = cell.Y;
        } else if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
            // Read before FocusCell changes current_. A first click only moves to the cell; a
            // later one on the cell that is already current opens the editor.
            const bool again = cell == current_;
            const bool extend = shift.Contains(ssShift) && options_.Contains(goRangeSelect);
            FocusCell(cell.X, cell.Y, !extend);
            // FocusCell may have been refused or may have kept the column, and then neither a
            // range nor editing starts.
            if (current_ == cell) {
                state_ =
                    options_.Contains(goRangeSelect) ? TGridState::Selecting : TGridState::Normal;
                if (again && options_.Contains(goEditing) && !shift.Contains(ssDouble))
                    ShowEditor();
            }
        }
    }
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    switch (state_) {
    case TGridState::ColSizing:
        SetColWidths(sizingIndex_, x - sizingOrigin_);
        break;
    case TGridState::RowSizing:
        SetRowHeights(sizingIndex_, y - sizingOrigin_);
        break;
    case TGridState::Selecting: {
        const TGridCoord cell = MouseCoord(x, y);
        // Outside the cells MouseCoord gives -1, which fails these tests, so the range stays as it
        // was last.
        if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && cell != current_)
            FocusCell(cell.X, cell.Y, false);
        break;
    }
    default:
        break;
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const TGridState state = state_;
    // Reset before a column or row moves, so that handlers called by the move find no drag in
    // progress.
    state_ = TGridState::Normal;
    if (button == mbLeft) {
        const TGridCoord cell = MouseCoord(x, y);
        // A drop on a fixed column or outside the cells, where X is -1, moves nothing.
        if (state == TGridState::ColMoving && cell.X >= fixedCols_ && cell.X != moveFrom_)
            MoveColumn(moveFrom_, cell.X);
        else if (state == TGridState::RowMoving && cell.Y >= fixedRows_ && cell.Y != moveFrom_)
            MoveRow(moveFrom_, cell.Y);
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TCustomGrid::HintAt(TPoint, GridHintRequest&) {
    // False means undecided: the tooltip event then takes its usual way through the widget.
    return false;
}

void TCustomGrid::MouseWheel(int steps) {
    // Three rows a step, and SetTopRow keeps the result in range: from first row 10, one notch
    // away from the user leads to row 7. The current cell does not move.
    SetTopRow(topRow_ - steps * 3);
}

// --- The editor -------------------------------------------------------------------------------

TInplaceEdit* TCustomGrid::CreateEditor() {
    return NewComponent<TInplaceEdit>(this);
}

bool TCustomGrid::CanEditShow() const {
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) &&
           current_.X >= fixedCols_ && current_.Y >= fixedRows_;
}

String TCustomGrid::GetEditText(int col, int row) {
    String value;
    OnGetEditText(this, col, row, value);
    return value;
}

void TCustomGrid::SetEditText(int col, int row, const String& value) {
    OnSetEditText(this, col, row, value);
}

void TCustomGrid::SetEditorMode(bool on) {
    if (on)
        ShowEditor();
    else
        HideEditor();
}

TInplaceEdit* TCustomGrid::EnsureEditor() {
    if (!editor_) {
        editor_ = CreateEditor();
        // Set here as well as in the editor's constructor, so that an editor made by an overridden
        // CreateEditor with another owner still knows its grid.
        editor_->grid_ = this;
        editor_->SetParent(this);
        if (QWidget* widget = editor_->Widget())
            new EditorHintFilter(*widget, *editor_, [this](TPoint point, GridHintRequest& request) {
                return HintAt(point, request);
            });
    }
    return editor_;
}

void TCustomGrid::ShowEditor() {
    if (!MayShowEditor())
        return;
    EnsureEditor();
    // Must be set before UpdateEditor, since PlaceEditor does nothing outside editor mode.
    editorMode_ = true;
    UpdateEditor();
}

void TCustomGrid::UpdateEditor() {
    if (!editor_)
        return;
    editorCell_ = current_;
    // The mask goes in before the text, because Load reads the text back through it to learn what
    // counts as unchanged.
    editor_->SetEditMask(GetEditMask(current_.X, current_.Y));
    editor_->Load(GetEditText(current_.X, current_.Y));
    PlaceEditor();
    editor_->Show();
    // The editor takes the focus only from the grid itself, so showing it from code does not pull
    // the focus out of another control.
    if (Focused() && editor_->CanFocus())
        editor_->SetFocus();
    EditorShown();
    Invalidate();
}

void TCustomGrid::PlaceEditor() {
    if (!editor_ || !editorMode_ || editorCell_.X < 0)
        return;
    const TRect r = EditorBounds(editorCell_.X, editorCell_.Y);
    if (r.IsEmpty()) {
        // Shrunk to nothing and not hidden: the editor keeps its text and the editor mode goes on,
        // and it returns when its cell is scrolled back into view.
        editor_->SetBounds(0, 0, 0, 0);
        return;
    }
    editor_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TCustomGrid::ShowEditorChar(char ch) {
    ShowEditor();
    if (!editorMode_ || !editor_)
        return;
    // Typing on a cell replaces its text: "x" starts the edit with "x", Backspace with an empty
    // text.
    const String text = ch == '\b' ? String() : String(1, ch);
    // Bypasses Load on purpose, so that loadedText_ still holds the cell's old text and the new
    // one is later committed as a change.
    editor_->SetText(text);
    editor_->SetSelStart(static_cast<int>(text.size()));
    editor_->SetModified(true);
}

void TCustomGrid::CommitEditorText() {
    if (!editor_ || editorCell_.X < 0 || !editor_->TextChangedSinceLoad())
        return;
    // Text and cell are copied first, because SetEditText may run handlers that move or close the
    // editor and so change editorCell_.
    const String text = editor_->Text();
    const TGridCoord cell = editorCell_;
    SetEditText(cell.X, cell.Y, text);
    // The cell now holds the text: later commits of the same text do nothing.
    editor_->loadedText_ = text;
}

void TCustomGrid::HideEditorOnExit() {
    if (!editorMode_)
        return;
    // Does the work of HideEditor without taking the focus back, which is on its way to another
    // control here.
    CommitEditorText();
    editorMode_ = false;
    editorCell_ = {-1, -1};
    if (editor_)
        editor_->Hide();
    Invalidate();
}

void TCustomGrid::HideEditor() {
    if (!editorMode_)
        return;
    // Read before the editor is hidden, as hiding takes the focus from it. Only an editor that had
    // the focus gives it back to the grid.
    const bool hadFocus = editor_ && editor_->Focused();
    // Must run before editorCell_ is reset: at -1 CommitEditorText returns without writing, and
    // the typed text would be lost.
    CommitEditorText();
    editorMode_ = false;
    editorCell_ = {-1, -1};
    if (editor_)
        editor_->Hide();
    if (hadFocus && CanFocus())
        SetFocus();
    Invalidate();
}

void TCustomGrid::CancelEdit() {
    if (!options_.Contains(goAlwaysShowEditor))
        HideEditor();
}

void TCustomGrid::DoExit() {
    // Either way the text is committed before the inherited exit handling, so that an exit handler
    // finds the new value in the cell.
    if (!options_.Contains(goAlwaysShowEditor))
        HideEditorOnExit();
    else
        CommitEditorText();
    TCustomControl::DoExit();
}

} // namespace platform
