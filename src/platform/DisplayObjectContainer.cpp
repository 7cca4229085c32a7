/*
 * Edits the ordered child list and keeps each child's parent_ in step with it. Additions go
 * through insert and removals through detach; both dispatch events, so listeners can change the
 * tree midway and the code checks again afterwards. A child is linked before its added events and
 * unlinked after its removed ones. Reordering sends no events and only invalidates.
 */
#include "platform/DisplayObjectContainer.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/Stage.h"
#include "platform/detail/Cairo.h"

namespace platform {

namespace {

// Sends a non-bubbling event to o and, below it, to every descendant.
void broadcast(DisplayObject& o, const char* type) {
    // Keeps o alive while its listeners run; it is told before its children.
    auto keep = o.weak_from_this().lock();
    Event e(type);
    o.dispatchEvent(e);
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(&o)) {
        // A copy: listeners may change the children.
        std::vector<std::shared_ptr<DisplayObject>> kids = c->children();
        for (auto& k : kids) broadcast(*k, type);
    }
}

} // namespace

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children that others still own outlive the container and must not point back at it.
    for (auto& c : children_) c->parent_ = nullptr;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(const std::shared_ptr<DisplayObject>& child) {
    int index = numChildren();
    // A child already here only moves, so the last valid index is one less: 2 in a list of three.
    if (child && child->parent_ == this) --index;
    return addChildAt(child, index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(const std::shared_ptr<DisplayObject>& child,
                                                                  int index) {
    if (!child) throw Error("Parameter child must be non-null.");
    if (child.get() == this) throw Error("An object cannot be added as a child of itself.");
    // Walks up from this container; linking one of its ancestors below it would close a loop in
    // which walks along parent_ never end.
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(child.get()); c && c->contains(this))
        throw Error("An object cannot be added as a child to one of its children (or children's children, etc.).");
    if (child->parent_ == this) {
        if (index < 0 || index >= numChildren()) throw Error("The supplied index is out of bounds.");
        setChildIndex(child, index);
        return child;
    }
    if (index < 0 || index > numChildren()) throw Error("The supplied index is out of bounds.");
    auto keep = child;
    if (child->parent_) {
        child->parent_->removeChild(child);
        // Listeners of the removal may have shortened this list, so an index of 3 becomes 2 if
        // only two children are left.
        index = std::min(index, numChildren());
    }
    insert(child, index);
    return child;
}

void DisplayObjectContainer::insert(const std::shared_ptr<DisplayObject>& child, int index) {
    children_.insert(children_.begin() + index, child);
    // Set before the dispatch, as the event finds its way up through parent_.
    child->parent_ = this;
    invalidate();
    Event added(Event::ADDED, true);
    child->dispatchEvent(added);
    // A listener may have taken the child away again, and then it must not be told here that it
    // reached the stage.
    if (stage() && child->parent_ == this) {
        broadcast(*child, Event::ADDED_TO_STAGE);
    }
}

// Sends the removed events first, while the child still has its parent and stage, and unlinks it
// afterwards. The local copy keeps the child alive past the erase and is the result.
std::shared_ptr<DisplayObject> DisplayObjectContainer::detach(int index) {
    std::shared_ptr<DisplayObject> child = children_[size_t(index)];
    Event removed(Event::REMOVED, true);
    child->dispatchEvent(removed);
    if (stage()) broadcast(*child, Event::REMOVED_FROM_STAGE);
    // Listeners may have moved the child already.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        invalidate();
    }
    return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const std::shared_ptr<DisplayObject>& child) {
    int i = getChildIndex(child.get());
    if (i < 0) throw Error("The supplied DisplayObject must be a child of the caller.");
    return detach(i);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) throw Error("The supplied index is out of bounds.");
    return detach(index);
}

void DisplayObjectContainer::removeChildren(int begin, int end) {
    if (children_.empty()) return;
    begin = std::max(begin, 0);
    end = std::min(end, numChildren() - 1);
    // Runs from the back so that each removal leaves the lower indexes in place: with four
    // children and begin 1 it takes 3, 2, 1. Listeners may shorten the list meanwhile, hence the
    // check in the loop.
    for (int i = end; i >= begin; --i)
        if (i < numChildren()) detach(i);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) throw Error("The supplied index is out of bounds.");
    return children_[size_t(index)];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& childName) const {
    for (const auto& c : children_)
        if (c->name() == childName) return c;
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return int(i);
    return -1;
}

void DisplayObjectContainer::setChildIndex(const std::shared_ptr<DisplayObject>& child, int index) {
    int from = getChildIndex(child.get());
    if (from < 0) throw Error("The supplied DisplayObject must be a child of the caller.");
    if (index < 0 || index >= numChildren()) throw Error("The supplied index is out of bounds.");
    if (from == index) return;
    auto keep = children_[size_t(from)];
    children_.erase(children_.begin() + from);
    // index counts in the finished list: moving A from 0 to 2 in A B C D leaves B C D, then gives
    // B C A D.
    children_.insert(children_.begin() + index, keep);
    invalidate();
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const {
    for (const DisplayObject* o = object; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

void DisplayObjectContainer::swapChildren(const std::shared_ptr<DisplayObject>& a,
                                          const std::shared_ptr<DisplayObject>& b) {
    int ia = getChildIndex(a.get()), ib = getChildIndex(b.get());
    if (ia < 0 || ib < 0) throw Error("The supplied DisplayObject must be a child of the caller.");
    swapChildrenAt(ia, ib);
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
    if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren()) throw Error("The supplied index is out of bounds.");
    std::swap(children_[size_t(a)], children_[size_t(b)]);
    invalidate();
}

} // namespace platform
