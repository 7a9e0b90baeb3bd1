#include "platform/ui/Component.h"

#include <algorithm>

#include "platform/ui/Forms.h"

namespace {
void Erase(std::vector<TComponent*>& list, const TComponent* c)
{
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}
}  // namespace

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner) {
        if (AOwner->Loading()) FComponentState |= csLoading;
        AOwner->InsertComponent(this);
    }
}

TComponent::~TComponent()
{
    FComponentState |= csDestroying;
    if (Application && this != Application) Application->Backend().Destroying(this);
    DestroyComponents();
    // Everyone who may hold a pointer to this component hears of its removal.
    std::vector<TComponent*> notifies;
    notifies.swap(FFreeNotifies);
    for (TComponent* c : notifies) {
        Erase(c->FFreeNotifies, this);
        c->Notification(this, opRemove);
    }
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* component)
{
    component->FOwner = this;
    FComponents.push_back(component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    Erase(FComponents, component);
    component->FOwner = nullptr;
    Notification(component, opRemove);
}

void TComponent::DestroyComponents()
{
    // The last entry is looked up anew each round, so the loop holds even when a destructor
    // deletes siblings too.
    while (!FComponents.empty())
        delete FComponents.back();  // its destructor takes it out of the list
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    if (name.empty()) return nullptr;
    const AnsiString wanted = AnsiLowerCase(name);
    for (TComponent* c : FComponents)
        if (AnsiLowerCase(c->FName) == wanted) return c;
    return nullptr;
}

void TComponent::EndLoading()
{
    if (!Loading()) return;
    for (size_t i = 0; i < FComponents.size(); ++i) FComponents[i]->EndLoading();
    Loaded();
}

void TComponent::Loaded()
{
    FComponentState &= ~csLoading;
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
        component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component) return;
    Erase(FFreeNotifies, component);
    Erase(component->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent) Erase(FFreeNotifies, AComponent);
    if (Operation != opRemove) return;
    // By index: a handler may add or remove components meanwhile.
    for (size_t i = 0; i < FComponents.size(); ++i)
        if (FComponents[i] != AComponent) FComponents[i]->Notification(AComponent, Operation);
}

void TComponent::NotifyChanged(TUIChange what, const TUIChangeDetail& detail)
{
    if (Application && !Destroying()) Application->Backend().Changed(this, what, detail);
}
