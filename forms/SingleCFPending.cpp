// Operations of the single-table form's commands and browse grid that its start-up calls or its
// data module asks for, in the simplest form that serves until the commands give them their
// behaviour.
#include "controls/FDBGrid.h"
#include "datalayer/BaseCD.h"
#include "forms/SingleCF.h"
#include "platform/core/StringUtils.h"

namespace kovi {

using platform::String;
using platform::Variant;

String TfrmSingle::ReadColorRules() {
    return {};
}

void TfrmSingle::CreateColorRules(const String& /*Text*/) {
}

void TfrmSingle::BuildColorMenu() {
}

void TfrmSingle::BuildConditionMenu() {
}

void TfrmSingle::ReadLinkFields() {
}

void TfrmSingle::ComputePageLastControls() {
}

void TfrmSingle::btnColorQueryClick(platform::TObject* /*Sender*/) {
}

void TfrmSingle::btnCalcClick(platform::TObject* /*Sender*/) {
}

platform::TwwDBGrid* TfrmSingle::HeadGrid() const {
    return gdHead;
}

Variant TfrmSingle::KeyValueArray() const {
    const TdmBase* const dataModule = BaseDataModule();
    if (dataModule == nullptr || !dataModule->cdsMain->Active())
        return {};
    std::vector<Variant> values;
    for (const String& key : platform::SplitAndTrim(dataModule->KeyFields, ',')) {
        if (key.empty())
            continue;
        const platform::TField* const field = dataModule->cdsMain->FindField(key);
        values.emplace_back(field != nullptr ? field->AsString() : String());
    }
    // Locating takes one key's value as it stands and several as an array.
    if (values.size() == 1)
        return values.front();
    return values.empty() ? Variant() : platform::VarArrayOf(values);
}

void TfrmSingle::OpenHeadColorSet() {
    OpenColorSet(LastWhere, LastOrderBy);
}

void TfrmSingle::RequeryHeadColorForCurrent() {
    RequeryColorForCurrent();
}

} // namespace kovi
