/*
 * Lets the combo's button open a lookup window with the help of the owner form. A click asks the
 * form for the parameters, hands them to OnLookupWindow and passes the chosen value back to the
 * form, whose two methods are found by name at run time.
 */
#include "controls/QmBtnDBCombo.h"

#include "platform/core/Rtti.h"

namespace kovi {

KOVI_REGISTER_CLASS(TQmBtnDBCombo);

namespace {

constexpr const char* ParamMethod = "GetBaseClassParam";
constexpr const char* ReturnMethod = "SetReturn";

} // namespace

void TQmBtnDBCombo::DescribeClass(platform::TClassBuilder<TQmBtnDBCombo>& c) {
    c.Property("OnLookupWindow", &TQmBtnDBCombo::OnLookupWindow);
}

bool TQmBtnDBCombo::PrepareLookup(TInteraParam& param) {
    platform::TComponent* const form = Owner();
    if (form == nullptr)
        return false;
    const auto method =
        platform::MethodAddress<void(platform::TObject*, TInteraParam&)>(*form, ParamMethod);
    if (!method)
        return false;
    method(this, param);
    return true;
}

bool TQmBtnDBCombo::ReturnChosen(const platform::Variant& chosen) {
    platform::TComponent* const form = Owner();
    if (form == nullptr)
        return false;
    const auto method = platform::MethodAddress<void(platform::TObject*, const platform::Variant&)>(
        *form, ReturnMethod);
    if (!method)
        return false;
    method(this, chosen);
    return true;
}

void TQmBtnDBCombo::ButtonClick() {
    TwwDBComboDlg::ButtonClick();
    TInteraParam param;
    // A missing owner or method ends the click here, before the window event is raised.
    if (!PrepareLookup(param))
        return;
    platform::Variant chosen;
    OnLookupWindow(this, param, chosen);
    // An empty value means nothing was chosen, so the form is not told.
    if (!chosen.IsEmpty())
        ReturnChosen(chosen);
}

} // namespace kovi
