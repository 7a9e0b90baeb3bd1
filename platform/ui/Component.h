// TObject and TComponent: the root of the window classes, ownership of components, the removal
// notification and the loading state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/UIChange.h"
#include "platform/ui/UITypes.h"

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

enum TOperation { opInsert, opRemove };

// Component state flags.
typedef unsigned TComponentState;
constexpr TComponentState csLoading = 0x01;
constexpr TComponentState csDestroying = 0x02;

// A component is owned by another (or by nobody) and destroys the components it owns when it
// is destroyed, the last created first. When a component goes, its owner and every other
// component the owner holds (and whoever asked through FreeNotification) receive
// Notification(component, opRemove), so that nobody keeps a pointer to it.
//
// A component created by a loading owner is loading too: a form is loading from its
// construction until EndLoading, which calls Loaded on every component it owns that is still
// loading, then on itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const AnsiString& Name() const { return FName; }
    void SetName(const AnsiString& name) { FName = name; }
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t tag) { FTag = tag; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }
    // The owned component with that name (case-insensitive), or null.
    TComponent* FindComponent(const AnsiString& name) const;

    bool Loading() const { return (FComponentState & csLoading) != 0; }
    bool Destroying() const { return (FComponentState & csDestroying) != 0; }
    // Enters the loading state (a form's constructor does so before it creates its controls).
    void BeginLoading() { FComponentState |= csLoading; }
    // Ends the loading state of this component and of the components it owns: Loaded on each
    // owned one still loading, then on this one. Does nothing when not loading.
    void EndLoading();

    // Asks for the removal notification of a component that this one does not own.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Destroys every owned component, the last created first.
    void DestroyComponents();

protected:
    // The end of loading; the inherited one clears csLoading.
    virtual void Loaded();
    // A component was inserted or is being removed. The inherited one forwards a removal to
    // every component this one owns.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Tells the backend that a part of this component's state changed (detail: the node, item
    // or sub-item concerned; empty for the whole component).
    virtual void NotifyChanged(TUIChange what, const TUIChangeDetail& detail = {});

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* FOwner = nullptr;
    AnsiString FName;
    intptr_t FTag = 0;
    TComponentState FComponentState = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};
