#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/InteractiveObject.h"

namespace platform {

// A display object with children, drawn in index order (the last on top).
// Misuse (a missing child, an index out of range, making an object its own
// ancestor) throws platform::Error and leaves the list unchanged.
class DisplayObjectContainer : public InteractiveObject {
public:
    ~DisplayObjectContainer() override;

    int numChildren() const { return int(children_.size()); }
    const DisplayObjectContainer* asContainer() const override { return this; }
    // A child that already has a parent is moved here (to the top).
    std::shared_ptr<DisplayObject> addChild(const std::shared_ptr<DisplayObject>& child);
    // index 0 … numChildren (numChildren appends).
    std::shared_ptr<DisplayObject> addChildAt(const std::shared_ptr<DisplayObject>& child, int index);
    std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<DisplayObject>& child);
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    // Removes the children from index begin to end, both included (clamped).
    void removeChildren(int begin = 0, int end = INT_MAX);
    std::shared_ptr<DisplayObject> getChildAt(int index) const;
    std::shared_ptr<DisplayObject> getChildByName(const std::string& childName) const;
    int getChildIndex(const DisplayObject* child) const;
    int getChildIndex(const std::shared_ptr<DisplayObject>& child) const { return getChildIndex(child.get()); }
    void setChildIndex(const std::shared_ptr<DisplayObject>& child, int index);
    // True for the container itself and every object below it.
    bool contains(const DisplayObject* object) const;
    bool contains(const std::shared_ptr<DisplayObject>& object) const { return contains(object.get()); }
    void swapChildren(const std::shared_ptr<DisplayObject>& a, const std::shared_ptr<DisplayObject>& b);
    void swapChildrenAt(int a, int b);
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

    // When false, the container itself is the target of pointer events over its children.
    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool value) { mouseChildren_ = value; }

protected:
    friend struct detail::RenderWalk;
    friend class DisplayObject;

private:
    void insert(const std::shared_ptr<DisplayObject>& child, int index);
    std::shared_ptr<DisplayObject> detach(int index);

    std::vector<std::shared_ptr<DisplayObject>> children_;
    bool mouseChildren_ = true;
};

} // namespace platform
