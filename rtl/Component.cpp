#include "rtl/Component.h"

#include <algorithm>

#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"

namespace imp {

bool IsValidIdent(std::string_view name) {
  if (name.empty()) return false;
  const auto alpha = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  };
  if (!alpha(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  destroying_ = true;
  while (!free_notifies_.empty()) {
    TComponent* const other = free_notifies_.back();
    free_notifies_.pop_back();
    std::erase(other->free_notifies_, this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::SetName(std::string_view name) {
  if (name == name_) return;
  if (!name.empty() && !IsValidIdent(name))
    throw CreateResFmt<EComponentError>("'%s' is not a valid component name", {name});
  if (owner_ != nullptr) owner_->ValidateRename(this, name);
  name_ = name;
}

void TComponent::ValidateRename(const TComponent* component, std::string_view new_name) const {
  if (new_name.empty()) return;
  if (component != nullptr && AsciiSameText(component->name_, new_name)) return;
  if (FindComponent(new_name) != nullptr)
    throw CreateResFmt<EComponentError>("A component named %s already exists", {new_name});
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
  return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* const c : components_)
    if (AsciiSameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->owner_ == this) return;
  if (!component->name_.empty() && FindComponent(component->name_) != nullptr)
    throw CreateResFmt<EComponentError>("A component named %s already exists", {component->name_});
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  Insert(component);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component->owner_ != this) return;
  Notification(component, opRemove);
  Remove(component);
}

void TComponent::DestroyComponents() {
  // Each child's destructor detaches it from this list.
  while (!components_.empty()) delete components_.back();
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
  std::erase(components_, component);
  component->owner_ = nullptr;
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (std::find(free_notifies_.begin(), free_notifies_.end(), component) == free_notifies_.end())
    free_notifies_.push_back(component);
  if (std::find(component->free_notifies_.begin(), component->free_notifies_.end(), this) ==
      component->free_notifies_.end())
    component->free_notifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr) return;
  std::erase(free_notifies_, component);
  std::erase(component->free_notifies_, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation != opRemove || component == nullptr) return;
  RemoveFreeNotification(component);
  // Newest first; a notified child may delete others, so re-check the bound each step.
  std::size_t i = components_.size();
  while (i > 0) {
    i = std::min(i, components_.size());
    if (i == 0) break;
    --i;
    if (components_[i] != component) components_[i]->Notification(component, operation);
  }
}

}  // namespace imp
