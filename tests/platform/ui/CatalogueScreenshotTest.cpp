// A form holding one of each standard and data-aware control, as a user would see it.
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/CheckLst.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/ListViews.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeViews.h"
#include "platform/ui/UpDown.h"
#include "tests/platform/data/TestSupport.h"
#include "tests/platform/ui/UiFixture.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <set>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

// Fixture whose constructor builds the whole form, so the test has only to show it and take its
// picture. Components made here get the form as their owner and are kept as plain pointers, with
// no delete of their own. Positions are fixed pixels and the test samples a few of them, so moving
// or resizing a control can change what it finds there.
class Catalogue : public OnForm {
protected:
    Catalogue() {
        form->SetBounds(0, 0, 760, 560);
        form->SetCaption("控件一览");
        form->SetColor(clBtnFace);
        auto* menu = NewComponent<TMainMenu>(form.get());
        auto* file = NewComponent<TMenuItem>(form.get());
        file->SetCaption("文件(&F)");
        menu->Items()->Add(file);

        auto* tools = Add<TToolBar>();
        for (const char* caption : {"新增", "保存", "-", "打印"}) {
            auto* button = NewComponent<TToolButton>(form.get());
            // A left of 1000 lies past the buttons already in the bar, so each new one lands at
            // the end and the bar keeps the order of the captions. It is set before the parent
            // because joining the bar is what makes the button take its place.
            button->SetLeft(1000);
            button->SetParent(tools);
            button->SetCaption(caption);
            // The String wrapper makes this compare characters; two plain const char pointers
            // would compare addresses.
            if (String(caption) == "-")
                button->SetStyle(tbsSeparator);
        }
        tools->SetShowCaptions(true);
        auto* status = Add<TStatusBar>();
        status->AddPanel()->SetText("用户: 张三");
        status->AddPanel()->SetText("2026-12-18");

        Place<TLabel>(10, 40)->SetCaption("报表名称:");
        Place<TEdit>(90, 36)->SetText("资产负债表");
        auto* masked = Place<TMaskEdit>(220, 36);
        // The mask goes in before the text, so the text meets a mask it already fits: four digits,
        // a dash, two digits.
        masked->SetEditMask("9999-99;1;_");
        masked->SetText("2026-12");
        Place<TButton>(350, 34)->SetCaption("确定");
        auto* bitBtn = Place<TBitBtn>(430, 34);
        bitBtn->SetKind(bkCancel);
        bitBtn->SetCaption("取消");
        auto* speed = Place<TSpeedButton>(510, 34);
        speed->SetCaption("F2");
        Place<TCheckBox>(10, 70)->SetCaption("含未记账");
        auto* radio = Place<TRadioButton>(120, 70);
        radio->SetCaption("按月");
        radio->SetChecked(true);
        auto* combo = Place<TComboBox>(240, 68);
        combo->SetStyle(csDropDownList);
        combo->Items()->SetCommaText("人民币,美元");
        combo->SetItemIndex(0);
        auto* group = Place<TRadioGroup>(400, 64);
        group->SetCaption("期间");
        // Place sets a left and a top but no size, so controls that need a given size call
        // SetBounds and repeat the same corner.
        group->SetBounds(400, 64, 160, 60);
        group->Items()->SetCommaText("月,季");
        group->SetColumns(2);
        group->SetItemIndex(0);
        auto* box = Place<TGroupBox>(570, 64);
        box->SetCaption("选项");
        box->SetBounds(570, 64, 170, 60);
        auto* list = Place<TListBox>(10, 100);
        list->Items()->SetCommaText("货币资金,应收账款,存货");
        // Indexes count from 0, so this selects the second item, 应收账款. The items have to be in the
        // list first.
        list->SetItemIndex(1);
        auto* memo = Place<TMemo>(140, 100);
        memo->Lines()->Add("备注第一行");
        memo->Lines()->Add("second line");
        auto* checks = Place<TCheckListBox>(10, 200);
        checks->Items()->SetCommaText("科目,部门,项目");
        checks->SetChecked(0, true);
        auto* panel = Place<TPanel>(140, 200);
        panel->SetCaption("面板");
        panel->SetBevelInner(bvLowered);
        auto* bevel = Place<TBevel>(340, 200);
        bevel->SetBounds(340, 200, 50, 40);
        auto* date = Place<TDateTimePicker>(400, 130);
        date->SetDateTime(EncodeDate(2026, 12, 18));
        auto* spin = Place<TEdit>(400, 160);
        spin->SetWidth(60);
        // Its own position does not matter: SetAssociate moves it to the right edge of the edit,
        // at 400 + 60 = 460. The edit's width is therefore set before the two are joined.
        auto* upDown = Place<TUpDown>(0, 0);
        upDown->SetAssociate(spin);
        upDown->SetPosition(3);
        auto* progress = Place<TProgressBar>(480, 165);
        progress->SetPosition(60);

        auto* pages = Place<TPageControl>(10, 310);
        pages->SetBounds(10, 310, 250, 150);
        for (const char* caption : {"常规", "格式"}) {
            auto* sheet = NewComponent<TTabSheet>(form.get());
            sheet->SetCaption(caption);
            // A sheet joins through its page control instead of Place, and the first one to join
            // becomes the page that shows.
            sheet->SetPageControl(pages);
        }
        auto* view = Place<TListView>(270, 310);
        view->SetViewStyle(vsReport);
        view->AddColumn()->SetCaption("方案");
        view->AddColumn()->SetCaption("日期");
        TListItem* item = view->Items()->Add();
        item->SetCaption("月报");
        // In report style the caption fills the first column and the sub-items fill the columns
        // after it, so this date stands under 日期.
        item->SubItems()->Add("2026-12-01");
        auto* tree = Place<TTreeView>(530, 200);
        tree->SetBounds(530, 200, 210, 120);
        TTreeNode* root = tree->Items()->Add(nullptr, "资产");
        tree->Items()->AddChild(root, "现金");
        // Expanded once the child is there, since 现金 is drawn only while its parent node is open.
        root->Expand(false);
        auto* tabs = Place<TTabSet>(530, 330);
        tabs->Tabs()->SetCommaText("第一页,第二页");
        tabs->SetTabIndex(0);
        auto* scroll = Place<TScrollBox>(530, 360);
        scroll->SetBounds(530, 360, 210, 100);
        // The third argument makes the scroll box the parent. A top of 150 is below the box's
        // height of 100, so the panel can be reached only by scrolling.
        auto* inside = Add<TPanel>(10, 150, scroll);
        inside->SetCaption("滚动");
        scroll->UpdateScrollBars();

        people = NewComponent<TClientDataSet>(form.get());
        platform::testing::CreatePeople(*people);
        auto* source = NewComponent<TDataSource>(form.get());
        source->SetDataSet(people);
        // The parameter is auto because the call needs just the two setters by name, not a common
        // base class. Capturing by reference is fine as the lambda is used only inside this
        // constructor.
        const auto bind = [&](auto* control, const char* field) {
            control->SetDataSource(source);
            control->SetDataField(field);
        };
        bind(Place<TDBEdit>(10, 470), "NAME");
        bind(Place<TDBText>(140, 474), "CITY");
        bind(Place<TDBCheckBox>(220, 472), "ID");
        auto* dbCombo = Place<TDBComboBox>(330, 470);
        // The items are filled before the field is bound, so a CITY value has a list to be matched
        // against.
        dbCombo->Items()->SetCommaText("Beijing,Shanghai");
        bind(dbCombo, "CITY");
        auto* dbGroup = Place<TDBRadioGroup>(480, 465);
        dbGroup->SetBounds(480, 465, 130, 60);
        dbGroup->Items()->SetCommaText("1,2");
        bind(dbGroup, "ID");
        auto* dbMemo = Place<TDBMemo>(620, 465);
        dbMemo->SetBounds(620, 465, 120, 50);
        bind(dbMemo, "NAME");
    }
    template <class T> T* Place(int left, int top) { return Add<T>(left, top); }
    TClientDataSet* people;
};

TEST_F(Catalogue, FormWithOneOfEachControlShowsThemAll) {
    form->Show();
    const QImage image = GrabControl(*form);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 760);
    // Every third pixel in both directions is enough to count colours: a width of 760 gives 254
    // samples a row instead of 760.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << "not a blank form";
    // The list view and the tree show the window colour on the form's face.
    EXPECT_EQ(QColor(image.pixel(400, 420)), ToQColor(clWindow));
    // This point is in the empty lower part of the tree, which covers 530 to 740 across and 200 to
    // 320 down. The next one is bare form above the list view, whose top is 310.
    EXPECT_EQ(QColor(image.pixel(700, 300)), ToQColor(clWindow));
    EXPECT_EQ(QColor(image.pixel(300, 290)), ToQColor(clBtnFace));
    QTemporaryDir dir;
    const String file = QDir(dir.path()).filePath("catalogue.png").toStdString();
    SaveScreenshot(*form, file);
    // A file that is missing or cannot be read gives a null image of size 0 by 0, so this one
    // comparison covers both writing and loading. The temporary directory must still be in scope
    // here, as its destructor removes the file.
    EXPECT_TRUE(QImage(QString::fromStdString(file)).size() == image.size());
    // With the variable set, a copy is kept for someone to look at. The directory must exist
    // already, or SaveScreenshot throws and the test fails.
    if (const char* keep = std::getenv("KOVI_SCREENSHOT_DIR"))
        SaveScreenshot(*form, String(keep) + "/catalogue.png");
}

} // namespace
