/*
 * Exercises masks, the shapes that decide whether two entities touch and that can write their own
 * box into the entity holding them. Plain boxes come first, then tile grids, bitmaps tested by
 * pixel, and lists that combine several masks. A mask takes its position from its parent entity
 * and loses that parent when the entity is destroyed, so the tests keep entities in local
 * variables even where only the mask is used. Many pairs are tested both ways round, because
 * either side may be the one asked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Entity.h"
#include "engine/Mask.h"
#include "engine/World.h"
#include "engine/masks/Grid.h"
#include "engine/masks/Hitbox.h"
#include "engine/masks/Masklist.h"
#include "engine/masks/Pixelmask.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"

using namespace net::reruveruz;
using namespace net::reruveruz::masks;

namespace {

// The caller has to hold on to the returned entity, because the mask does not keep its parent
// alive and a mask without a parent hits nothing.
std::shared_ptr<Entity> entityWith(double x, double y, std::shared_ptr<Mask> mask) {
    return std::make_shared<Entity>(x, y, nullptr, std::move(mask));
}

// A 10 × 10 bitmap, transparent but for a 2 × 2 opaque square at (4, 4).
std::shared_ptr<platform::BitmapData> dot() {
    // Filling with 0 gives every pixel zero alpha, so only columns and rows 4 and 5 can count as
    // solid.
    auto b = std::make_shared<platform::BitmapData>(10, 10, true, 0);
    b->fillRect(platform::Rectangle(4, 4, 2, 2), 0xFF00FF00);
    return b;
}

} // namespace

TEST(Masks, HitboxWritesItsBoxIntoTheEntity) {
    auto hb = std::make_shared<Hitbox>(16, 16, -8, -8);
    // The offset of −8 becomes an origin of 8, which places the left edge at 100 − 8 = 92.
    auto e = entityWith(100, 100, hb);
    EXPECT_EQ(e->originX, 8);
    EXPECT_EQ(e->originY, 8);
    EXPECT_EQ(e->width, 16);
    EXPECT_EQ(e->get_left(), 92);
    hb->set_width(20);
    EXPECT_EQ(e->width, 20) << "written through at once";
    // Changing the entity directly does not tell the mask. Its stored width is still 20, so
    // setting 20 again returns before writing and the entity keeps 3.
    e->width = 3;
    hb->set_width(20);
    EXPECT_EQ(e->width, 3) << "the same value does no work";
    hb->assignTo(nullptr);
    hb->set_height(50);
    EXPECT_EQ(e->height, 16) << "detached: the entity keeps its box";
}

TEST(Masks, CheckTablesAnswerInEitherOrder) {
    // Entity boxes: a at 0..10, b at 8..18 (overlap), c at 10..20 (touching).
    auto a = std::make_shared<Entity>(0, 0);
    // This entity gets no mask of its own; its HITBOX stands in for the plain entity box in the
    // table below.
    a->setHitbox(10, 10);
    auto b = entityWith(8, 0, std::make_shared<Hitbox>(10, 10));
    auto c = entityWith(10, 0, std::make_shared<Hitbox>(10, 10));
    auto grid = std::make_shared<Grid>(20, 10, 10, 10);
    // Tile (1, 0) covers 10..20, so the box at 0..10 only touches it while the one at 10..20 fills
    // it.
    grid->setTile(1, 0);
    auto g = entityWith(0, 0, grid);
    // The rows hold references, so the masks and the entities owning them must outlive the table.
    struct Case {
        const char* name;
        Mask& one;
        Mask& other;
        bool hit;
    } cases[] = {
        {"mask vs hitbox", *a->HITBOX, *b->get_mask(), true},
        {"hitbox vs mask", *b->get_mask(), *a->HITBOX, true},
        {"touching edges", *a->HITBOX, *c->get_mask(), false},
        {"hitbox vs hitbox", *b->get_mask(), *c->get_mask(), true},
        {"mask vs grid: empty cell", *a->HITBOX, *grid, false},
        {"grid vs hitbox: solid cell", *grid, *c->get_mask(), true},
    };
    for (const Case& t : cases) EXPECT_EQ(t.one.collide(t.other), t.hit) << t.name;

    // Checks are looked up by class name. This name has no row in the other mask's table, and
    // clearing its own table closes the second route, so the answer falls through to no hit.
    struct Stranger : Mask {
        Stranger() { _class = "game.Stranger"; _check.clear(); }
    } stranger;
    // Gives it a valid parent, so that the false result comes from the missing rows and not from a
    // missing entity.
    stranger.parent = a.get();
    EXPECT_FALSE(stranger.collide(*grid)) << "grid has no row for it, nor it for grids";
    Mask detached;
    EXPECT_FALSE(detached.collide(*b->get_mask())) << "a mask without an entity touches nothing";
}

TEST(Grids, SizeCellsAndErrors) {
    Grid g(100, 60, 10, 10);
    EXPECT_EQ(g.get_columns(), 10);
    EXPECT_EQ(g.get_rows(), 6);
    // 25 / 10 = 2.5 rounds up to 3 columns, and 24 / 10 = 2.4 rounds down to 2 rows.
    EXPECT_EQ(Grid(25, 24, 10, 10).get_columns(), 3) << "rounded, not truncated";
    EXPECT_EQ(Grid(25, 24, 10, 10).get_rows(), 2);
    auto e = entityWith(0, 0, std::make_shared<Grid>(100, 60, 10, 10));
    EXPECT_EQ(e->width, 100);
    EXPECT_EQ(e->height, 60);

    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one list.
    for (auto make : {+[] { Grid(0, 60, 10, 10); }, +[] { Grid(100, 60, 10, 0); }}) {
        try {
            make();
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& err) {
            EXPECT_STREQ(err.what(), "Illegal Grid, sizes cannot be 0.");
        }
    }
    EXPECT_THROW(Grid(100, 60, -10, 10), platform::Error);

    g.setTile(3, 2);
    EXPECT_TRUE(g.getTile(3, 2));
    g.clearTile(3, 2);
    EXPECT_FALSE(g.getTile(3, 2));
    // Cell (20, 20) lies beyond the 10 columns and 6 rows.
    g.setTile(20, 20);
    EXPECT_FALSE(g.getTile(20, 20)) << "outside: not stored, reads empty";
    // Asks for columns 8..12 and rows 4..8, of which only columns 8..9 and rows 4..5 exist; the
    // remainder is dropped without an error.
    g.setRect(8, 4, 5, 5);
    EXPECT_TRUE(g.getTile(9, 5));
    EXPECT_FALSE(g.getTile(7, 5));

    g.usePositions = true;
    g.setTile(15, 4); // 1.5 rounds to cell 2, 0.4 to row 0
    // Back to cell indices, since the checks below name cells and not pixels.
    g.usePositions = false;
    EXPECT_TRUE(g.getTile(2, 0));
    EXPECT_FALSE(g.getTile(1, 0));
}

TEST(Grids, TextRoundTrip) {
    Grid g(20, 30, 10, 10); // 2 × 3
    g.setTile(1, 1);
    // The empty middle row still counts as a row, so the last line lands in row 2 and sets cell
    // (1, 2).
    g.loadFromString("1,0\n\n0,1");
    EXPECT_TRUE(g.getTile(0, 0));
    EXPECT_TRUE(g.getTile(1, 2));
    EXPECT_TRUE(g.getTile(1, 1)) << "an empty row is skipped, not cleared";
    g.clearTile(1, 1);
    EXPECT_EQ(g.saveToString(), "1,0\n0,0\n0,1");
    // In the first row 2.5 would be solid but falls in a third column the grid does not have. The
    // last row likewise fills its two real columns and drops the other two values.
    g.loadFromString("0.4|x|2.5;;7|7|7|7", "|", ";");
    EXPECT_FALSE(g.getTile(0, 0)) << "0.4 rounds to 0";
    EXPECT_FALSE(g.getTile(1, 0)) << "no number";
    EXPECT_TRUE(g.getTile(0, 2));
    EXPECT_EQ(g.saveToString(";", "/"), "0;0/0;0/1;1");
}

TEST(Grids, BoxesAgainstCells) {
    auto grid = std::make_shared<Grid>(100, 60, 10, 10);
    // The solid tile covers x 30..40 and y 0..10. A box at x = 20 ends at 30 and only touches, and
    // one at 21 enters by a pixel.
    grid->setTile(3, 0);
    auto wall = entityWith(0, 0, grid);
    auto box = std::make_shared<Entity>(20, 0);
    box->setHitbox(10, 10);
    auto hb = std::make_shared<Hitbox>(10, 10);
    auto boxed = entityWith(20, 0, hb);
    struct Case {
        double x, y;
        bool hit;
    } cases[] = {{20, 0, false}, {21, 0, true}, {29, 9, true}, {30, 10, false}, {19, 0, false}, {25, 5, true}};
    for (const Case& c : cases) {
        // One entity has just its plain box and the other a mask of the same size. They move
        // together so that both kinds of check must give the same answer for each row.
        box->x = boxed->x = c.x;
        box->y = boxed->y = c.y;
        EXPECT_EQ(grid->collide(*box->HITBOX), c.hit) << "entity box at " << c.x << "," << c.y;
        EXPECT_EQ(grid->collide(*hb), c.hit) << "hitbox at " << c.x << "," << c.y;
        EXPECT_EQ(hb->collide(*grid), c.hit) << "roles swapped at " << c.x << "," << c.y;
    }
}

TEST(Grids, GridAgainstGridAndPixelmask) {
    auto a = std::make_shared<Grid>(40, 40, 10, 10);
    a->setTile(2, 2); // pixels 20..29
    auto ea = entityWith(0, 0, a);
    auto b = std::make_shared<Grid>(20, 20, 5, 5);
    // The solid cell is 5 × 5. At 16 it spans 16..21 and reaches into the tile at 20, while at 15
    // it ends at 20 and only touches.
    b->setTile(0, 0);
    auto eb = entityWith(0, 0, b);
    struct Case {
        double x, y;
        bool hit;
    } cases[] = {{20, 20, true}, {25, 29, true}, {15, 20, false}, {30, 20, false}, {16, 16, true}};
    for (const Case& c : cases) {
        eb->x = c.x;
        eb->y = c.y;
        EXPECT_EQ(a->collide(*b), c.hit) << "grid at " << c.x << "," << c.y;
        EXPECT_EQ(b->collide(*a), c.hit) << "swapped at " << c.x << "," << c.y;
    }

    auto pm = std::make_shared<Pixelmask>(dot()); // opaque at 4..5
    auto ep = entityWith(0, 0, pm);
    // The opaque pixels sit 4 and 5 past the entity. At 16 they fall on 20 and 21; at 14 on 18 and
    // 19, short of the tile; at 25 the first falls on 29, the tile's last column; at 26 both lie
    // beyond it.
    struct PixelCase {
        double x, y;
        bool hit;
    } pixelCases[] = {{16, 16, true}, {14, 14, false}, {25, 25, true}, {26, 20, false}};
    for (const PixelCase& c : pixelCases) {
        ep->x = c.x;
        ep->y = c.y;
        EXPECT_EQ(a->collide(*pm), c.hit) << "pixel mask at " << c.x << "," << c.y;
        EXPECT_EQ(pm->collide(*a), c.hit) << "pixel mask first at " << c.x << "," << c.y;
    }
}

TEST(Pixelmasks, SolidPixelsAndThreshold) {
    // Entity position, mask offset and pixel position add up: 100 + 2 + 4 = 106 across and 50 + 3
    // + 4 = 57 down, so the solid square covers 106..107 and 57..58.
    auto pm = std::make_shared<Pixelmask>(dot(), 2, 3);
    auto e = entityWith(100, 50, pm);
    EXPECT_EQ(e->originX, -2);
    EXPECT_EQ(e->originY, -3);
    EXPECT_EQ(e->width, 10);

    auto probe = entityWith(0, 0, std::make_shared<Hitbox>(1, 1));
    auto plain = std::make_shared<Entity>(0, 0);
    plain->setHitbox(1, 1);
    // The point (102, 53) is the bitmap's own corner: inside the box, yet transparent, so the box
    // alone must not count as a hit.
    struct Case {
        double x, y;
        bool hit;
    } cases[] = {{106, 57, true}, {107, 58, true}, {105, 57, false}, {102, 53, false}, {108, 57, false}};
    for (const Case& c : cases) {
        probe->x = plain->x = c.x;
        probe->y = plain->y = c.y;
        EXPECT_EQ(pm->collide(*probe->get_mask()), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(pm->collide(*plain->HITBOX), c.hit) << "plain " << c.x << "," << c.y;
    }

    // Every pixel has alpha 0x40, enough at the default threshold. Raising the threshold to 0x41
    // is just enough to empty the mask.
    auto faint = std::make_shared<platform::BitmapData>(4, 4, true, 0x40FFFFFF);
    auto other = std::make_shared<Pixelmask>(faint);
    auto eo = entityWith(106, 57, other);
    EXPECT_TRUE(pm->collide(*other));
    other->threshold = 0x41;
    EXPECT_FALSE(pm->collide(*other)) << "its pixels no longer reach the threshold";
    EXPECT_THROW(Pixelmask{graphics::ImageSource{nullptr}}, platform::Error);
}

TEST(Masklists, BoundingBoxAlwaysHoldsTheOrigin) {
    // This member spans 10..18. The list's box is stretched back to 0, giving a size of 18 and not
    // 8.
    auto first = std::make_shared<Hitbox>(8, 8, 10, 10);
    auto second = std::make_shared<Hitbox>(4, 4, -6, 2);
    auto list = std::make_shared<Masklist>(std::vector<std::shared_ptr<Mask>>{first});
    auto e = entityWith(0, 0, list);
    EXPECT_EQ(list->get_x(), 0);
    EXPECT_EQ(list->get_width(), 18);
    EXPECT_EQ(list->get_height(), 18);
    // The new member spans −6..−2 across and 2..6 down. The list then runs from −6 to 18, a width
    // of 24, while its height is unchanged.
    list->add(second);
    EXPECT_EQ(list->get_x(), -6);
    EXPECT_EQ(list->get_y(), 0);
    EXPECT_EQ(list->get_width(), 24);
    EXPECT_EQ(list->get_height(), 18);
    EXPECT_EQ(e->originX, 6) << "the entity takes the list's box";
    second->set_x(-10);
    EXPECT_EQ(e->width, 28) << "a member's setter updates the list";

    // Plain masks have no size of their own, so a list of them yields an empty box.
    auto plains = std::make_shared<Masklist>(
        std::vector<std::shared_ptr<Mask>>{std::make_shared<Mask>(), std::make_shared<Mask>()});
    auto ep = entityWith(5, 5, plains);
    EXPECT_EQ(ep->width, 0);
    EXPECT_EQ(ep->height, 0);
    // A list is refused as its own member.
    EXPECT_THROW(list->add(list), platform::Error);
}

TEST(Masklists, RemovalQuirks) {
    std::shared_ptr<Mask> a = std::make_shared<Hitbox>(), b = std::make_shared<Hitbox>(),
                          c = std::make_shared<Hitbox>();
    using Masks = std::vector<std::shared_ptr<Mask>>;
    // Removing by index also reverses what is left. With a, b, c, index 4 wraps to 4 mod 3 = 1 and
    // drops b, leaving c, a. A negative index matches no member, so just the reversal remains.
    struct Case {
        const char* name;
        int32_t index;
        Masks after;
    } cases[] = {
        {"removeAt 0", 0, {c, b}},
        {"removeAt 4 wraps to 1", 4, {c, a}},
        {"removeAt -1 removes nothing, reverses", -1, {c, b, a}},
    };
    for (const Case& t : cases) {
        auto owner = std::make_shared<Entity>();
        auto list = std::make_shared<Masklist>(Masks{a, b, c});
        // The list joins an entity before the removal, so that its members have a parent whose
        // fate can be checked.
        owner->set_mask(list);
        list->removeAt(t.index);
        EXPECT_EQ(list->_masks, t.after) << t.name;
        EXPECT_EQ(list->get_count(), static_cast<int32_t>(t.after.size())) << t.name;
        for (const auto& m : {a, b, c}) {
            bool kept = std::find(t.after.begin(), t.after.end(), m) != t.after.end();
            EXPECT_EQ(m->list, kept ? list.get() : nullptr) << t.name;
            EXPECT_EQ(m->parent, owner.get()) << t.name << ": the removed mask keeps its parent";
        }
        // The same three masks serve each row, so they are released from this owner before another
        // list takes them.
        owner->set_mask(nullptr);
    }

    auto owner = std::make_shared<Entity>();
    auto list = std::make_shared<Masklist>(Masks{a, b, c});
    owner->set_mask(list);
    // Reading wraps in the same way: 5 mod 3 = 2 gives c.
    EXPECT_EQ(list->getMask(5), c);
    EXPECT_EQ(list->getMask(-1), nullptr);
    // Removing by value differs from removing by index: the rest keeps its order and the removed
    // mask loses its parent.
    list->remove(a);
    EXPECT_EQ(list->_masks, (Masks{b, c}));
    EXPECT_EQ(a->parent, nullptr) << "remove clears the parent";
    // Emptying the list cuts the link to the list but leaves the parent in place.
    list->removeAll();
    EXPECT_EQ(b->parent, owner.get());
    EXPECT_EQ(b->list, nullptr);
    // The index is taken modulo the member count, so an empty list throws instead of returning
    // null.
    try {
        list->getMask(0);
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& err) {
        EXPECT_STREQ(err.what(), "Mod by 0 Error.");
    }
}

TEST(Masklists, CollideThroughMembers) {
    // The members span 0..4 and 50..54, with a wide gap that belongs to the list's box but to no
    // member.
    auto near = std::make_shared<Hitbox>(4, 4, 0, 0);
    auto far = std::make_shared<Hitbox>(4, 4, 50, 0);
    auto list = std::make_shared<Masklist>(std::vector<std::shared_ptr<Mask>>{near, far});
    auto e = entityWith(0, 0, list);
    auto probe = entityWith(51, 1, std::make_shared<Hitbox>(1, 1));
    EXPECT_TRUE(list->collide(*probe->get_mask()));
    EXPECT_TRUE(probe->get_mask()->collide(*list)) << "the other side asks the list";
    probe->x = 20;
    EXPECT_FALSE(list->collide(*probe->get_mask())) << "inside the list's box, outside every member";
    // Its member spans 1..3 and lies within the near one, so two lists have to be compared member
    // by member.
    auto other = std::make_shared<Masklist>(std::vector<std::shared_ptr<Mask>>{std::make_shared<Hitbox>(2, 2, 1, 1)});
    auto eo = entityWith(0, 0, other);
    EXPECT_TRUE(list->collide(*other));
    EXPECT_EQ(near->parent, e.get());
    // The list still holds its members, so near outlives the entity and can be asked for its
    // parent.
    e.reset();
    EXPECT_EQ(near->parent, nullptr) << "a dead entity leaves no dangling parent";
}
