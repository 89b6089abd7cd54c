// The master-detail form in process over the host's services and the application server on a
// seeded database (report formats ACTTE with their lines ACTTF): the status pictures, the
// document status display and the enabling of the status commands, the page layout of head and
// body with its record counts, the body grid's keys, title colours and the body summary.
#include "DocumentFormFixture.h"
#include "DoubleFormProbe.h"
#include "controls/FDBGrid.h"
#include "controls/StatusPictures.h"
#include "datalayer/DoubleCD.h"
#include "forms/DoubleCF.h"
#include "platform/core/StringUtils.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RecordingCanvas.h"
#include "platform/ui/StdCtrls.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace kovi {
namespace {

using platform::mrCancel;
using platform::mrOk;
using platform::String;

using testing::TdmDoubleProbe;
using testing::TfrmDoubleProbe;

// Whether two pictures have the same size and pixels.
bool SamePicture(const platform::TBitmap& a, const platform::TBitmap& b) {
    // Sizes are compared first so that the loops below read both bitmaps within the same bounds.
    // Pictures of different size differ without a pixel being read, and two of zero size count as
    // the same.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

TEST(StatusPicturesTest, AreStampsWithATransparentBlankAround) {
    for (const char* name :
         {ConfirmedPictureName, InvalidPictureName, NoGoodPictureName, ConfirmedEnglishPictureName,
          InvalidEnglishPictureName, NoGoodEnglishPictureName}) {
        // A fresh bitmap for each name keeps the picture of the previous name out of the checks.
        // The assertion ends the test when a load throws, because the sizes and pixels after it
        // would then mean nothing.
        platform::TBitmap bitmap;
        ASSERT_NO_THROW(bitmap.LoadFromResourceName(name)) << name;
        EXPECT_EQ(bitmap.Width(), 49) << name;
        EXPECT_EQ(bitmap.Height(), 48) << name;
        // The bottom-left pixel gives the blank colour, here (0, 47) in a stamp 48 high. The ring
        // is looked for at (24, 1), the middle column of a picture 49 wide.
        const platform::TColor blank = bitmap.Pixel(0, bitmap.Height() - 1);
        EXPECT_EQ(bitmap.Pixel(0, 0), blank) << name << ": the corners are blank";
        EXPECT_NE(bitmap.Pixel(24, 1), blank) << name << ": the ring";
    }
    // The Chinese and the English stamps of one status differ only in their word.
    platform::TBitmap chinese, english;
    chinese.LoadFromResourceName(ConfirmedPictureName);
    english.LoadFromResourceName(ConfirmedEnglishPictureName);
    // If both names led to one picture, the test of the English interface below could not tell
    // which stamp a form had taken.
    EXPECT_FALSE(SamePicture(chinese, english));
}

TEST(FieldListNamesTest, MatchesWholeEntriesOnly) {
    // "ATE001,TE0022" contains both TE001 and TE002 as plain text, so a substring search would
    // wrongly answer true. The other rows show that blanks around an entry, letter case and a
    // trailing sort word such as DESC do not matter, and that the empty entry after a last comma
    // does not match an empty field name.
    const struct {
        const char* List;
        const char* Field;
        bool Named;
    } cases[] = {
        {"TE001,TE002", "TE002", true},
        {"ATE001,TE0022", "TE001", false},
        {"ATE001,TE0022", "TE002", false},
        {" tf001 , TF002 DESC", "TF002", true},
        {"TF001", "tf001", true},
        {"", "TF001", false},
        {"TF001,", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldListNames(c.List, c.Field), c.Named) << c.List << " / " << c.Field;
}

// Opens the master-detail form on three prepared report formats and gives the tests short ways to
// move the head, read the status bar and read the state of the status commands. The tests call the
// form's handlers directly and compare what is left in its controls and datasets.
class DoubleFormTest : public testing::DocumentFormTest<TfrmDoubleProbe> {
protected:
    // Calls the server fixture's set-up by name and opens the form itself as the last step. The
    // statuses have to be in the database before the form reads its head rows, or the tests would
    // see the seeded remarks instead.
    void SetUp() override {
        ServerFixture::SetUp();
        // The report formats carry a status in their remark for these tests: none, no good,
        // confirmed.
        Execute("UPDATE ACTTE SET TE004 = NULL WHERE TE001 = 'BS01'");
        Execute("UPDATE ACTTE SET TE004 = 'U' WHERE TE001 = 'DP01'");
        Execute("UPDATE ACTTE SET TE004 = 'Y' WHERE TE001 = 'IS01'");
        OpenForm();
    }
    // Goes straight to the database connection, past the form's client datasets. A test that
    // changes rows after the form has opened therefore calls Requery before it looks at them.
    void Execute(const char* sql) { services_->Database().Connection().Execute(sql); }

    platform::TClientDataSet& Body() { return *form_->DoubleDataModule()->cdsBody1; }
    // Puts the head on a report format.
    void GoTo(const char* format) {
        // A failed assertion here leaves this helper but not the calling test, which then goes on
        // with the head on whatever row it was.
        ASSERT_TRUE(Head().Locate("TE001", platform::Variant(String(format)), {}));
    }
    // The tests read panel 1 for the body summary, panel 2 for the label of the count and panel 3
    // for the position and count, such as "1/3".
    String PanelText(int index) {
        return Form().Status->Panels()->ItemAs<platform::TStatusPanel>(index)->Text();
    }
    // The confirm, unconfirm and invalidate buttons' enabled states, as "ciu" letters: a capital
    // letter for an enabled command.
    String StatusCommands() {
        // The order is fixed as confirm, unconfirm, invalidate, so "CuI" means that a document can
        // be confirmed or invalidated but not unconfirmed.
        String states;
        states += Form().btnConfirm->Enabled() ? 'C' : 'c';
        states += Form().btnUnConfirm->Enabled() ? 'U' : 'u';
        states += Form().btnInvalid->Enabled() ? 'I' : 'i';
        return states;
    }
    // Sets the name and the field object together, since the form opened by the fixture has no
    // status field. The controls are not refreshed here, so a test calls UpdateControls or
    // ShowDocumentStatus before it checks them.
    void UseStatusField() {
        Form().ConfirmFieldName = "TE004";
        Form().ConfirmField = Head().FieldByName("TE004");
    }
};

// --- Document status -----------------------------------------------------------------------------

TEST_F(DoubleFormTest, WithoutAStatusFieldNoPictureShowsAndTheStatusCommandsStayOff) {
    // The three rows hold NULL, 'U' and 'Y' in TE004, yet give the same result. A value in the
    // column has no effect until the form is told that this column is the status.
    for (const char* format : {"BS01", "DP01", "IS01"}) {
        GoTo(format);
        Form().UpdateControls();
        EXPECT_EQ(StatusCommands(), "cui") << format;
        EXPECT_TRUE(Form().ImgConfirm->Picture()->Empty()) << format;
        EXPECT_FALSE(Form().IsDocumentLocked()) << format;
        EXPECT_TRUE(Form().btnEdit->Enabled()) << format;
    }
}

TEST_F(DoubleFormTest, TheStatusPicksThePictureTheCommandsAndTheLock) {
    UseStatusField();
    using TPicture = TfrmDouble::TStatusPicture;
    // An empty status can be confirmed or invalidated, 'U' can be confirmed or unconfirmed, and
    // 'Y' can only be unconfirmed. The last two also lock the document. A missing picture in the
    // table means that the image has to be empty, not merely different.
    const struct {
        const char* Format;
        const char* Commands;
        std::optional<TPicture> Picture;
        bool Locked;
    } cases[] = {
        {"BS01", "CuI", std::nullopt, false},
        {"DP01", "CUi", TPicture::NoGood, true},
        {"IS01", "cUi", TPicture::Confirmed, true},
    };
    for (const auto& c : cases) {
        GoTo(c.Format);
        Form().UpdateControls();
        EXPECT_EQ(StatusCommands(), c.Commands) << c.Format;
        // The menu item has to agree with the button, or a command that is off in one place could
        // still be started from the other.
        EXPECT_EQ(Form().miConfirm->Enabled(), Form().btnConfirm->Enabled()) << c.Format;
        if (c.Picture)
            EXPECT_TRUE(SamePicture(*Form().ImgConfirm->Picture(), Form().StatusBitmap(*c.Picture)))
                << c.Format;
        else
            EXPECT_TRUE(Form().ImgConfirm->Picture()->Empty()) << c.Format;
        EXPECT_EQ(Form().IsDocumentLocked(), c.Locked) << c.Format;
        EXPECT_EQ(Form().btnEdit->Enabled(), !c.Locked) << c.Format;
        EXPECT_EQ(Form().miDelete->Enabled(), !c.Locked) << c.Format;
    }

    // An invalid document: all three off, and the invalid picture.
    GoTo("BS01");
    // The status is changed through the dataset rather than the form, so the form's own edit mode
    // plays no part. The posted value stays a pending change in the client dataset, and
    // CancelUpdates at the end drops it without touching the database.
    Head().Edit();
    Head().FieldByName("TE004")->SetAsString("V");
    Head().Post();
    Form().UpdateControls();
    EXPECT_EQ(StatusCommands(), "cui");
    EXPECT_TRUE(SamePicture(*Form().ImgConfirm->Picture(),
                            Form().StatusBitmap(TfrmDouble::TStatusPicture::Invalid)));
    Head().CancelUpdates();
}

TEST_F(DoubleFormTest, StatusCommandsNeedTheRightAndTheHostsMaskBit) {
    UseStatusField();
    // The status 'U' offers both confirm and unconfirm, so a letter that turns small below is the
    // work of the mask or the right and not of the status.
    GoTo("DP01");
    // Clearing one bit of the full mask turns "CUi" into "cUi". The unconfirm command has its own
    // condition and stays on.
    Form().FunctionMask = FunctionBit::All & ~FunctionBit::Confirm;
    Form().UpdateControls();
    EXPECT_EQ(StatusCommands(), "cUi");
    Form().FunctionMask = FunctionBit::All;
    Form().UnconfirmRight = false;
    Form().ShowDocumentStatus();
    EXPECT_EQ(StatusCommands(), "Cui");

    // While the head is edited nothing of the status is offered.
    GoTo("BS01");
    // BS01 is not locked, so editing can start on it. In browse mode its empty status would give
    // "CuI", and the missing unconfirm right takes nothing from that, so the "cui" below comes
    // from the edit mode.
    ASSERT_TRUE(Form().DoEdit());
    Form().ShowDocumentStatus();
    EXPECT_EQ(StatusCommands(), "cui");
    Form().DoCancel(false);
}

TEST_F(DoubleFormTest, TheEnglishInterfaceShowsTheEnglishStamps) {
    // The file is replaced after the fixture's form has opened, so that form keeps the Chinese
    // interface and the one made next starts with code page 437. Opening the stream empties the
    // file, which is why the server entries are written again along with the code page.
    std::ofstream(folder_ / "client" / "TarvixC.ini", std::ios::binary)
        << "[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n"
           "[CodePage]\nUICodePage=437\n";
    const std::unique_ptr<TfrmDoubleProbe> english(
        platform::MakeObject<TfrmDoubleProbe>(nullptr).release());
    // Checked before the pictures, so that a setting that was not picked up shows as such and not
    // as six confusing picture differences.
    ASSERT_EQ(english->GetUICodePage(), "437");
    const struct {
        TfrmDouble::TStatusPicture Picture;
        const char* Chinese;
        const char* English;
    } cases[] = {
        {TfrmDouble::TStatusPicture::Confirmed, ConfirmedPictureName, ConfirmedEnglishPictureName},
        {TfrmDouble::TStatusPicture::Invalid, InvalidPictureName, InvalidEnglishPictureName},
        {TfrmDouble::TStatusPicture::NoGood, NoGoodPictureName, NoGoodEnglishPictureName},
    };
    // Both forms are asked for the same status in one pass. This shows that the choice of stamp
    // belongs to the form, and that making an English form does not change the pictures of the
    // Chinese one.
    for (const auto& c : cases) {
        platform::TBitmap chinese, englishStamp;
        chinese.LoadFromResourceName(c.Chinese);
        englishStamp.LoadFromResourceName(c.English);
        EXPECT_TRUE(SamePicture(Form().StatusBitmap(c.Picture), chinese)) << c.Chinese;
        EXPECT_TRUE(SamePicture(english->StatusBitmap(c.Picture), englishStamp)) << c.English;
    }
}

// --- Page layout ---------------------------------------------------------------------------------

TEST_F(DoubleFormTest, TheBrowsePageHidesTheBodyAndCountsTheHead) {
    TfrmDouble& form = Form();
    // The change handler is called by hand after the page is set, so the layout checked below does
    // not depend on whether setting a page in code raises the event.
    form.pgHead->SetActivePage(form.tbsBrowse);
    form.pgHeadChange(form.pgHead);
    EXPECT_FALSE(form.pgBody->Visible());
    EXPECT_FALSE(form.sprBody->Visible());
    EXPECT_EQ(form.pgHead->Align(), platform::alClient);
    EXPECT_EQ(PanelText(2), "单头笔数");
    EXPECT_EQ(PanelText(3), "1/3");

    form.pgHead->SetActivePage(form.tbsHead1);
    form.pgHeadChange(form.pgHead);
    EXPECT_TRUE(form.pgBody->Visible());
    EXPECT_TRUE(form.sprBody->Visible());
    EXPECT_EQ(form.pgHead->Align(), platform::alTop);
    // While browsing, the page control fills the client area and loses its own height.
    // HeadPageHeight is what brings the height back when it is aligned to the top again.
    EXPECT_EQ(form.pgHead->Height(), form.HeadPageHeight);
    EXPECT_EQ(PanelText(2), "单身笔数");
    // The body gets its rows through the nested field bound when the head opens. If that binding
    // failed, the count in the next check would have no meaning, so the test stops here.
    ASSERT_TRUE(Body().Active());
    EXPECT_EQ(PanelText(3), "1/" + platform::IntToStr(Body().RecordCount()));
}

TEST_F(DoubleFormTest, TheHeadPagesKeepTheirHeightAndTheStatusStampSitsAtThePanelsCorner) {
    TfrmDouble& form = Form();
    const int height = form.HeadPageHeight;
    ASSERT_GT(height, 0);
    form.pgHead->SetActivePage(form.tbsHead1);
    form.pgHead->SetHeight(height + 40);
    EXPECT_EQ(form.HeadPageHeight, height) << "only start mode 10 takes the height it is given";
    form.StartMode = 10;
    // The steps of 40 and 60 differ on purpose. A height taken over by mistake in the first step
    // would be height + 40 and could not pass for the one accepted in start mode 10.
    form.pgHead->SetHeight(height + 60);
    EXPECT_EQ(form.HeadPageHeight, height + 60);

    form.pnlHead->SetVisible(true);
    // The new width makes the stamp move with the panel's right edge, leaving 5 pixels there and
    // at the top. With a client width of 400 and a stamp 49 wide, its left side would be at 346.
    form.pnlHead->SetWidth(400);
    EXPECT_EQ(form.ImgConfirm->Parent(), form.pnlHead);
    EXPECT_EQ(form.ImgConfirm->Top(), 5);
    EXPECT_EQ(form.ImgConfirm->Left() + form.ImgConfirm->Width(), form.pnlHead->ClientWidth() - 5);
}

TEST_F(DoubleFormTest, AnEmptyBodyCountsZeroOfZeroAndCtrlDeleteAsksNothing) {
    Execute("DELETE FROM ACTTF WHERE TF001 = 'IS01'");
    Form().Requery();
    GoTo("IS01");
    ASSERT_TRUE(Body().IsEmpty());
    Form().pgHead->SetActivePage(Form().tbsHead1);
    Form().pgHeadChange(Form().pgHead);
    // An empty body has no current row, so the position is 0 as well and not the 1 that the first
    // row of a filled body shows.
    EXPECT_EQ(PanelText(3), "0/0");

    ASSERT_TRUE(Form().DoEdit());
    platform::Word key = platform::VK_DELETE;
    Form().gdBody1->OnKeyDown(Form().gdBody1, key, {platform::ssCtrl});
    // The key is swallowed although there is nothing to delete. The absence of a dialog shows that
    // the empty body is noticed before the question is asked.
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(dialogs_.Shown().empty());
    Form().DoCancel(false);
}

// --- Body grid -----------------------------------------------------------------------------------

TEST_F(DoubleFormTest, CtrlDeleteDeletesABodyRowOnlyWhileEditingAndAfterTheQuestion) {
    TfrmDouble& form = Form();
    GoTo("BS01");
    const int rows = Body().RecordCount();
    // With at least two rows, the deletion below leaves the body filled, so the row count is not
    // mixed up with how the form treats an empty body.
    ASSERT_GT(rows, 1);
    // The handler takes the key by reference and sets it to 0 when the grid is not to see it. The
    // lambda returns what is left, so 0 means swallowed.
    const auto ctrlDelete = [&form] {
        platform::Word key = platform::VK_DELETE;
        form.gdBody1->OnKeyDown(form.gdBody1, key, {platform::ssCtrl});
        return key;
    };

    EXPECT_EQ(ctrlDelete(), 0) << "swallowed in browse mode too";
    EXPECT_EQ(Body().RecordCount(), rows);
    EXPECT_TRUE(dialogs_.Shown().empty());

    ASSERT_TRUE(form.DoEdit());
    form.SetStatus(2);
    // The answer is laid ready before the key is sent because the question is asked inside the
    // handler. Cancel has to leave the row count as it was, and the OK that follows has to lower
    // it by one.
    dialogs_.Answer(mrCancel);
    EXPECT_EQ(ctrlDelete(), 0);
    EXPECT_EQ(Body().RecordCount(), rows);
    dialogs_.Answer(mrOk);
    ctrlDelete();
    EXPECT_EQ(Body().RecordCount(), rows - 1);
    // The count covers the whole test: one question for the cancelled try and one for the
    // confirmed one. The try in browse mode added none.
    EXPECT_EQ(dialogs_.Shown().size(), 2u);

    // Every other key reaches the grid.
    for (const platform::Word other : {platform::VK_DOWN, platform::VK_DELETE, platform::VK_F2}) {
        // Delete without Ctrl is among these keys, so the handler has to look at the shift state
        // and not at the key code alone. The grid needs the plain key for editing within a cell.
        platform::Word key = other;
        form.gdBody1->OnKeyDown(form.gdBody1, key, {});
        EXPECT_EQ(key, other);
    }
    form.DoCancel(false);
}

TEST_F(DoubleFormTest, CtrlDownMovesIntoTheBodyAndLookupsStayOffTheReadOnlyBody) {
    TfrmDouble& form = Form();
    // The checks below are about the active control, so the form has to be shown before focus can
    // move, and is hidden again at the end.
    form.Show();
    form.pgHead->SetActivePage(form.tbsHead1);
    platform::Word key = platform::VK_DOWN;
    form.HandleKeyDown(key, {platform::ssCtrl});
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(form.pgBody->Visible());
    EXPECT_EQ(form.ActiveControl(), form.gdBody1);

    // F2 on the browsing body goes no further than the form.
    key = platform::VK_F2;
    form.HandleKeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(dialogs_.Shown().empty());
    // Swallowing the key is not enough as proof, since a lookup might still have begun. No dialog
    // and a capture state of 0 together show that none did.
    EXPECT_EQ(form.LookupCaptureState, 0);

    // Enter in the grid is the grid's, never the form's next control.
    char enter = '\r';
    form.OnKeyPress(&form, enter);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(form.ActiveControl(), form.gdBody1);
    form.Hide();
}

TEST_F(DoubleFormTest, EnterOnTheLastHeadControlMovesIntoTheBody) {
    TfrmDouble& form = Form();
    // The form owns the edit and frees it, while the parent puts it on the first head page. The
    // name matters too, because LastEntryControl refers to the control by its name.
    auto* const last = platform::NewComponent<platform::TEdit>(&form);
    last->SetName("edLast");
    last->SetParent(form.tbsHead1);
    form.LastEntryControl = "edLast";
    form.Show();
    ASSERT_TRUE(form.DoEdit());
    form.pgHead->SetActivePage(form.tbsHead1);
    // Focus is set after the page has become active, as a control on a hidden page cannot take it.
    // Enter then has to leave the head for the grid instead of looking for a next control.
    last->SetFocus();
    char enter = '\r';
    form.OnKeyPress(&form, enter);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(form.ActiveControl(), form.gdBody1);
    EXPECT_TRUE(form.pgBody->Visible());
    form.DoCancel(false);
    form.Hide();
}

TEST_F(DoubleFormTest, TheBodyGridIsReadOnlyWhileBrowsing) {
    TfrmDouble& form = Form();
    // The grid's read-only flag and the foot panel's enabled flag have to change together. Both
    // are checked again after the cancel, because a form stuck in the editing state would let a
    // browsed document be changed.
    EXPECT_TRUE(form.gdBody1->ReadOnly());
    ASSERT_TRUE(form.DoEdit());
    EXPECT_FALSE(form.gdBody1->ReadOnly());
    EXPECT_TRUE(form.pnlFoot->Enabled());
    form.DoCancel(false);
    EXPECT_TRUE(form.gdBody1->ReadOnly());
    EXPECT_FALSE(form.pnlFoot->Enabled());
}

TEST_F(DoubleFormTest, KeyTitlesOfTheBodyAreColouredByWholeNames) {
    TfrmDouble& form = Form();
    // The brush starts with the plain button colour, so getting that colour back means that the
    // handler left the title alone.
    const auto titleColor = [&form](const char* field) {
        platform::TFont font;
        platform::TBrush brush;
        brush.SetColor(platform::clBtnFace);
        platform::TAlignment alignment = platform::taLeftJustify;
        form.gdBody1->OnCalcTitleAttributes(form.gdBody1, field, &font, &brush, alignment);
        return brush.Color();
    };
    EXPECT_EQ(titleColor("TF002"), platform::RGB(0, 200, 200));
    EXPECT_EQ(titleColor("TF001"), platform::RGB(0, 200, 200));
    // TF00 is the beginning of both key names and would be coloured by a substring search. TF003
    // is a complete name that is not part of the key.
    EXPECT_EQ(titleColor("TF00"), platform::clBtnFace);
    EXPECT_EQ(titleColor("TF003"), platform::clBtnFace);
}

TEST_F(DoubleFormTest, MasterFieldsAreFoundInTheHeadAndTheBodyByTheirTables) {
    TfrmDouble& form = Form();
    EXPECT_EQ(form.FindMasterField("ACTTE", "TE002"), Head().FieldByName("TE002"));
    EXPECT_EQ(form.FindMasterField("acttf", "TF008"), Body().FieldByName("TF008"));
    // TE002 exists in the head, but the lines' table is asked for, so the answer is null and not
    // the head's field. The table name picks the dataset, ignoring case as the line above shows,
    // and there is no fallback to the other one.
    EXPECT_EQ(form.FindMasterField("ACTTF", "TE002"), nullptr);
    EXPECT_EQ(form.FindMasterField("ACTMA", "MA001"), nullptr);
}

TEST_F(DoubleFormTest, EnteringTheBodyWhileEditingStartsAnEmptyBodysFirstRow) {
    Execute("DELETE FROM ACTTF WHERE TF001 = 'IS01'");
    Form().Requery();
    GoTo("IS01");
    TfrmDouble& form = Form();
    form.gdBody1->OnEnter(form.gdBody1);
    EXPECT_EQ(Body().State(), platform::TDataSetState::dsBrowse) << "browsing changes nothing";
    ASSERT_TRUE(form.DoEdit());
    form.gdBody1->OnEnter(form.gdBody1);
    // Starting the first line must not post or cancel the head. It stays in edit while the nested
    // row is in insert, so that both belong to one change.
    EXPECT_EQ(Head().State(), platform::TDataSetState::dsEdit);
    EXPECT_EQ(Body().State(), platform::TDataSetState::dsInsert);
    form.gdBody1->OnExit(form.gdBody1);
    form.DoCancel(false);
}

TEST_F(DoubleFormTest, OpeningTheHeadOrdersTheBodyByItsOwnKey) {
    Form().Requery();
    // The lines of one document share TF001 with their head, so TF002 is the part of the key that
    // puts them in order.
    EXPECT_EQ(Body().IndexFieldNames(), "TF002");
    EXPECT_EQ(Form().DoubleDataModule()->BodyDefaultOrder, "TF002");
}

TEST_F(DoubleFormTest, BodyLinksShowTheirHintAndColourInBrowseMode) {
    // The link is added when the form is already open, so ReadLinkFields has to run before the
    // grid can know of it.
    Execute("INSERT INTO ADMMR (MR001, MR002, MR004, MR005) VALUES ('KOVI27', 'L1', 'TF007', '')");
    TfrmDouble& form = Form();
    form.ReadLinkFields();
    GoTo("BS01");
    form.pgHead->SetActivePage(form.tbsHead1);
    form.pgHeadChange(form.pgHead);
    platform::TwwDBGrid& grid = *form.gdBody1;
    // CellRect counts the indicator column and the title row too, so both offsets are added. With
    // an indicator offset of 1, column index 3 becomes 4. The start value of -1 lets the assertion
    // below catch a column that was not found.
    int column = -1;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (grid.Columns(i).FieldName == "TF007")
            column = i + grid.IndicatorOffset();
    ASSERT_GE(column, 0);
    const auto moveOver = [&](int record, platform::TShiftState shift) {
        const platform::TRect cell = grid.CellRect(column, record + grid.TitleOffset());
        grid.OnMouseMove(&grid, shift, cell.Left + 2, cell.Top + 2);
    };
    moveOver(1, {}); // line 0020, account 1001
    EXPECT_EQ(grid.Hint(), "按住CTRL并单击鼠标以跟踪链接");
    // The hint appears without Ctrl, as it tells the user to hold that key. The hand cursor waits
    // until Ctrl is down.
    EXPECT_EQ(grid.Cursor(), platform::crDefault);
    moveOver(1, {platform::ssCtrl});
    EXPECT_EQ(grid.Cursor(), platform::crHandPoint);
    moveOver(0, {platform::ssCtrl}); // line 0010 has no account
    EXPECT_EQ(grid.Hint(), "");
    EXPECT_EQ(grid.Cursor(), platform::crDefault);

    // Passes a new font to the colour handler for each call, so no colour or underline is carried
    // over from one field to the next.
    const auto fontOf = [&](const char* field) {
        platform::TFont font;
        platform::TBrush brush;
        grid.OnCalcCellColors(&grid, Body().FieldByName(field), {}, false, &font, &brush);
        return std::pair(font.Color(), font.Style().Contains(platform::fsUnderline));
    };
    EXPECT_EQ(fontOf("TF007"), std::pair(platform::clBlue, true));
    EXPECT_EQ(fontOf("TF008"), std::pair(platform::clBlack, false));
    ASSERT_TRUE(form.DoEdit());
    EXPECT_EQ(fontOf("TF007"), std::pair(platform::clBlack, false)) << "no links while editing";
    form.DoCancel(false);
}

TEST_F(DoubleFormTest, BatchConfirmationNeedsAStatusFieldAndSelectedDocuments) {
    TfrmDouble& form = Form();
    form.UpdateControls();
    EXPECT_FALSE(form.miBBConfirm->Enabled());
    UseStatusField();
    form.UpdateControls();
    EXPECT_TRUE(form.miBBSelectAll->Enabled());
    EXPECT_FALSE(form.miBBConfirm->Enabled()) << "nothing selected yet";
    // Selecting all also turns to the browse page, which hides the body, and enables the batch
    // commands at once, without a call of UpdateControls in between.
    form.miBBSelectAll->Click();
    EXPECT_EQ(form.gdHead->SelectedList().size(), 3u);
    EXPECT_EQ(form.pgHead->ActivePage(), form.tbsBrowse);
    EXPECT_FALSE(form.pgBody->Visible());
    EXPECT_TRUE(form.miBBConfirm->Enabled());
    EXPECT_TRUE(form.miBBCancelConfirm->Enabled());
    // Taking away the right does not refresh the menu by itself, so UpdateControls follows before
    // the item is checked.
    form.UnconfirmRight = false;
    form.UpdateControls();
    EXPECT_FALSE(form.miBBCancelConfirm->Enabled());
}

// --- Body summary --------------------------------------------------------------------------------

TEST_F(DoubleFormTest, TheBodySummaryShowsTheTextsOfItsFields) {
    TfrmDouble& form = Form();
    GoTo("BS01");
    ASSERT_TRUE(Body().Locate("TF002", platform::Variant(String("0020")), {}));
    // The blank after the first comma is ignored and the unknown NOFIELD is left out without an
    // extra gap. The texts follow the order of the list and not that of the table, so TF008 comes
    // before TF007 in "0020 库存现金 1001".
    form.BodySummaryFields = "TF002, TF008,NOFIELD,TF007";
    form.SetupBodySummary();
    form.ShowBodySummary();
    EXPECT_EQ(PanelText(1), "0020 库存现金 1001");
    // ShowBodySummary is not called again after the move, so the new text has to come from the
    // form's reaction to the row change.
    Body().Next();
    EXPECT_EQ(PanelText(1), "0030 银行存款 1002") << "the summary follows the body's row";

    form.BodySummaryFields.clear();
    form.SetupBodySummary();
    form.ShowBodySummary();
    EXPECT_EQ(PanelText(1), "") << "nothing to show leaves the panel empty";
}

} // namespace
} // namespace kovi
