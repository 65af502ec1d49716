/*
 * Caches, by object slot, which of an object's components fill which UI role. UINode::Of finds the
 * slot's entry, compares its stored ids with the object's present components and sorts again only
 * on a mismatch, so an unchanged object costs a row of id comparisons instead of casts. The table
 * is one global without a lock, so calls must not overlap across threads.
 */
#include "engine/canvas/UINode.h"

#include <memory>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/LayoutInterfaces.h"
#include "engine/canvas/Mask.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticResets.h"

namespace Engine {

namespace {

// One object's roles and the ids of the components they were sorted from. Ids carry a generation, so a freed
// component, or a new one at a reused slot or address, never matches an old list.
struct Entry {
    ObjectId object;
    std::vector<ObjectId> components;
    UINode node;

    // Order counts as well as membership: stored ids A, B do not match a list B, A, since the
    // first component of a kind could then differ.
    bool Matches(const GameObject* go) const {
        if (object != go->Id()) return false;
        const auto& list = go->components();
        if (list.size() != components.size()) return false;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->Id() != components[i]) return false;
        return true;
    }

    // Refills the node in place, so references handed out earlier show the new roles. The pointers
    // are nulled first because the helper below fills only empty ones, and a removed component's
    // pointer would otherwise stay.
    void Sort(const GameObject* go) {
        object = go->Id();
        components.clear();
        UINode& n = node;
        n.rect = nullptr;
        n.canvas = nullptr;
        n.scaler = nullptr;
        n.raycaster = nullptr;
        n.mask = nullptr;
        n.rectMask = nullptr;
        n.graphic = nullptr;
        n.groups.clear();
        n.layout.clear();
        auto first = [](auto*& slot, auto* found) {
            if (!slot) slot = found;
        };
        for (const auto& owned : go->components()) {
            Component* c = owned.get();
            components.push_back(c->Id());
            // The casts are independent tests, not a chain, because one component may hold several
            // roles.
            first(n.rect, dynamic_cast<RectTransform*>(c));
            first(n.canvas, dynamic_cast<Canvas*>(c));
            first(n.scaler, dynamic_cast<CanvasScaler*>(c));
            first(n.raycaster, dynamic_cast<GraphicRaycaster*>(c));
            first(n.mask, dynamic_cast<Mask*>(c));
            first(n.rectMask, dynamic_cast<RectMask2D*>(c));
            first(n.graphic, dynamic_cast<Graphic*>(c));
            if (auto* g = dynamic_cast<CanvasGroup*>(c)) n.groups.push_back(g);
            UINode::LayoutPart part;
            part.component = c;
            part.element = dynamic_cast<ILayoutElement*>(c);
            part.controller = dynamic_cast<ILayoutController*>(c);
            part.selfController = dynamic_cast<ILayoutSelfController*>(c) != nullptr;
            part.ignorer = dynamic_cast<ILayoutIgnorer*>(c);
            if (part.element || part.controller || part.ignorer) n.layout.push_back(part);
        }
    }
};

// Indexed by the object's slot. Entries are held by pointer so a node's reference outlives the table growing.
struct Table {
    std::vector<std::unique_ptr<Entry>> bySlot;
};

Table& Nodes() {
    // Allocated once and never deleted, so it outlasts the destruction of other statics at exit.
    static Table* table = new Table;
    return *table;
}

}  // namespace

const UINode& UINode::Of(const GameObject* go) {
    Table& t = Nodes();
    const uint32_t slot = go->Id().slot;
    // Slot 9 with a table of 4 grows it to 10; the new places stay null until their object is
    // asked about.
    if (slot >= t.bySlot.size()) t.bySlot.resize(slot + 1);
    std::unique_ptr<Entry>& e = t.bySlot[slot];
    if (!e) e = std::make_unique<Entry>();
    if (!e->Matches(go)) e->Sort(go);
    return e->node;
}

// Destroys the entries, so references returned by Of before this call are dangling afterwards.
void UINode::ResetForTesting() {
    Nodes().bySlot.clear();
}
TOLVARAN_STATIC_RESET(&UINode::ResetForTesting);

}  // namespace Engine
