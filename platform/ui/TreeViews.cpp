/*
 * Keeps a tree of nodes and mirrors it in a Qt tree widget, one row per node. The node collection
 * owns the top nodes and each node owns its children; node and row point at each other. Structural
 * changes go through InsertAt and Delete, which tell the view so it can add or drop the row.
 * Selection lives in the view and is changed by code, by the user through Qt's signal, or by
 * removing a node. While the view writes to the widget it holds a sync guard, so the resulting
 * selection signal isn't taken for a user action.
 */
#include "platform/ui/TreeViews.h"

#include "platform/ui/detail/Guarded.h"
#include "platform/ui/detail/QtText.h"

#include <QTreeWidget>
#include <algorithm>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TTreeNode);
KOVI_REGISTER_CLASS(TTreeNodes);
KOVI_REGISTER_CLASS(TCustomTreeView);
KOVI_REGISTER_CLASS(TTreeView);

namespace {
// The node a row shows, kept in the row.
constexpr int NodeRole = Qt::UserRole + 1;
} // namespace

// ---------------------------------------------------------------------------------------------
// TTreeNode

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {
}

// Frees the children with the node but touches neither the row nor the view's selection, so a node
// in a live view has to go through TTreeNodes::Delete.
TTreeNode::~TTreeNode() = default;

void TTreeNode::DescribeClass(TClassBuilder<TTreeNode>& c) {
    c.Property("ImageIndex", &TTreeNode::ImageIndex, &TTreeNode::SetImageIndex).Default(-1);
    c.Property("SelectedIndex", &TTreeNode::SelectedIndex, &TTreeNode::SetSelectedIndex)
        .Default(-1);
    c.Property("Text", &TTreeNode::Text, &TTreeNode::SetText);
}

// Gives the very vector that owns this node, not a copy: Delete erases from it to free the node.
std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const {
    return parent_ ? parent_->children_ : owner_->top_;
}

void TTreeNode::SetText(const String& v) {
    text_ = v;
    // The owner is null once the view is being destroyed; the text is then stored without being
    // shown.
    if (TCustomTreeView* view = owner_->Owner())
        view->ShowNode(this);
}

void TTreeNode::SetImageIndex(int v) {
    imageIndex_ = v;
    if (TCustomTreeView* view = owner_->Owner())
        view->ShowNode(this);
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("Tree node index out of bounds (" + std::to_string(index) + ")");
    return children_[static_cast<std::size_t>(index)].get();
}

// A linear search, as positions aren't stored. The node must already be in the vector, which is
// why InsertAt inserts it before calling NodeAdded.
int TTreeNode::Index() const {
    const auto& siblings = Siblings();
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

int TTreeNode::Level() const {
    int level = 0;
    for (const TTreeNode* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

TTreeNode* TTreeNode::GetNextSibling() const {
    const auto& siblings = Siblings();
    const int i = Index() + 1;
    return i < static_cast<int>(siblings.size()) ? siblings[static_cast<std::size_t>(i)].get()
                                                 : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
    const int i = Index() - 1;
    return i >= 0 ? Siblings()[static_cast<std::size_t>(i)].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
    if (TTreeNode* child = GetFirstChild())
        return child;
    // With no child, climb until some ancestor-or-self has a next sibling. For A with children B
    // and C, followed by D, the walk is A, B, C, D: C has no sibling after it, so the climb
    // reaches A and returns D.
    for (const TTreeNode* node = this; node; node = node->parent_)
        if (TTreeNode* next = node->GetNextSibling())
            return next;
    return nullptr;
}

bool TTreeNode::IsAncestorOf(const TTreeNode* node) const {
    for (const TTreeNode* p = node ? node->parent_ : nullptr; p; p = p->parent_)
        if (p == this)
            return true;
    return false;
}

// The expanded state is held by the Qt row alone, so a node without a row reads as collapsed and
// SetExpanded leaves it so.
bool TTreeNode::Expanded() const {
    return row_ && row_->isExpanded();
}

void TTreeNode::SetExpanded(bool v) {
    if (row_ && v != row_->isExpanded())
        row_->setExpanded(v);
}

void TTreeNode::Expand(bool recurse) {
    SetExpanded(true);
    if (recurse)
        for (const auto& child : children_)
            child->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
    SetExpanded(false);
    if (recurse)
        for (const auto& child : children_)
            child->Collapse(true);
}

bool TTreeNode::Selected() const {
    const TCustomTreeView* view = owner_->Owner();
    return view && view->Selected() == this;
}

// Clearing acts just when this node is the selected one, so it can't drop another node's
// selection.
void TTreeNode::SetSelected(bool v) {
    TCustomTreeView* view = owner_->Owner();
    if (!view)
        return;
    if (v)
        view->SetSelected(this);
    else if (view->Selected() == this)
        view->SetSelected(nullptr);
}

void TTreeNode::MakeVisible() {
    // Ancestors are opened first, since a row inside a collapsed branch has no place to scroll to.
    for (TTreeNode* p = parent_; p; p = p->parent_)
        p->SetExpanded(true);
    if (TCustomTreeView* view = owner_->Owner(); view && row_)
        view->Tree()->scrollToItem(row_);
}

void TTreeNode::Delete() {
    owner_->Delete(this);
}

void TTreeNode::DeleteChildren() {
    // The loop ends because Delete erases the node from children_. Taking the last one avoids
    // shifting the others.
    while (!children_.empty())
        owner_->Delete(children_.back().get());
}

// ---------------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::~TTreeNodes() {
    // Cut the link to the view before the nodes die, so nothing reached from them can call into
    // it.
    owner_ = nullptr;
    top_.clear();
}

// Walks the whole tree on each call, and Item walks from the start too. To visit all nodes, step
// with GetFirstNode and GetNext instead of an index loop.
int TTreeNodes::Count() const {
    int count = 0;
    for (const TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        ++count;
    return count;
}

TTreeNode* TTreeNodes::Item(int index) const {
    if (TPersistent* node = IndexedItem(index))
        return static_cast<TTreeNode*>(node);
    throw EListError("Tree node index out of bounds (" + std::to_string(index) + ")");
}

TPersistent* TTreeNodes::IndexedItem(int index) const {
    int i = 0;
    // A negative index matches no node and falls through to null, which Item turns into an
    // exception.
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        if (i++ == index)
            return node;
    return nullptr;
}

void TTreeNodes::TransformItemTexts(const TTextTransform& transform) {
    // Unchanged texts are skipped to spare a row update. SetText leaves the structure alone, so
    // the walk can go on from the same node.
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        if (String text = transform(node->Text()); text != node->Text())
            node->SetText(text);
}

// All the adding methods end here. The index must lie between 0 and the sibling count, as it is
// not checked.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int index, const String& text, void* data) {
    auto node = std::make_unique<TTreeNode>(this, parent);
    node->AfterConstruction();
    // Text and data go straight into the fields: there is no row yet, and NodeAdded shows the
    // finished node.
    node->text_ = text;
    node->data_ = data;
    TTreeNode* raw = node.get();
    auto& siblings = parent ? parent->children_ : top_;
    siblings.insert(siblings.begin() + index, std::move(node));
    if (owner_)
        owner_->NodeAdded(raw);
    return raw;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const String& text) {
    return AddObject(sibling, text, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const String& text, void* data) {
    // Only the sibling's parent matters: adding with A in A, B, C gives A, B, C, new, whereas
    // Insert with B gives A, new, B, C.
    TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
    const int count = static_cast<int>((parent ? parent->children_ : top_).size());
    return InsertAt(parent, count, text, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const String& text) {
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const String& text, void* data) {
    const int count = static_cast<int>((parent ? parent->children_ : top_).size());
    return InsertAt(parent, count, text, data);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const String& text) {
    if (!sibling)
        return InsertAt(nullptr, static_cast<int>(top_.size()), text, nullptr);
    return InsertAt(sibling->parent_, sibling->Index(), text, nullptr);
}

// Frees the node, so the caller's pointer is dead afterwards. Null or a node of another collection
// is ignored.
void TTreeNodes::Delete(TTreeNode* node) {
    if (!node || node->owner_ != this)
        return;
    // The order matters: children go first while their parent's row exists, then the view drops
    // the selection and the row while the node is still alive, and the erase frees it last.
    node->DeleteChildren();
    if (owner_)
        owner_->NodeRemoving(node);
    auto& siblings = node->Siblings();
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [&](const auto& n) { return n.get() == node; });
    if (it != siblings.end())
        siblings.erase(it);
}

void TTreeNodes::Clear() {
    while (!top_.empty())
        Delete(top_.back().get());
}

void TTreeNodes::BeginUpdate() {
    if (owner_ && owner_->Tree())
        owner_->Tree()->setUpdatesEnabled(false);
}

// Calls aren't counted: the first EndUpdate resumes painting, however many BeginUpdate calls came
// before.
void TTreeNodes::EndUpdate() {
    if (owner_ && owner_->Tree())
        owner_->Tree()->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner), items_(MakeObject<TTreeNodes>(this)) {
    SetBounds(0, 0, 121, 97);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomTreeView::~TCustomTreeView() {
    // items_ is destroyed after this body, when the view is already partly gone; without the link
    // its nodes can't call back.
    items_->owner_ = nullptr;
    selected_ = nullptr;
}

void TCustomTreeView::DescribeClass(TClassBuilder<TCustomTreeView>& c) {
    c.Property("HideSelection", &TCustomTreeView::HideSelection, &TCustomTreeView::SetHideSelection)
        .Default(true);
    c.Property("Items", &TCustomTreeView::Items);
    c.Property("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly)
        .Default(false);
    c.Property("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot).Default(true);
    c.Property("OnChange", &TCustomTreeView::OnChange);
    c.Property("OnCollapsed", &TCustomTreeView::OnCollapsed);
    c.Property("OnExpanded", &TCustomTreeView::OnExpanded);
}

QWidget* TCustomTreeView::CreateWidget() {
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Changes made by code arrive here too. They are skipped while syncing, because SetSelected
    // raises the change event itself.
    ui_detail::ConnectGuarded(tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!WidgetSyncing())
            SelectionFromWidget();
    });
    // Not held back while syncing, so expanding from code raises the event just as a click does.
    ui_detail::ConnectGuarded(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) {
        if (TTreeNode* node = NodeOfRow(row))
            OnExpanded(this, node);
    });
    ui_detail::ConnectGuarded(tree, &QTreeWidget::itemCollapsed, this,
                              [this](QTreeWidgetItem* row) {
                                  if (TTreeNode* node = NodeOfRow(row))
                                      OnCollapsed(this, node);
                              });
    return tree;
}

// Null until the widget exists, so callers that can run earlier test it. The cast relies on
// CreateWidget making a QTreeWidget; an override must do the same.
QTreeWidget* TCustomTreeView::Tree() const {
    return static_cast<QTreeWidget*>(Widget());
}

void TCustomTreeView::SyncWidget() {
    inherited::SyncWidget();
    Tree()->setRootIsDecorated(showRoot_);
}

void TCustomTreeView::SetShowRoot(bool v) {
    showRoot_ = v;
    if (QTreeWidget* tree = Tree())
        tree->setRootIsDecorated(v);
}

TTreeNode* TCustomTreeView::NodeOfRow(const QTreeWidgetItem* row) const {
    return row ? static_cast<TTreeNode*>(row->data(0, NodeRole).value<void*>()) : nullptr;
}

void TCustomTreeView::NodeAdded(TTreeNode* node) {
    QTreeWidget* tree = Tree();
    if (!tree)
        return;
    TSyncGuard guard(*this);
    auto* row = new QTreeWidgetItem;
    // Stored as a plain void pointer made from a TTreeNode pointer; NodeOfRow must cast back to
    // that same type.
    row->setData(0, NodeRole, QVariant::fromValue(static_cast<void*>(node)));
    node->row_ = row;
    // The row takes the node's own index among its siblings, which keeps rows and nodes in the
    // same order.
    if (node->parent_ && node->parent_->row_)
        node->parent_->row_->insertChild(node->Index(), row);
    else
        tree->insertTopLevelItem(node->Index(), row);
    ShowNode(node);
}

void TCustomTreeView::NodeRemoving(TTreeNode* node) {
    // Selection is cleared and reported before the row goes, so a change handler sees null and not
    // a node about to be freed.
    if (node == selected_ || (selected_ && node->IsAncestorOf(selected_))) {
        selected_ = nullptr;
        Change(nullptr);
    }
    // Deleting the current row can make Qt select another; the guard keeps that from being read as
    // the user's choice.
    TSyncGuard guard(*this);
    delete node->row_; // a Qt item leaves its parent when deleted
    node->row_ = nullptr;
}

void TCustomTreeView::ShowNode(TTreeNode* node) {
    if (!node->row_)
        return;
    TSyncGuard guard(*this);
    node->row_->setText(0, ToQString(node->text_));
    if (images_ && node->imageIndex_ >= 0 && node->imageIndex_ < images_->Count()) {
        TBitmap bitmap;
        images_->GetBitmap(node->imageIndex_, bitmap);
        node->row_->setIcon(0, QIcon(QPixmap::fromImage(bitmap.Image())));
    }
}

// Ignores a node of another tree, and raises no event when the selection stays the same.
void TCustomTreeView::SetSelected(TTreeNode* node) {
    if (node && node->owner_ != items_.get())
        return;
    if (node == selected_)
        return;
    selected_ = node;
    // The guard ends with this block, so the change handler below runs with widget signals heard
    // again.
    if (QTreeWidget* tree = Tree()) {
        TSyncGuard guard(*this);
        tree->setCurrentItem(node ? node->row_ : nullptr);
        if (!node)
            tree->clearSelection();
    }
    Change(node);
}

// The user's path: the widget has already moved, so only selected_ follows. The comparison
// prevents a second event for the same node.
void TCustomTreeView::SelectionFromWidget() {
    TTreeNode* node = NodeOfRow(Tree()->currentItem());
    if (node == selected_)
        return;
    selected_ = node;
    Change(node);
}

void TCustomTreeView::FullExpand() {
    for (const auto& node : items_->top_)
        node->Expand(true);
}

void TCustomTreeView::FullCollapse() {
    for (const auto& node : items_->top_)
        node->Collapse(true);
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const {
    // Over empty space Qt gives no item, and NodeOfRow passes the null on.
    return NodeOfRow(Tree()->itemAt(x, y));
}

} // namespace platform
