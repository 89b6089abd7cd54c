// Applying a language document to a component tree. Each element names a component; each of its
// attributes sets one property of that component, addressed by a property path:
//
//   Caption               the property itself
//   Font.Name             through object properties ("Font" holds the font)
//   Columns_1.Caption     into item 1 of a collection (names Items and Columns only); an index
//                         out of range stays on the list itself
//   Lines_3               line 3 of a string list, which is first padded with empty lines; a
//                         line far past the end is a fault of the file, logged and ignored
//
// Values are set through the RTTI helpers, so integer properties take identifiers ("clRed") and
// failures to set are ignored: a language file only ever changes what it can.
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Strings.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNode.h"

#include <memory>
#include <string_view>

namespace kovi {

using TLoadComponentEvent =
    platform::TEvent<void(TComponent* xComponent, const XmlNode& xComponentNode),
                     "TLoadComponentEvent">;

// A reader of one element for one component.
class ILangRead {
public:
    virtual ~ILangRead() = default;
    virtual TComponent* GetComponent() const = 0;
    virtual XmlNode GetNode() const = 0;
    virtual void SetComponent(TComponent* component) = 0;
    virtual void SetNode(const XmlNode& node) = 0;
    // One attribute of the node, by position from 0 or by name; nothing when there is none.
    virtual void ReadItem(int index) = 0;
    virtual void ReadItem(std::string_view name) = 0;
    // Every attribute of the node, in order.
    virtual void Read() = 0;
};

class TComponentRead : public ILangRead {
public:
    TComponentRead(TComponent* component, XmlNode node)
        : component_(component), node_(std::move(node)) {}

    TComponent* GetComponent() const override { return component_; }
    XmlNode GetNode() const override { return node_; }
    void SetComponent(TComponent* component) override { component_ = component; }
    void SetNode(const XmlNode& node) override { node_ = node; }
    void ReadItem(int index) override;
    void ReadItem(std::string_view name) override;
    void Read() override;

protected:
    // Walks the attribute's property path from the component and sets what it names.
    virtual void ApplyAttribute(const XmlNode& attributeNode);

private:
    // The string lists Read has changed, each held in one update until Read ends, so that a list
    // whose lines several attributes set tells its control once.
    class TListUpdates;

    TComponent* component_;
    XmlNode node_;
    TListUpdates* listUpdates_ = nullptr;
};

// Combo boxes keep their selected item: replacing the items would otherwise clear it.
class TCustomComboBoxRead : public TComponentRead {
public:
    using TComponentRead::TComponentRead;
    void Read() override;
};

// The grid pack's combo box, which keeps its selection the same way.
class TwwDBCustomComboBoxRead : public TCustomComboBoxRead {
public:
    using TCustomComboBoxRead::TCustomComboBoxRead;
};

class TReaderFactory {
public:
    // The reader that fits the component's kind.
    static std::unique_ptr<ILangRead> CreateReader(TComponent* component, const XmlNode& node);
};

// Applies one language document to components and everything they own.
class TLangReader : public platform::TObject {
    KOVI_CLASS(TLangReader, platform::TObject)
public:
    TLangReader(std::shared_ptr<const platform::XmlDocument> document,
                const platform::TStrings& excludeControls, TLoadComponentEvent beforeLoad,
                TLoadComponentEvent afterLoad);

    // The root element's attributes go to a form or data module; the first element named like a
    // component (anywhere in the document) goes to that component, unless its name is excluded;
    // then the components it owns, in order.
    void ReadComponent(TComponent* component);

    // Names compared trimmed and ignoring case.
    void SetExcludeControls(const platform::TStrings& names);
    bool IsExcluded(const String& name) const;

protected:
    virtual void DoAfterLoadComponent(TComponent* component, const XmlNode& node);
    virtual void DoBeforeLoadComponent(TComponent* component, const XmlNode& node);

private:
    void Apply(TComponent* component, const XmlNode& node);

    platform::TStringList excludeControls_;
    std::shared_ptr<const platform::XmlDocument> document_;
    TLoadComponentEvent afterLoad_;
    TLoadComponentEvent beforeLoad_;
};

} // namespace kovi
