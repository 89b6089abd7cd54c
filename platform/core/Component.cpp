#include "platform/core/Component.h"

#include "platform/core/RttiText.h"
#include "platform/core/StringUtils.h"

#include <algorithm>

namespace platform {

// ---- TPersistent -----------------------------------------------------------------------------

void TPersistent::Assign(const TPersistent* source) {
    if (!source)
        AssignError(nullptr);
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const {
    dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* source) const {
    const String sourceName = source ? source->ClassName() : String("nil");
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

// ---- TComponent ------------------------------------------------------------------------------

KOVI_REGISTER_CLASS(TComponent);

void TComponent::DescribeClass(TClassBuilder<TComponent>& c) {
    c.Property("Name", &TComponent::Name, &TComponent::SetName);
    c.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* owner) {
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent() {
    MarkDestroying();
    SendFreeNotifications();
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
    TPersistent::BeforeDestruction();
    if (!IsDestroying())
        Destroying();
    // While the whole object still exists, so those who held on to it may look at it.
    SendFreeNotifications();
}

void TComponent::Destroying() {
    MarkDestroying();
}

void TComponent::MarkDestroying() {
    if (IsDestroying())
        return;
    state_.Include(csDestroying);
    for (TComponent* component : components_)
        component->MarkDestroying();
}

void TComponent::SendFreeNotifications() {
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        std::erase(other->freeNotifies_, this);
        if (other->freeNotifies_.empty())
            other->state_.Exclude(csFreeNotification);
        other->Notification(this, opRemove);
    }
    state_.Exclude(csFreeNotification);
}

void TComponent::SetName(const String& name) {
    if (name == name_)
        return;
    if (!name.empty() && !detail::IsValidIdent(name))
        throw EComponentError("'" + name + "' is not a valid component name");
    if (owner_)
        owner_->ValidateRename(this, name);
    name_ = name;
}

void TComponent::ValidateRename(const TComponent* component, std::string_view newName) const {
    if (newName.empty())
        return;
    for (const TComponent* sibling : components_)
        if (sibling != component && SameText(sibling->name_, newName))
            throw EComponentError("A component named " + String(newName) + " already exists");
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_)
        return -1;
    const auto& siblings = owner_->components_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TComponent::SetComponentIndex(int index) {
    if (!owner_)
        return;
    auto& siblings = owner_->components_;
    const int count = static_cast<int>(siblings.size());
    index = std::clamp(index, 0, count - 1);
    const int current = ComponentIndex();
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty())
        return nullptr;
    for (TComponent* component : components_)
        if (SameText(component->name_, name))
            return component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this)
        return;
    for (const TComponent* c = this; c; c = c->owner_)
        if (c == component)
            throw EComponentError("A component cannot own itself or its owner");
    ValidateRename(component, component->name_);
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    if (IsDesigning())
        component->SetDesigning(true);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this)
        return;
    Notification(component, opRemove);
    Detach(component);
}

void TComponent::Detach(TComponent* component) {
    std::erase(components_, component);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* component = components_.back();
        // Out of the list first, then freed. Only a component that others hold on to (those it
        // sends free notifications to) is announced to the rest of the tree: telling every
        // sibling of every component would make freeing an owner quadratic in its components.
        if (component->ComponentState().Contains(csFreeNotification))
            RemoveComponent(component);
        else
            Detach(component);
        delete component;
    }
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this)
        return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
    state_.Include(csFreeNotification);
    component->state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component)
        return;
    // The lists hold each pair on both sides, once: a component missing from this list has
    // none of this one in its own. Freeing a form tells every component that keeps pairs of
    // every removal, so most calls end here without walking the removed one's list.
    const auto pair = std::find(freeNotifies_.begin(), freeNotifies_.end(), component);
    if (pair == freeNotifies_.end())
        return;
    freeNotifies_.erase(pair);
    std::erase(component->freeNotifies_, this);
    if (freeNotifies_.empty())
        state_.Exclude(csFreeNotification);
    if (component->freeNotifies_.empty())
        component->state_.Exclude(csFreeNotification);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // The flag and the lists are kept together, both sides: with no free notifications of its
    // own this component has none with the removed one to drop (most of a freed form's tree).
    if (operation == opRemove && component && !freeNotifies_.empty())
        RemoveFreeNotification(component);
    Broadcast(component, operation);
}

void TComponent::Broadcast(TComponent* component, TOperation operation) {
    // A receiver may free components of this list; walk by index and re-check the bounds.
    for (std::size_t i = components_.size(); i-- > 0;) {
        if (i >= components_.size()) {
            i = components_.size();
            continue;
        }
        components_[i]->Notification(component, operation);
    }
}

void TComponent::SetDesigning(bool designing, bool setChildren) {
    if (designing)
        state_.Include(csDesigning);
    else
        state_.Exclude(csDesigning);
    if (setChildren)
        for (TComponent* component : components_)
            component->SetDesigning(designing, true);
}

void TComponent::BeginLoading() {
    state_.Include(csLoading);
    for (TComponent* component : components_)
        component->BeginLoading();
}

void TComponent::CollectLoading(std::vector<TComponent*>& loading) {
    if (IsLoading())
        loading.push_back(this);
    for (TComponent* component : components_)
        component->CollectLoading(loading);
}

void TComponent::EndLoading() {
    std::vector<TComponent*> loading;
    CollectLoading(loading);
    for (TComponent* component : loading)
        component->Loaded();
}

void TComponent::Loaded() {
    state_.Exclude(csLoading);
}

} // namespace platform
