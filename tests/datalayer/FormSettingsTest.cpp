// The form settings document applied by published property name to the platform's real
// controls, fields and data grid.
#include "datalayer/MT_Doc.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/grids/DBCombos.h"
#include "platform/grids/DBGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

using namespace kovi;
using namespace platform;

namespace {

// Grid sections are siblings of Components, directly under the root, where they are found by the
// grid's name.
String Document(const String& components, const String& grids = "") {
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?><MT_User CompanyID=\"\" "
           "ProgID=\"\"><Components>" +
           components + "</Components>" + grids + "</MT_User>";
}

// Settings address components by name, so the fixture names whatever a document refers to. The
// dataset is built and connected before the grid is attached to its source.
class FormSettingsTest : public ::testing::Test {
protected:
    FormSettingsTest() {
        form->SetName("frmKovi27");
        for (TPanel* panel : {head, foot})
            panel->SetParent(form.get());
        head->SetName("pnlHead");
        foot->SetName("pnlFoot");
        pages->SetName("pgHead");
        pages->SetParent(form.get());
        // The captions differ from the names given below, because a page can be addressed by
        // either one.
        for (const char* caption : {"常规", "格式"}) {
            auto* sheet = NewComponent<TTabSheet>(form.get());
            sheet->SetCaption(caption);
            sheet->SetPageControl(pages);
        }
        pages->Pages(0)->SetName("tbsMain");
        pages->Pages(1)->SetName("tbsFormat");
        edit->SetName("edTE002");
        edit->SetParent(head);
        label->SetName("lblTE002");
        label->SetParent(head);
        combo->SetName("cboUDF01");
        combo->SetParent(head);
        combo->SetLeft(10);
        // Twelve numbered fields allow positions of two digits, where sorting as text would put 10
        // before 2. NOTE follows at position 12 and UDF01 at 13.
        for (int i = 0; i < 12; ++i)
            dataSet->FieldDefs().Add("F" + std::to_string(i), TFieldType::ftString, 10);
        dataSet->FieldDefs().Add("NOTE", TFieldType::ftMemo);
        dataSet->FieldDefs().Add("UDF01", TFieldType::ftString, 10);
        dataSet->CreateDataSet();
        source->SetDataSet(dataSet);
        grid->SetName("gdBody1");
        grid->SetParent(form.get());
        grid->SetDataSource(source);
    }

    // Applies one setting of a component from a document of its own.
    void ApplySetting(const String& id, const String& name, const String& value) {
        TMT_Doc document;
        document.LoadXML(Document("<Component ID=\"" + id + "\"><" + name + ">" + value + "</" +
                                  name + "></Component>"));
        document.ApplyComponentSettings(*form);
    }

    std::vector<String> Order() const {
        std::vector<String> names;
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            names.push_back(dataSet->Fields()[i]->FieldName());
        return names;
    }

    // The screens need the application before the first control.
    const bool applicationReady_ = (Application->Initialize(), true);
    // The form is the owner of the components below, which are therefore plain pointers released
    // with it. It has to be declared before them.
    std::unique_ptr<TForm> form{NewComponent<TForm>(nullptr)};
    TPanel* head = NewComponent<TPanel>(form.get());
    TPanel* foot = NewComponent<TPanel>(form.get());
    TPageControl* pages = NewComponent<TPageControl>(form.get());
    TEdit* edit = NewComponent<TEdit>(form.get());
    TLabel* label = NewComponent<TLabel>(form.get());
    TwwDBComboBox* combo = NewComponent<TwwDBComboBox>(form.get());
    TClientDataSet* dataSet = NewComponent<TClientDataSet>(form.get());
    TDataSource* source = NewComponent<TDataSource>(form.get());
    TwwDBGrid* grid = NewComponent<TwwDBGrid>(form.get());
};

TEST_F(FormSettingsTest, VisibilityIsReadByTheWholeValue) {
    struct Case {
        const char* value;
        bool visible;
    };
    // Three values hide a control: N, false and 0. Near misses such as NO, a single letter E or a
    // lone separator leave it visible, as does an empty value.
    for (const Case c :
         {Case{"N", false}, Case{"false", false}, Case{"0", false}, Case{"Y", true},
          Case{"TRUE", true}, Case{"", true}, Case{"E", true}, Case{"NO", true}, Case{"|", true}}) {
        // Starting from the opposite state makes a setting that does nothing fail the check.
        edit->SetVisible(!c.visible);
        ApplySetting("edTE002", "DCVisible", c.value);
        EXPECT_EQ(edit->Visible(), c.visible) << c.value;
    }
    // A tab sheet's visibility is its tab's.
    ApplySetting("tbsFormat", "DCVisible", "N");
    EXPECT_FALSE(pages->Pages(1)->TabVisible());
}

TEST_F(FormSettingsTest, OneBadValueSkipsOnlyItsOwnSetting) {
    // The bad values sit among good ones on purpose. Hint must still apply after the unusable
    // Width, and taNowhere must not undo the earlier taCenter. Enumerations are accepted by name
    // or by ordinal, so Layout 2 is tlBottom. DisplayLabel on a label sets its caption, and the
    // form is reached by its own name.
    const auto document = TMT_Doc::CreateFromXML(
        Document("<Component ID=\"edTE002\"><Width>clRed</Width><Hint>wide</Hint></Component>"
                 "<Component ID=\"lblTE002\"><Alignment>taCenter</Alignment>"
                 "<Layout>2</Layout><AutoSize>sometimes</AutoSize><DisplayLabel>名称</DisplayLabel>"
                 "<Alignment>taNowhere</Alignment><NoSuchProperty>1</NoSuchProperty></Component>"
                 "<Component ID=\"missing\"><Caption>x</Caption></Component>"
                 "<Component ID=\"frmKovi27\"><Caption>报表格式</Caption></Component>"));
    const int width = edit->Width();
    document->ApplyComponentSettings(*form);
    EXPECT_EQ(edit->Width(), width);
    EXPECT_EQ(edit->Hint(), "wide");
    EXPECT_EQ(label->Alignment(), taCenter);
    EXPECT_EQ(label->Layout(), tlBottom);
    EXPECT_EQ(label->Caption(), "名称");
    EXPECT_EQ(form->Caption(), "报表格式");
}

TEST_F(FormSettingsTest, ControlsMoveToTheNamedPanelOrPageAndStayWithoutOne) {
    struct Case {
        const char* value;
        TWinControl* parent;
    };
    // The rows build on one another, since the edit keeps the parent it got last. When "nowhere"
    // is applied it is already on the first page, and it must still be there afterwards.
    for (const Case c : {Case{"单尾", foot}, Case{"Header", head}, Case{"Tail", foot},
                         Case{"格式", pages->Pages(1)}, Case{"tbsMain", pages->Pages(0)},
                         Case{"nowhere", pages->Pages(0)}}) {
        ApplySetting("edTE002", "Parent", c.value);
        EXPECT_EQ(edit->Parent(), c.parent) << c.value;
    }
    // Without a foot panel the control is left where it is, never without a parent.
    delete foot;
    ApplySetting("edTE002", "Parent", "Tail");
    EXPECT_EQ(edit->Parent(), pages->Pages(0));
}

TEST_F(FormSettingsTest, ItemsDefaultsAndLookupsByID) {
    // An item is a line whose tab separates the shown text from the stored value, and both kinds
    // of line end are accepted. The grid's section holds settings by field name, without a control
    // prefix.
    const auto document = TMT_Doc::CreateFromXML(Document(
        "<Component "
        "ID=\"cboUDF01\"><Items>甲\t1\r\n乙\t2\n丙\t3</Items><DefaultText>2</DefaultText>"
        "</Component><Component ID=\"ed'TE&quot;9\"><Required>-1</Required></Component>"
        "<Component ID=\"edTE002\"><Required>-1</Required></Component>"
        "<Component ID=\"cboTF007C\"><Required>-1</Required></Component>",
        "<gdBody1><Field ID=\"F1\"><Required>-1</Required></Field>"
        "<Field ID=\"UDF01\"><ControlType>Combo</ControlType><DefaultText> B </DefaultText>"
        "</Field></gdBody1>"));
    // With MapList on, the combo keeps both halves of an item apart: the second shows 乙 and stores
    // 2.
    combo->SetMapList(true);
    document->ApplyComponentSettings(*form);
    ASSERT_EQ(combo->Items()->Count(), 3);
    EXPECT_EQ(combo->ItemDisplay(1), "乙");
    EXPECT_EQ(combo->ItemValue(2), "3");
    // An ID holding quotes is found as a value.
    EXPECT_EQ(document->GetComponentProp("ed'TE\"9", "Required"), "-1");
    // A missing component and a missing property both give the marker. It is two characters long,
    // so it can be told from an empty value.
    EXPECT_EQ(document->GetComponentProp("edNONE", "Required"), NotFoundMarker);
    EXPECT_EQ(NotFoundMarker.size(), 2u);
    EXPECT_EQ(document->GetFieldProp("gdBody1", "F1", "Required"), "-1");
    EXPECT_EQ(document->GetFieldProp("gdBody1", "F1", "Index"), NotFoundMarker);
    // Field names of any length.
    EXPECT_EQ(document->ListIDSuffixes("Components/*[Required='-1']"), "'TE\"9,TE002,TF007C");
    EXPECT_EQ(document->ListIDSuffixes("gdBody1/*[Required='-1']"), "F1");

    // Defaults of a new record: the visible combo placed on the form, the UDF column.
    combo->SetDataSource(source);
    combo->SetDataField("F3");
    // Defaults are written into the current record, so the dataset must be in insert state and the
    // combo bound to its field first.
    dataSet->Append();
    document->ApplyComboDefaults(*form);
    EXPECT_EQ(dataSet->FieldByName("F3")->AsString(), "2");
    dataSet->FieldByName("F3")->SetAsString("");
    // A combo left of the form's edge counts as not placed. The field was emptied just before, so
    // a default written by mistake would show.
    combo->SetLeft(-100);
    document->ApplyComboDefaults(*form);
    EXPECT_EQ(dataSet->FieldByName("F3")->AsString(), "");
    document->ApplyUDFComboDefaults(*grid);
    // The blanks around B belong to the default and must not be trimmed.
    EXPECT_EQ(dataSet->FieldByName("UDF01")->AsString(), " B ");
}

TEST_F(FormSettingsTest, GridFieldsTakeLabelsAndPositionsInNumericOrder) {
    // F5 has two positions and the later one, 2, counts. The unusable position of F7 is skipped
    // while its width still applies.
    const auto document = TMT_Doc::CreateFromXML(Document(
        "", "<gdBody1><Field ID=\"F0\"><Index>10</Index><DisplayLabel>零</DisplayLabel></Field>"
            "<Field ID=\"F5\"><Index>4</Index><Index>2</Index><Visible>N</Visible></Field>"
            "<Field ID=\"F7\"><Index>x</Index><DisplayWidth>7</DisplayWidth></Field>"
            "<Field ID=\"NOTE\"><DisplayLabel>备注</DisplayLabel><Index>0</Index></Field>"
            "</gdBody1>"));
    document->ApplyGridFieldSettings(*grid, "gdBody1");
    EXPECT_EQ(dataSet->FieldByName("F0")->DisplayLabel(), "零");
    EXPECT_FALSE(dataSet->FieldByName("F5")->Visible());
    EXPECT_EQ(dataSet->FieldByName("F7")->DisplayWidth(), 7);
    // A memo field takes its position but no other setting.
    EXPECT_EQ(dataSet->FieldByName("NOTE")->DisplayLabel(), "NOTE");
    EXPECT_EQ(dataSet->FieldByName("NOTE")->Index(), 0);
    EXPECT_EQ(dataSet->FieldByName("F5")->Index(), 2);
    EXPECT_EQ(dataSet->FieldByName("F0")->Index(), 10);
    // The result is that of taking out the positioned fields and inserting them in ascending
    // order: NOTE at 0, F5 at 2, F0 at 10. The others keep their order, so F1 fills position 1.
    // Moving F0 last out of the front would have shifted F5 to 1.
    EXPECT_EQ(Order(), (std::vector<String>{"NOTE", "F1", "F5", "F2", "F3", "F4", "F6", "F7", "F8",
                                            "F9", "F0", "F10", "F11", "UDF01"}));
    // The document has no section for this name, so the call must simply return; an exception
    // would fail the test.
    document->ApplyGridFieldSettings(*grid, "gdHead");
}

TEST(FormSettingsDocument, TextsWithoutARootFallBackToTheTemplate) {
    // Text that is empty or never closes its root raises EXmlError instead of yielding a document.
    // Default construction, below, is what gives the ready-made root with its Components.
    EXPECT_THROW(TMT_Doc::CreateFromXML(""), EXmlError);
    EXPECT_THROW(TMT_Doc::CreateFromXML("<MT_User>"), EXmlError);
    const TMT_Doc empty;
    EXPECT_EQ(empty.Root().NodeName(), "MT_User");
    EXPECT_EQ(empty.Components().NodeName(), "Components");
    // A document without Components gets one.
    const auto bare = TMT_Doc::CreateFromXML("<MT_User><gdHead/></MT_User>");
    EXPECT_EQ(bare->Components().NodeName(), "Components");
    // A query that matches nothing gives an empty list, not the marker used for single properties.
    EXPECT_EQ(bare->ListIDSuffixes("Components/*[Required='-1']"), "");
}

} // namespace
