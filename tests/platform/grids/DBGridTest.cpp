/*
 * Drives a data grid over a four-record data set with simulated clicks and keys, and checks its
 * painting on a canvas that records calls and on a real bitmap. While drawing, the grid moves the
 * data set's cursor to the record of each row, so handlers can read the fields, and then puts it
 * back. Cell column 0 is the indicator and row 0 the titles, so cell column n shows grid column n
 * - 1 and row n shows record n. Click and CellRect take cell positions, SetSelectedIndex a grid
 * column. Typed text reaches the field and is posted when the record is left.
 */
#include "platform/grids/DBGrid.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/RecordingCanvas.h"
#include "tests/platform/ui/UiFixture.h"

#include <algorithm>
#include <cstdlib>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

// Four records (ID, NAME, FLAG) in a grid with titles and an indicator, rows of 20 pixels.
class DataGrids : public OnForm {
protected:
    DataGrids() {
        form->SetBounds(0, 0, 600, 400);
        data = NewComponent<TwwClientDataSet>(form.get());
        data->FieldDefs().Add("ID", TFieldType::ftInteger);
        data->FieldDefs().Add("NAME", TFieldType::ftString, 10);
        data->FieldDefs().Add("FLAG", TFieldType::ftString, 1);
        data->CreateDataSet();
        for (int i = 1; i <= 4; ++i) {
            data->Append();
            data->FieldByName("ID")->SetAsInteger(i);
            data->FieldByName("NAME")->SetAsString("n" + std::to_string(i));
            data->FieldByName("FLAG")->SetAsString("N");
            data->Post();
        }
        data->First();
        source = NewComponent<TwwDataSource>(form.get());
        source->SetDataSet(data);
        grid = Add<TwwDBGrid>(0, 0);
        grid->SetDefaultRowHeight(20);
        grid->SetBounds(0, 0, 400, 200);
        grid->SetDataSource(source);
    }
    // The client point inside a cell.
    TPoint Inside(int col, int row) const {
        const TRect r = grid->CellRect(col, row);
        return {r.Left + 2, r.Top + 2};
    }
    // Press and release fall on the same point with the same shift keys, so this is a click and
    // not a drag. The point is worked out before the press, which may move the current record.
    void Click(int col, int row, TShiftState shift = {}) {
        const TPoint p = Inside(col, row);
        grid->MouseDownAt(mbLeft, shift, p.X, p.Y);
        grid->MouseUpAt(mbLeft, shift, p.X, p.Y);
    }
    TwwClientDataSet* data = nullptr;
    TwwDataSource* source = nullptr;
    TwwDBGrid* grid = nullptr;
};

TEST_F(DataGrids, ColumnsComeFromVisibleFieldsOrTheSelectedList) {
    ASSERT_EQ(grid->ColumnCount(), 3);
    // Three fields and the indicator make 4 columns; four records and the titles make 5 rows.
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Columns(1).Title, "NAME");

    TStringList lines;
    // Each line is field;width;title. MISSING names no field and is left out, and ID has no title
    // and falls back on its field name.
    lines.Add("NAME;5;Name here");
    lines.Add("MISSING;4;Gone");
    lines.Add("ID;3");
    grid->SetSelected(&lines);
    ASSERT_EQ(grid->ColumnCount(), 2);
    EXPECT_EQ(grid->Columns(0).Title, "Name here");
    EXPECT_EQ(grid->Columns(1).Title, "ID");
    // Each column is 4 pixels wider than its characters need. With characters of 7 pixels the
    // widths are 39 and 25, and 35 * 3 equals 21 * 5; multiplying crosswise avoids a division that
    // would round.
    EXPECT_EQ((grid->ColWidths(1) - 4) * 3, (grid->ColWidths(2) - 4) * 5)
        << "widths in characters of the grid's font";
    EXPECT_EQ(grid->Columns(1).Field, data->FieldByName("ID"));
}

TEST_F(DataGrids, DrawingEachRowMakesRecNoFollowIt) {
    // A record in the middle, so a cursor left on the first or the last one drawn shows up below.
    data->SetRecNo(2);
    std::vector<std::pair<int, String>> seen;
    grid->OnCalcCellColors = [&](TObject*, TField* field, TGridDrawState, bool, TFont*,
                                 TBrush* brush) {
        seen.emplace_back(data->RecNo(), field->FieldName());
        if (data->RecNo() == 3)
            brush->SetColor(clYellow);
    };
    TRecordingCanvas canvas(grid->ClientRect());
    grid->PaintTo(canvas);
    std::vector<std::pair<int, String>> expected;
    for (int rec = 1; rec <= 4; ++rec)
        for (const char* name : {"ID", "NAME", "FLAG"})
            expected.emplace_back(rec, name);
    // Twelve calls in this exact order: titles ask for no colours here, and a row is finished
    // before the cursor moves to the next.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(data->RecNo(), 2) << "the current record is back after painting";
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "n2");

    const std::vector<String> texts = canvas.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "n3"), 1);
    bool yellow = false;
    for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::FillRect))
        yellow = yellow || (call.Rect == grid->CellRect(2, 3) && call.BrushColor == clYellow);
    EXPECT_TRUE(yellow) << "the handler's colour fills the cell of record 3";
}

// Every pixel of a cell is its colour or a shade of its text's colour over it: the text lies on
// the cell's own colour, for titles, plain and highlighted records and colours a handler sets.
TEST_F(DataGrids, TextLiesOnTheColourOfItsCell) {
    data->SetRecNo(2);
    grid->SetColWidths(2, 90);
    grid->OnCalcCellColors = [&](TObject*, TField*, TGridDrawState, bool highlight, TFont* font,
                                 TBrush* brush) {
        if (data->RecNo() == 3 && !highlight) {
            brush->SetColor(clYellow);
            font->SetColor(clNavy);
        }
    };
    grid->OnCalcTitleAttributes = [](TObject*, const String& field, TFont*, TBrush* brush,
                                     TAlignment& alignment) {
        if (field == "NAME") {
            brush->SetColor(clAqua);
            alignment = taRightJustify;
        }
    };
    TBitmap bitmap(grid->ClientWidth(), grid->ClientHeight());
    // Lime is neither a cell nor a text colour in the cases below, so a pixel that painting leaves
    // out is noticed.
    bitmap.Canvas().Brush().SetColor(clLime);
    bitmap.Canvas().FillRect(grid->ClientRect());
    grid->PaintTo(bitmap.Canvas());

    // A shade of the text over the cell: each channel the same part of the way from one to the
    // other.
    const auto shadeOf = [](TColor pixel, TColor background, TColor text) {
        const Byte channels[3][3] = {
            {GetRValue(pixel), GetRValue(background), GetRValue(text)},
            {GetGValue(pixel), GetGValue(background), GetGValue(text)},
            {GetBValue(pixel), GetBValue(background), GetBValue(text)},
        };
        // The range of parts that suits every channel so far. For navy text on yellow, the pixel
        // (128, 128, 64) gives the parts 0.498, 0.498 and 0.5, and a common range remains. Lime
        // gives 1 for red and 0 for green and blue, so low becomes 0.95 and high 0.05, and it is
        // refused.
        double low = 0;
        double high = 1;
        for (const auto& [value, from, to] : channels) {
            // There is no way to go in this channel, and the division below would be by zero; the
            // pixel must just match within 2.
            if (from == to) {
                if (std::abs(value - from) > 2)
                    return false;
                continue;
            }
            const double part = static_cast<double>(value - from) / (to - from);
            // Rounding to whole channel values shifts the parts a little, so each is allowed 0.05
            // either way.
            low = std::max(low, part - 0.05);
            high = std::min(high, part + 0.05);
        }
        return low <= high;
    };
    struct TCase {
        int Col;
        int Row;
        TColor Cell;
        TColor Text;
    };
    for (const TCase& c : {TCase{1, 0, clBtnFace, clWindowText}, TCase{2, 0, clAqua, clWindowText},
                           TCase{2, 1, clWindow, clWindowText}, TCase{1, 3, clYellow, clNavy},
                           TCase{2, 3, clYellow, clNavy}, TCase{3, 4, clWindow, clWindowText}}) {
        SCOPED_TRACE(testing::Message() << "cell " << c.Col << "," << c.Row);
        const TRect cell = grid->CellRect(c.Col, c.Row);
        // clBtnFace and clWindow are codes for system colours and must be turned into real ones
        // before they can be compared with pixels.
        const TColor background = ColorToRGB(c.Cell);
        const TColor text = ColorToRGB(c.Text);
        int shaded = 0;
        // The raised edge of a title cell is its first and last line of pixels.
        const int edge = c.Row == 0 ? 1 : 0;
        for (int y = cell.Top + edge; y < cell.Bottom - edge; ++y)
            for (int x = cell.Left + edge; x < cell.Right - edge; ++x) {
                const TColor pixel = bitmap.Pixel(x, y);
                if (pixel == background)
                    continue;
                ++shaded;
                ASSERT_TRUE(shadeOf(pixel, background, text))
                    << "pixel " << x << "," << y << " is " << std::hex << pixel;
            }
        // A cell without text would pass the loop above, so at least one shaded pixel is required.
        EXPECT_GT(shaded, 0) << "the cell shows its text";
    }
}

TEST_F(DataGrids, ClickMovesTheRecordAndColumnBeforeTheMouseEvent) {
    int recNo = 0;
    String field;
    // The values are copied inside the event: read after the click, they would not tell whether
    // the move came before it.
    grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        recNo = data->RecNo();
        field = grid->SelectedField()->FieldName();
    };
    Click(2, 3);
    EXPECT_EQ(recNo, 3);
    EXPECT_EQ(field, "NAME");
    EXPECT_EQ(grid->SelectedIndex(), 1);
    EXPECT_EQ(grid->Row(), 3);
}

TEST_F(DataGrids, MultiSelectKeepsBookmarksOfTheSelectedRecords) {
    grid->SetOptions(grid->Options() + TwwDBGridOptions{dgMultiSelect});
    Click(1, 1, {ssCtrl});
    Click(1, 3, {ssCtrl});
    ASSERT_EQ(grid->SelectedList().size(), 2u);
    data->GotoBookmark(grid->SelectedList()[0]);
    EXPECT_EQ(data->FieldByName("ID")->AsInteger(), 1);
    data->GotoBookmark(grid->SelectedList()[1]);
    EXPECT_EQ(data->FieldByName("ID")->AsInteger(), 3);

    // Painting highlights the selected records' rows.
    data->SetRecNo(2);
    TRecordingCanvas canvas(grid->ClientRect());
    grid->PaintTo(canvas);
    // Answers from the first fill with exactly the rectangle of the row's FLAG cell; without such
    // a fill the row counts as not highlighted.
    auto highlighted = [&](int row) {
        for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::FillRect))
            if (call.Rect == grid->CellRect(3, row))
                return call.BrushColor == clHighlight;
        return false;
    };
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(4));
    EXPECT_TRUE(highlighted(3));

    // Record 3 is unselected, yet remains the start of the next Shift range: the range 3 to 4 is
    // added to record 1, which makes 3 entries.
    Click(1, 3, {ssCtrl});
    EXPECT_EQ(grid->SelectedList().size(), 1u);
    Click(1, 4, {ssShift}); // from the last clicked record to this one
    EXPECT_EQ(grid->SelectedList().size(), 3u);
    grid->SelectAll();
    EXPECT_EQ(grid->SelectedList().size(), 4u);
    Click(1, 2);
    EXPECT_TRUE(grid->SelectedList().empty());
}

TEST_F(DataGrids, EnterMovesToTheNextColumnAndRecord) {
    grid->SetKeyOptions({dgEnterToTab});
    grid->SetSelectedIndex(1);
    // Set anew before each call below, since a key handler may clear the key it has dealt with.
    Word enter = VK_RETURN;
    grid->HandleKeyDown(enter, {});
    EXPECT_EQ(grid->SelectedIndex(), 2);
    enter = VK_RETURN;
    grid->HandleKeyDown(enter, {});
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(data->RecNo(), 2);
    enter = VK_RETURN;
    // Shift goes backwards: from the first column of record 2 to the last column of record 1.
    grid->HandleKeyDown(enter, {ssShift});
    EXPECT_EQ(grid->SelectedIndex(), 2);
    EXPECT_EQ(data->RecNo(), 1);

    // At the last cell of the last record, a record is appended only when inserting is allowed.
    data->Last();
    grid->SetSelectedIndex(2);
    enter = VK_RETURN;
    grid->HandleKeyDown(enter, {});
    EXPECT_EQ(data->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    grid->SetKeyOptions({dgEnterToTab, dgAllowInsert});
    enter = VK_RETURN;
    grid->HandleKeyDown(enter, {});
    EXPECT_EQ(data->State(), TDataSetState::dsInsert);
    EXPECT_EQ(grid->SelectedIndex(), 0);
}

TEST_F(DataGrids, CheckBoxColumnTogglesItsField) {
    // The last two parts are the values for checked and unchecked, so the four records, all N,
    // start unchecked.
    data->ControlType().Add("FLAG;CheckBox;Y;N");
    TRecordingCanvas before(grid->ClientRect());
    grid->PaintTo(before);
    EXPECT_TRUE(before.CallsOf(TCanvasOp::Polyline).empty()) << "no record is checked";

    Click(3, 2); // moves to record 2 and toggles it
    EXPECT_EQ(data->RecNo(), 2);
    EXPECT_EQ(data->FieldByName("FLAG")->AsString(), "Y");
    char space = ' ';
    grid->HandleKeyPress(space);
    EXPECT_EQ(data->FieldByName("FLAG")->AsString(), "N");
    // Third toggle: N became Y by the click, N by the first space and is Y again now, to be posted
    // for the painting below.
    grid->HandleKeyPress(space = ' ');
    data->Post();

    TRecordingCanvas after(grid->ClientRect());
    grid->PaintTo(after);
    EXPECT_EQ(after.CallsOf(TCanvasOp::Polyline).size(), 1u);
    EXPECT_FALSE(grid->EditorMode()) << "check-box cells take no editor";
}

TEST_F(DataGrids, EditorTextGoesIntoTheRecordItWasTypedIn) {
    grid->SetSelectedIndex(1);
    char ch = 'z';
    // The first key typed opens the editor and replaces the old text: record 1 ends with z, not
    // n1z.
    grid->HandleKeyPress(ch);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_TRUE(grid->HasUnpostedEdit());
    EXPECT_EQ(data->State(), TDataSetState::dsEdit) << "typing puts the record in edit state";
    Word down = VK_DOWN;
    // The editor passes Down on to the grid, which stores the text and posts before it moves.
    // Moving first would put z into record 2.
    grid->InplaceEditor()->HandleKeyDown(down, {});
    EXPECT_EQ(data->RecNo(), 2);
    EXPECT_EQ(data->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid->InplaceEditor()->Text(), "n2");
    data->First();
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "z");

    // Escape puts the text back and leaves the record as it was.
    grid->InplaceEditor()->SetText("changed");
    Word escape = VK_ESCAPE;
    grid->InplaceEditor()->HandleKeyDown(escape, {});
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "z");
    EXPECT_EQ(data->State(), TDataSetState::dsBrowse);
}

TEST_F(DataGrids, TitleClickNamesTheField) {
    grid->SetTitleButtons(true);
    String clicked;
    grid->OnTitleButtonClick = [&](TObject*, const String& name) {
        clicked = name;
    };
    Click(2, 0);
    EXPECT_EQ(clicked, "NAME");
}

TEST_F(DataGrids, TitleImagesComeFromTheHandlerAndTheImageList) {
    TImageList images(8, 8);
    TBitmap two(16, 8);
    // The strip of 16 pixels is cut into images 8 wide, so the indexes 0 and 1 exist.
    images.Add(two);
    grid->SetTitleImageList(&images);
    std::vector<String> asked;
    grid->OnCalcTitleImage = [&](TObject*, TField* field, TTitleImageAttributes& attributes) {
        asked.push_back(field->FieldName());
        if (field->FieldName() == "NAME")
            attributes.ImageIndex = 1;
        if (field->FieldName() == "FLAG")
            attributes.ImageIndex = 7; // not in the list: no image
    };
    TRecordingCanvas canvas(grid->ClientRect());
    grid->PaintTo(canvas);
    EXPECT_EQ(asked, (std::vector<String>{"ID", "NAME", "FLAG"}));
    const TRect title = grid->CellRect(2, 0);
    std::vector<TRect> drawn;
    for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::CopyBitmap))
        drawn.push_back(call.Rect);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].Right, title.Right - 2) << "at the title's right edge";
    EXPECT_GE(drawn[0].Top, title.Top);
}

TEST_F(DataGrids, DataCellAtReadsTheRecordOfTheRowUnderThePoint) {
    data->SetRecNo(2);
    TField* field = nullptr;
    String text;
    const TPoint third = Inside(2, 3);
    ASSERT_TRUE(grid->DataCellAt(third.X, third.Y, field, text));
    EXPECT_EQ(field, data->FieldByName("NAME"));
    EXPECT_EQ(text, "n3");
    EXPECT_EQ(data->RecNo(), 2) << "the current record stays";
    const TPoint title = Inside(2, 0);
    EXPECT_FALSE(grid->DataCellAt(title.X, title.Y, field, text));
    const TPoint indicator = Inside(0, 1);
    EXPECT_FALSE(grid->DataCellAt(indicator.X, indicator.Y, field, text));
    // Five rows of 20 pixels end far above this point, which is near the bottom of the 200 pixel
    // grid.
    EXPECT_FALSE(grid->DataCellAt(third.X, grid->ClientHeight() - 5, field, text))
        << "below the last record";
}

} // namespace

namespace {

TEST_F(DataGrids, KeyOptionsAllowInsertingAndDeleting) {
    // With the option on, the delete would wait for an answer that no one gives here.
    grid->SetOptions(grid->Options() - TwwDBGridOptions{dgConfirmDelete});
    auto press = [&](Word key, TShiftState shift = {}) {
        grid->HandleKeyDown(key, shift);
    };
    data->Last();
    press(VK_DOWN);
    EXPECT_EQ(data->State(), TDataSetState::dsBrowse) << "without the inserting option";
    press(VK_DELETE, {ssCtrl});
    EXPECT_EQ(data->RecordCount(), 4) << "without the deleting option";

    grid->SetKeyOptions({dgAllowInsert, dgAllowDelete});
    press(VK_DOWN);
    EXPECT_EQ(data->State(), TDataSetState::dsInsert);
    EXPECT_EQ(grid->Row(), 5) << "the appended record has its row";
    press(VK_ESCAPE);
    EXPECT_EQ(data->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(data->RecordCount(), 4);

    data->First();
    // The cursor goes to the record that takes the deleted one's place, ID 2.
    press(VK_DELETE, {ssCtrl});
    EXPECT_EQ(data->RecordCount(), 3);
    EXPECT_EQ(data->FieldByName("ID")->AsInteger(), 2);
    // The new record goes in before the current one, not at the end, so its number is 1.
    press(VK_INSERT);
    EXPECT_EQ(data->State(), TDataSetState::dsInsert);
    EXPECT_EQ(data->RecNo(), 1);
}

TEST_F(DataGrids, TheEditorEditsThroughTheFieldsMask) {
    data->FieldByName("NAME")->SetEditMask(">LL;0;_");
    grid->SetSelectedIndex(1);
    // The value n1 does not fit a mask of two letters, so the editor's text may differ from the
    // field's. That must not count as a change, or moving on would write it into the record.
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->EditMask(), ">LL;0;_");
    EXPECT_FALSE(grid->HasUnpostedEdit()) << "showing a value through the mask changes nothing";
    grid->SetSelectedIndex(0);
    EXPECT_EQ(grid->InplaceEditor()->EditMask(), "");
    EXPECT_EQ(data->State(), TDataSetState::dsBrowse);
}

} // namespace

namespace {

TEST_F(DataGrids, EmptyAndClosedDataSetsPaintAndTakeKeys) {
    // The empty pass goes first, since the second closes the same data set and does not open it
    // again.
    for (bool close : {false, true}) {
        SCOPED_TRACE(close);
        if (close) {
            data->Close();
        } else {
            while (!data->IsEmpty())
                data->Delete();
        }
        TRecordingCanvas canvas(grid->ClientRect());
        EXPECT_NO_THROW(grid->PaintTo(canvas));
        EXPECT_EQ(grid->RowCount(), 2) << "titles and one empty row";
        for (Word key : {VK_DOWN, VK_UP, VK_NEXT, VK_TAB, VK_RETURN, VK_ESCAPE}) {
            Word k = key;
            EXPECT_NO_THROW(grid->HandleKeyDown(k, {}));
        }
        // There is no record to edit, so the call must leave the grid without an editor instead of
        // failing.
        grid->ShowEditor();
        EXPECT_FALSE(grid->EditorMode());
        Click(2, 1);
        EXPECT_TRUE(grid->SelectedList().empty());
    }
    EXPECT_EQ(grid->ColumnCount(), 0) << "a closed data set shows no columns";
}

} // namespace
