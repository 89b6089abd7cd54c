#include "foundation/LanguageReader.h"

#include "foundation/AlertLog.h"
#include "foundation/LibRTTI.h"
#include "foundation/PublishedLists.h"
#include "platform/core/Collection.h"
#include "platform/core/StringUtils.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <vector>

namespace kovi {

using namespace platform;

namespace {

// The alert log of faults found in language files.
constexpr const char* LanguageLogName = "LanguageReader";

// A path part "Name_12": the name and the index; nothing when the part has no "_" followed by
// a number only.
struct TIndexedPart {
    std::string_view Name;
    int Index = -1;
};

std::optional<TIndexedPart> SplitIndexedPart(std::string_view part) {
    const auto underscore = part.rfind('_');
    if (underscore == std::string_view::npos || underscore == 0)
        return std::nullopt;
    const std::string_view digits = part.substr(underscore + 1);
    int index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || index < 0)
        return std::nullopt;
    return TIndexedPart{part.substr(0, underscore), index};
}

std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        parts.push_back(path.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// The next object of a path from an indexed part: an item of the list that Items or Columns
// holds (a collection, a list view's items, a tree view's nodes), or, for Items on a collection
// the path reached ("Panels.Items_2"), an item of that collection; the list itself when the
// index is out of range. Null for any other name.
TObject* IndexedStep(TObject& current, const TIndexedPart& part) {
    if (!SameText(part.Name, "Items") && !SameText(part.Name, "Columns"))
        return nullptr;
    TObject* list = GetObjectPropByName(&current, part.Name);
    if (list == nullptr && SameText(part.Name, "Items") && dynamic_cast<TCollection*>(&current))
        list = &current;
    if (auto* items = dynamic_cast<IIndexedItems*>(list))
        if (TPersistent* item = items->IndexedItem(part.Index))
            return item;
    return list;
}

// How far past the end of a list a language file may name a line: the lines between are padded
// empty. A line further off is a fault of the file and would only fill memory.
constexpr int MaxLinePadding = 256;

// Sets line Index of Lines, padding up to it; false (and nothing changed) for a line too far
// past the end.
bool SetLine(TStrings& lines, int index, const String& text) {
    if (index - lines.Count() > MaxLinePadding)
        return false;
    while (lines.Count() <= index)
        lines.Add(String());
    lines.Put(index, text);
    return true;
}

} // namespace

void TComponentRead::ReadItem(int index) {
    if (node_.IsNull())
        return;
    if (const XmlNode attribute = node_.Attribute(index))
        ApplyAttribute(attribute);
}

void TComponentRead::ReadItem(std::string_view name) {
    if (node_.IsNull())
        return;
    if (const XmlNode attribute = node_.Attribute(name))
        ApplyAttribute(attribute);
}

class TComponentRead::TListUpdates {
public:
    void Hold(TStrings& lines) {
        if (std::none_of(updates_.begin(), updates_.end(),
                         [&lines](const THeld& held) { return held.Lines == &lines; }))
            updates_.push_back({&lines, std::make_unique<TStringsUpdate>(lines)});
    }

private:
    struct THeld {
        TStrings* Lines;
        std::unique_ptr<TStringsUpdate> Update;
    };
    std::vector<THeld> updates_;
};

void TComponentRead::Read() {
    if (node_.IsNull())
        return;
    TListUpdates updates;
    listUpdates_ = &updates;
    // Cleared before the updates end, so that what the lists tell their controls then is read
    // outside this reading.
    struct TForget {
        TListUpdates*& Updates;
        ~TForget() { Updates = nullptr; }
    } forget{listUpdates_};
    for (int i = 0, count = node_.AttributeCount(); i < count; ++i)
        ReadItem(i);
}

void TComponentRead::ApplyAttribute(const XmlNode& attributeNode) {
    if (component_ == nullptr)
        return;
    const String path = attributeNode.NodeName();
    const String value = attributeNode.Text();
    const std::vector<std::string_view> parts = SplitPath(path);

    TObject* current = component_;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (const auto indexed = SplitIndexedPart(parts[i]))
            current = IndexedStep(*current, *indexed);
        else if (parts[i].find('_') != std::string_view::npos)
            return;
        else
            current = GetObjectPropByName(current, parts[i]);
        if (current == nullptr)
            return;
    }

    const std::string_view last = parts.back();
    if (const auto indexed = SplitIndexedPart(last)) {
        if (TStrings* lines = StringsProp(*current, indexed->Name)) {
            if (listUpdates_ != nullptr)
                listUpdates_->Hold(*lines);
            if (!SetLine(*lines, indexed->Index, value))
                WriteAlertLog(LanguageLogName,
                              component_->Name() + ": the attribute " + path + " names line " +
                                  std::to_string(indexed->Index) + " of a list of " +
                                  std::to_string(lines->Count()) + " lines; it is ignored",
                              "D");
            return;
        }
    }
    TrySetPropByPath(current, last, Variant(value));
}

void TCustomComboBoxRead::Read() {
    TComponent* combo = GetComponent();
    int itemIndex = -1;
    const bool keepsIndex = combo != nullptr && TryGetIntProp(*combo, "ItemIndex", itemIndex);
    TComponentRead::Read();
    if (keepsIndex)
        TrySetIntProp(*combo, "ItemIndex", itemIndex);
}

std::unique_ptr<ILangRead> TReaderFactory::CreateReader(TComponent* component,
                                                        const XmlNode& node) {
    if (component != nullptr && ClassChainHas(*component, "TwwDBCustomComboBox"))
        return std::make_unique<TwwDBCustomComboBoxRead>(component, node);
    if (component != nullptr && ClassChainHas(*component, "TCustomComboBox"))
        return std::make_unique<TCustomComboBoxRead>(component, node);
    return std::make_unique<TComponentRead>(component, node);
}

TLangReader::TLangReader(std::shared_ptr<const XmlDocument> document,
                         const TStrings& excludeControls, TLoadComponentEvent beforeLoad,
                         TLoadComponentEvent afterLoad)
    : document_(std::move(document)), afterLoad_(std::move(afterLoad)),
      beforeLoad_(std::move(beforeLoad)) {
    SetExcludeControls(excludeControls);
}

void TLangReader::SetExcludeControls(const TStrings& names) {
    excludeControls_.Assign(&names);
}

bool TLangReader::IsExcluded(const String& name) const {
    const String wanted = Trim(name);
    for (int i = 0; i < excludeControls_.Count(); ++i)
        if (SameText(Trim(excludeControls_.Get(i)), wanted))
            return true;
    return false;
}

void TLangReader::DoAfterLoadComponent(TComponent* component, const XmlNode& node) {
    afterLoad_(component, node);
}

void TLangReader::DoBeforeLoadComponent(TComponent* component, const XmlNode& node) {
    beforeLoad_(component, node);
}

void TLangReader::Apply(TComponent* component, const XmlNode& node) {
    DoBeforeLoadComponent(component, node);
    TReaderFactory::CreateReader(component, node)->Read();
    DoAfterLoadComponent(component, node);
}

void TLangReader::ReadComponent(TComponent* component) {
    if (component == nullptr || document_ == nullptr)
        return;
    const XmlNode root = document_->DocumentElement();
    if ((component->Is<TCustomForm>() || component->Is<TDataModule>()) && root)
        Apply(component, root);
    // Component names are identifiers, so the name can stand in the expression as it is.
    if (!component->Name().empty() && !IsExcluded(component->Name()))
        if (const XmlNode element = document_->SelectSingleNode("//" + component->Name()))
            Apply(component, element);
    for (int i = 0; i < component->ComponentCount(); ++i)
        ReadComponent(component->Components(i));
}

} // namespace kovi
