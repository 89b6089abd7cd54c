// Operations of the single-table form's commands that its start-up calls, until the commands
// give them their behaviour: each does nothing.
#include "forms/SingleCF.h"

namespace kovi {

platform::String TfrmSingle::ReadColorRules() {
    return {};
}

void TfrmSingle::CreateColorRules(const platform::String& /*Text*/) {
}

void TfrmSingle::BuildColorMenu() {
}

void TfrmSingle::BuildConditionMenu() {
}

void TfrmSingle::ReadLinkFields() {
}

void TfrmSingle::ComputePageLastControls() {
}

void TfrmSingle::btnColorQueryClick(platform::TObject* /*sender*/) {
}

void TfrmSingle::btnCalcClick(platform::TObject* /*sender*/) {
}

} // namespace kovi
