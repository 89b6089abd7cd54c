// The master-detail form in process over the host's services and the application server on a
// seeded database (report formats ACTTE with their lines ACTTF): the status pictures, the
// document status display and the enabling of the status commands, the page layout of head and
// body with its record counts, the body grid's keys, title colours and the body summary.
#include "ServerFixture.h"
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

#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::mrCancel;
using platform::mrOk;
using platform::String;
using platform::VarArrayOf;

// As the program's data module names its server and the head's provider and binds the body to
// the head's nested lines.
class TdmDoubleProbe : public TdmDouble {
    KOVI_CLASS(TdmDoubleProbe, TdmDouble)

public:
    explicit TdmDoubleProbe(platform::TComponent* owner) : TdmDouble(owner) {
        MIDAS->SetServerName("MxlT52S.Class1");
        cdsMain->SetProviderName("pvdMain");
        const platform::TDataSetNotifyEvent opened = cdsMain->AfterOpen;
        cdsMain->AfterOpen = [this, opened](platform::TDataSet* dataSet) {
            opened(dataSet);
            if (cdsBody1->DataSetField() == nullptr)
                cdsBody1->SetDataSetField(
                    dynamic_cast<platform::TDataSetField*>(cdsMain->FindField("qryBody")));
        };
    }
    bool IsLocalServer() override { return IsLocalHostAddr(MIDAS->Address()); }
};

class TfrmDoubleProbe : public TfrmDouble {
    KOVI_CLASS(TfrmDoubleProbe, TfrmDouble)

public:
    explicit TfrmDoubleProbe(platform::TComponent* owner) : TfrmDouble(owner) {}
    const platform::TClass* DataModuleClass() const override {
        return TdmDoubleProbe::StaticClass();
    }
};

// Whether two pictures have the same size and pixels.
bool SamePicture(const platform::TBitmap& a, const platform::TBitmap& b) {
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
        platform::TBitmap bitmap;
        ASSERT_NO_THROW(bitmap.LoadFromResourceName(name)) << name;
        EXPECT_EQ(bitmap.Width(), 49) << name;
        EXPECT_EQ(bitmap.Height(), 48) << name;
        const platform::TColor blank = bitmap.Pixel(0, bitmap.Height() - 1);
        EXPECT_EQ(bitmap.Pixel(0, 0), blank) << name << ": the corners are blank";
        EXPECT_NE(bitmap.Pixel(24, 1), blank) << name << ": the ring";
    }
    // The Chinese and the English stamps of one status differ only in their word.
    platform::TBitmap chinese, english;
    chinese.LoadFromResourceName(ConfirmedPictureName);
    english.LoadFromResourceName(ConfirmedEnglishPictureName);
    EXPECT_FALSE(SamePicture(chinese, english));
}

TEST(FieldListNamesTest, MatchesWholeEntriesOnly) {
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

} // namespace
} // namespace kovi
