// The tree view: nodes in a tree (ours) shown by a Qt tree widget, one row per node.
#pragma once

#include "platform/core/IndexedItems.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Controls.h"

#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace platform {

class TCustomTreeView;
class TTreeNodes;

class TTreeNode : public TPersistent {
    KOVI_CLASS(TTreeNode, TPersistent)

public:
    TTreeNode(TTreeNodes* owner, TTreeNode* parent);
    ~TTreeNode() override;

    TTreeNodes* Owner() const { return owner_; }
    TTreeNode* Parent() const { return parent_; }
    const String& Text() const { return text_; }
    void SetText(const String& v);
    void* Data() const { return data_; }
    void SetData(void* v) { data_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int v) { selectedIndex_ = v; }

    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const;
    bool HasChildren() const { return !children_.empty(); }
    // The position among its siblings.
    int Index() const;
    // 0 for a top node.
    int Level() const;
    TTreeNode* GetFirstChild() const {
        return children_.empty() ? nullptr : children_.front().get();
    }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in display order (depth first), or null.
    TTreeNode* GetNext() const;
    bool IsAncestorOf(const TTreeNode* node) const;

    bool Expanded() const;
    void SetExpanded(bool v);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;
    void SetSelected(bool v);
    void MakeVisible();
    // Frees the node and its children.
    void Delete();
    void DeleteChildren();

    static void DescribeClass(TClassBuilder<TTreeNode>& c);

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    std::vector<std::unique_ptr<TTreeNode>>& Siblings() const;

    TTreeNodes* owner_;
    TTreeNode* parent_;
    String text_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    QTreeWidgetItem* row_ = nullptr;
};

class TTreeNodes : public TPersistent, public IIndexedItems {
    KOVI_CLASS(TTreeNodes, TPersistent)

public:
    explicit TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}
    ~TTreeNodes() override;

    TCustomTreeView* Owner() const { return owner_; }
    // Every node, in display order.
    int Count() const;
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstNode() const { return top_.empty() ? nullptr : top_.front().get(); }
    // A node after the last sibling of Sibling (at the top when null).
    TTreeNode* Add(TTreeNode* sibling, const String& text);
    TTreeNode* AddObject(TTreeNode* sibling, const String& text, void* data);
    // A node after the last child of Parent (at the top when null).
    TTreeNode* AddChild(TTreeNode* parent, const String& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const String& text, void* data);
    // A node before Sibling (at the end of the top when null).
    TTreeNode* Insert(TTreeNode* sibling, const String& text);
    void Delete(TTreeNode* node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();

    // Every node by its position in display order; their texts are the node texts.
    int IndexedItemCount() const override { return Count(); }
    TPersistent* IndexedItem(int index) const override;
    void TransformItemTexts(const TTextTransform& transform) override;

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode* InsertAt(TTreeNode* parent, int index, const String& text, void* data);

    TCustomTreeView* owner_;
    std::vector<std::unique_ptr<TTreeNode>> top_;
};

using TTVChangedEvent = TEvent<void(TObject* Sender, TTreeNode* Node), "TTVChangedEvent">;

class TCustomTreeView : public TWinControl {
    KOVI_CLASS(TCustomTreeView, TWinControl)

public:
    explicit TCustomTreeView(TComponent* owner);
    ~TCustomTreeView() override;

    TTreeNodes* Items() const { return items_.get(); }
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* node);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool v);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v) { hideSelection_ = v; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* v) { images_ = v; }
    void FullExpand();
    void FullCollapse();
    // The node at a client point, or null.
    TTreeNode* GetNodeAt(int x, int y) const;

    // The selection moved (by the user or by code).
    TTVChangedEvent OnChange;
    TTVChangedEvent OnExpanded;
    TTVChangedEvent OnCollapsed;

    static void DescribeClass(TClassBuilder<TCustomTreeView>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    QTreeWidget* Tree() const;
    virtual void Change(TTreeNode* node) { OnChange(this, node); }

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void NodeAdded(TTreeNode* node);
    void NodeRemoving(TTreeNode* node);
    void ShowNode(TTreeNode* node);
    TTreeNode* NodeOfRow(const QTreeWidgetItem* row) const;
    void SelectionFromWidget();

    std::unique_ptr<TTreeNodes> items_;
    TTreeNode* selected_ = nullptr;
    bool readOnly_ = false;
    bool showRoot_ = true;
    bool hideSelection_ = true;
    TImageList* images_ = nullptr;
};

class TTreeView : public TCustomTreeView {
    KOVI_CLASS(TTreeView, TCustomTreeView)

public:
    explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

} // namespace platform
