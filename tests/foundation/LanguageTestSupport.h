// Small components that publish what the language files and the code converter walk (combo
// boxes, memos, list views, tree views, menus, status bars), and a machine of its own whose
// configuration names the interface code page.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Collection.h"
#include "platform/core/Strings.h"
#include "platform/sys/Registry.h"
#include "platform/text/CodePage.h"
#include "platform/ui/Controls.h"
#include "tests/platform/sys/TemporaryFolder.h"

#include <memory>

namespace kovi::testing {

using platform::String;
using platform::TClassBuilder;
using platform::TCollection;
using platform::TCollectionItem;
using platform::TComponent;
using platform::TStringList;
using platform::TStrings;

KOVI_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed,
          csOwnerDrawVariable)
KOVI_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual)

// A control whose Text is published, as edits and combo boxes have it.
class TTextControl : public platform::TWinControl {
    KOVI_CLASS(TTextControl, platform::TWinControl)
public:
    using TWinControl::TWinControl;
    static void DescribeClass(TClassBuilder<TTextControl>& c) {
        c.Property("Text", &platform::TControl::Text, &platform::TControl::SetText);
    }
};

class TCustomComboBox : public TTextControl {
    KOVI_CLASS(TCustomComboBox, TTextControl)
public:
    explicit TCustomComboBox(TComponent* owner) : TTextControl(owner) {
        // Replacing items loses the selection, as the list of a real combo box does.
        items_->OnChange = [this](platform::TObject*) {
            itemIndex_ = -1;
        };
    }
    TStrings* Items() const { return items_.get(); }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index) { itemIndex_ = index < items_->Count() ? index : -1; }
    TComboBoxStyle Style() const { return style_; }
    // Changing the style loses the selection, as re-creating the window does.
    void SetStyle(TComboBoxStyle style) {
        style_ = style;
        itemIndex_ = -1;
    }
    static void DescribeClass(TClassBuilder<TCustomComboBox>& c) {
        c.Property("Items", &TCustomComboBox::Items);
        c.Property("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex);
        c.Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle);
    }

private:
    std::unique_ptr<TStringList> items_ = std::make_unique<TStringList>();
    int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDown;
};

class TListBox : public platform::TWinControl {
    KOVI_CLASS(TListBox, platform::TWinControl)
public:
    using TWinControl::TWinControl;
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle style) { style_ = style; }
    static void DescribeClass(TClassBuilder<TListBox>& c) {
        c.Property("Style", &TListBox::Style, &TListBox::SetStyle);
    }

private:
    TListBoxStyle style_ = lbStandard;
};

class TMemo : public TTextControl {
    KOVI_CLASS(TMemo, TTextControl)
public:
    using TTextControl::TTextControl;
    TStrings* Lines() const { return lines_.get(); }
    static void DescribeClass(TClassBuilder<TMemo>& c) { c.Property("Lines", &TMemo::Lines); }

private:
    std::unique_ptr<TStringList> lines_ = std::make_unique<TStringList>();
};

// An item with a caption (list columns) and, for list items, sub-items.
class TListColumn : public TCollectionItem {
    KOVI_CLASS(TListColumn, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption) { caption_ = caption; }
    static void DescribeClass(TClassBuilder<TListColumn>& c) {
        c.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
    }

private:
    String caption_;
};

class TListItem : public TListColumn {
    KOVI_CLASS(TListItem, TListColumn)
public:
    using TListColumn::TListColumn;
    TStrings* SubItems() const { return subItems_.get(); }
    static void DescribeClass(TClassBuilder<TListItem>& c) {
        c.Property("SubItems", &TListItem::SubItems);
    }

private:
    std::unique_ptr<TStringList> subItems_ = std::make_unique<TStringList>();
};

class TCustomListView : public platform::TWinControl {
    KOVI_CLASS(TCustomListView, platform::TWinControl)
public:
    using TWinControl::TWinControl;
    TCollection* Columns() const { return columns_.get(); }
    TCollection* Items() const { return items_.get(); }
    static void DescribeClass(TClassBuilder<TCustomListView>& c) {
        c.Property("Columns", &TCustomListView::Columns);
        c.Property("Items", &TCustomListView::Items);
    }

private:
    std::unique_ptr<TCollection> columns_ =
        std::make_unique<TCollection>(TListColumn::StaticClass());
    std::unique_ptr<TCollection> items_ = std::make_unique<TCollection>(TListItem::StaticClass());
};

class TTreeNode : public TCollectionItem {
    KOVI_CLASS(TTreeNode, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    const String& Text() const { return text_; }
    void SetText(const String& text) { text_ = text; }
    static void DescribeClass(TClassBuilder<TTreeNode>& c) {
        c.Property("Text", &TTreeNode::Text, &TTreeNode::SetText);
    }

private:
    String text_;
};

// A tree view's Items hold every node in order.
class TCustomTreeView : public platform::TWinControl {
    KOVI_CLASS(TCustomTreeView, platform::TWinControl)
public:
    using TWinControl::TWinControl;
    TCollection* Items() const { return nodes_.get(); }
    static void DescribeClass(TClassBuilder<TCustomTreeView>& c) {
        c.Property("Items", &TCustomTreeView::Items);
    }

private:
    std::unique_ptr<TCollection> nodes_ = std::make_unique<TCollection>(TTreeNode::StaticClass());
};

// Status panels publish Text, as tree nodes do.
class TStatusPanels : public TCollection {
    KOVI_CLASS(TStatusPanels, TCollection)
public:
    TStatusPanels() : TCollection(TTreeNode::StaticClass()) {}
};

class TStatusBar : public platform::TWinControl {
    KOVI_CLASS(TStatusBar, platform::TWinControl)
public:
    using TWinControl::TWinControl;
    TStatusPanels* Panels() const { return panels_.get(); }
    static void DescribeClass(TClassBuilder<TStatusBar>& c) {
        c.Property("Panels", &TStatusBar::Panels);
    }

private:
    std::unique_ptr<TStatusPanels> panels_ = std::make_unique<TStatusPanels>();
};

class TMenu : public TComponent {
    KOVI_CLASS(TMenu, TComponent)
public:
    using TComponent::TComponent;
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool ownerDraw) { ownerDraw_ = ownerDraw; }
    static void DescribeClass(TClassBuilder<TMenu>& c) {
        c.Property("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw);
    }

private:
    bool ownerDraw_ = false;
};

// A machine of its own: a registry file naming the client and server folders, the client
// configuration's code pages, and the system code page.
class LanguageMachine {
public:
    explicit LanguageMachine(const String& uiCodePage, platform::CodePage system = platform::CP_GBK,
                             const String& dbCodePage = "936")
        : codePage_(system) {
        folder_.Write("registry.ini",
                      "[HKEY_LOCAL_MACHINE\\Software\\QMC\\Tarvix]\nClientPath=" + folder_.Path() +
                          "client\nServerPath=" + folder_.Path() + "server\n");
        folder_.Write("client/TarvixC.ini",
                      "[CodePage]\nUICodePage=" + uiCodePage + "\nDBCodePage=" + dbCodePage + "\n");
    }

    String ClientPath() const { return folder_ / "client/"; }
    // Writes a file below the client folder and returns its full name.
    String WriteClientFile(const String& relative, const String& bytes) const {
        return folder_.Write("client/" + relative, bytes);
    }
    const platform::testing::TemporaryFolder& Folder() const { return folder_; }

private:
    platform::testing::TemporaryFolder folder_;
    platform::TRegistryLocationOverride registry_{folder_ / "registry.ini"};
    platform::ScopedSystemCodePage codePage_;
};

} // namespace kovi::testing
