// The lookup combo: an edit with a button that opens a lookup window for its field. It asks its
// form how the window is to be opened and hands the chosen rows back to the form, both through
// the form's published methods, found by name:
//   GetBaseClassParam(Sender, var Param: TInteraParam)
//   SetReturn(Sender, Value: Variant)
// so that the form fills the fields exactly as its own F2 lookup would. The window itself is
// whoever handles OnLookupWindow.
#pragma once

#include "controls/InteraParam.h"
#include "platform/grids/DBCombos.h"

namespace kovi {

using TLookupWindowEvent = platform::TEvent<void(
    platform::TObject* Sender, const TInteraParam& Param, platform::Variant& Chosen)>;

class TQmBtnDBCombo : public platform::TwwDBComboDlg {
    KOVI_CLASS(TQmBtnDBCombo, platform::TwwDBComboDlg)

public:
    explicit TQmBtnDBCombo(platform::TComponent* owner) : platform::TwwDBComboDlg(owner) {}

    // Asks the owner form for the lookup parameters; false when the owner has no
    // GetBaseClassParam.
    bool PrepareLookup(TInteraParam& param);
    // Hands the chosen rows to the owner form; false when the owner has no SetReturn.
    bool ReturnChosen(const platform::Variant& chosen);
    // The button: prepare, let the window choose, hand back what it chose.
    void ButtonClick() override;

    TLookupWindowEvent OnLookupWindow;

    static void DescribeClass(platform::TClassBuilder<TQmBtnDBCombo>& c);
};

} // namespace kovi
