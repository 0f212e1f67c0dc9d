// The 3D map's plain computations, without a window: the static and activity point layers, the legend texts,
// the camera aim, the meaning of each key and mouse drag, the display toggles, and the step line.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dravik/map3d.h"

namespace {

// The five filters of ordinary node drawing are on, the complementary colouring and the zone
// shading off. Tests copy this value and change just the filters they are about, so each case
// differs from a known state.
const DisplayFilters_t allShown{true, true, true, true, true, false, false, false};

// The three cor values choose the zone shade, one colour channel each; left at 0 they would give
// 0.6 in all three. Tests that don't look at zones omit them.
GraphicNode node(int id, int64_t x, int64_t y, int64_t z, int32_t corX = 0, int32_t corY = 0, int32_t corZ = 0) {
    return GraphicNode(id, x, y, z, corX, corY, corZ);
}

// EXPECT rather than ASSERT, so one run reports every component that differs. EXPECT_FLOAT_EQ
// allows a few units in the last place, which absorbs the rounding of divisions such as 51 / 255.
void expectPoint(const Point& actual, const Point& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

// Order matters here: points are compared index by index, since later points are drawn over
// earlier ones. The ASSERT on the sizes leaves this helper before the loop can index past the
// shorter vector, but it does not end the calling test, which goes on to its next case.
void expectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); i++) {
        SCOPED_TRACE("point " + std::to_string(i));
        expectPoint(actual[i], expected[i]);
    }
}

}  // namespace

// The expected values match 0.6 + 0.2 * (coordinate % 2) with C++'s signed remainder: 7 % 2 is 1
// and gives 0.8, -7 % 2 is -1 and gives 0.4, and even numbers of either sign give 0.6. The two
// int32_t limits check the ends of the range: the maximum is odd, the minimum even.
TEST(Map3dStaticLayer, ZoneChannelFollowsTheSignedParityOfTheCoordinate) {
    const struct {
        int32_t coordinate;
        float channel;
    } cases[] = {{0, 0.6f},
                 {1, 0.8f},
                 {2, 0.6f},
                 {-1, 0.4f},
                 {-2, 0.6f},
                 {7, 0.8f},
                 {-7, 0.4f},
                 {std::numeric_limits<int32_t>::max(), 0.8f},
                 {std::numeric_limits<int32_t>::min(), 0.6f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(zoneChannel(c.coordinate), c.channel) << c.coordinate;
}

TEST(Map3dStaticLayer, NodesAreShadedByZoneOrGreyThenCoveredByTheirComplementaryColour) {
    // Between them the two nodes use every remainder: 1, 0, -1 become 0.8, 0.6, 0.4 in red, green
    // and blue, and 2, 3, 0 become 0.6, 0.8, 0.6.
    NodeVect nodes{node(0, 10, 20, 30, 1, 0, -1), node(1, -40, 50, 60, 2, 3, 0)};
    // Components are divided by 255, so 51 is expected as 0.2 and 102 as 0.4. These colours are
    // set on both nodes in every case, which shows that the filters alone decide whether they are
    // drawn.
    nodes[0].complementaryRed = 255, nodes[0].complementaryGreen = 0, nodes[0].complementaryBlue = 51;
    nodes[1].complementaryRed = 0, nodes[1].complementaryGreen = 102, nodes[1].complementaryBlue = 255;
    const Point zone0{10, 20, 30, 0.8f, 0.6f, 0.4f, 1}, zone1{-40, 50, 60, 0.6f, 0.8f, 0.6f, 1};
    const Point grey0{10, 20, 30, 0.4f, 0.4f, 0.4f, 1}, grey1{-40, 50, 60, 0.4f, 0.4f, 0.4f, 1};
    // An alpha of 0.5 lets the zone or grey point at the same position show through, which is why
    // the complementary points must come after the opaque ones.
    const Point comp0{10, 20, 30, 1, 0, 0.2f, 0.5f}, comp1{-40, 50, 60, 0, 0.4f, 1, 0.5f};
    struct Case_t {
        std::string name;
        bool useSLRZones, drawInactiveNodes, hasComplementaryFloat, drawComplementaryFloat;
        std::vector<Point> points;
    };
    // Zone or grey points need drawInactiveNodes, and useSLRZones only picks which of the two
    // shades is used. Complementary points need both hasComplementaryFloat and
    // drawComplementaryFloat, and do not depend on drawInactiveNodes. With everything on, all node
    // points come first and then all complementary ones, not alternating node by node.
    const std::vector<Case_t> cases = {
        {"grey nodes", false, true, false, false, {grey0, grey1}},
        {"zone shades", true, true, false, false, {zone0, zone1}},
        {"zones but inactive nodes hidden: no grey fallback", true, false, false, false, {}},
        {"no zones, inactive nodes hidden", false, false, false, false, {}},
        {"complementary colours after every node point", false, true, true, true, {grey0, grey1, comp0, comp1}},
        {"complementary colours over zones", true, true, true, true, {zone0, zone1, comp0, comp1}},
        {"complementary colours alone", true, false, true, true, {comp0, comp1}},
        {"complementary colouring hidden", false, true, true, false, {grey0, grey1}},
        {"complementary colouring shown but none loaded", false, true, false, true, {grey0, grey1}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so no setting carries over from the case before.
        DisplayFilters_t filters = allShown;
        filters.useSLRZones = c.useSLRZones;
        filters.drawInactiveNodes = c.drawInactiveNodes;
        filters.hasComplementaryFloat = c.hasComplementaryFloat;
        filters.drawComplementaryFloat = c.drawComplementaryFloat;
        expectPoints(staticNodePoints(nodes, filters), c.points);
    }
}

TEST(Map3dStaticLayer, ComplementaryComponentsOutsideTheByteRangeAreNotWrapped) {
    NodeVect nodes{node(0, 0, 0, 0)};
    // Divided by 255 as they stand, -255 gives -1 and 510 gives 2. Squeezed into a byte first,
    // they would wrap to other values and show a wrong colour instead of a saturated one.
    nodes[0].complementaryRed = -255, nodes[0].complementaryGreen = 510, nodes[0].complementaryBlue = 0;
    DisplayFilters_t filters = allShown;
    // Without the grey or zone point, the complementary point is the only one in the result.
    filters.drawInactiveNodes = false;
    filters.hasComplementaryFloat = filters.drawComplementaryFloat = true;
    // The colour buffer clamps them to 0 and 1.
    expectPoints(staticNodePoints(nodes, filters), {{0, 0, 0, -1, 2, 0, 0.5f}});
}

TEST(Map3dActivityLayer, OnePointPerShownActivityInTheOrderReceivedCollisionSentIgnored) {
    // All four points share the node's position and an alpha of 0.4, and differ only in colour:
    // green for received, red for collision, blue for sent, yellow for ignored.
    const Point received{1, 2, 3, 0, 1, 0, 0.4f}, collision{1, 2, 3, 1, 0, 0, 0.4f};
    const Point sent{1, 2, 3, 0, 0, 1, 0.4f}, ignored{1, 2, 3, 1, 1, 0, 0.4f};
    struct Case_t {
        std::string name;
        bool hasReceived, hadCollision, hasTransmitted, hadIgnored;
        DisplayFilters_t filters;
        std::vector<Point> points;
    };
    // Each copy switches off a single filter, so a case that uses it must lose exactly one point
    // while the other three keep their order.
    DisplayFilters_t noReceptions = allShown, noCollisions = allShown, noTransmissions = allShown, noIgnored = allShown;
    noReceptions.drawReceptions = false;
    noCollisions.drawCollisions = false;
    noTransmissions.drawTransmissions = false;
    noIgnored.drawIgnored = false;
    const std::vector<Case_t> cases = {
        {"inactive node", false, false, false, false, allShown, {}},
        {"received", true, false, false, false, allShown, {received}},
        {"collision", false, true, false, false, allShown, {collision}},
        {"sent", false, false, true, false, allShown, {sent}},
        {"ignored", false, false, false, true, allShown, {ignored}},
        {"every activity, later ones blended over earlier ones",
         true,
         true,
         true,
         true,
         allShown,
         {received, collision, sent, ignored}},
        {"receptions hidden", true, true, true, true, noReceptions, {collision, sent, ignored}},
        {"collisions hidden", true, true, true, true, noCollisions, {received, sent, ignored}},
        {"transmissions hidden", true, true, true, true, noTransmissions, {received, collision, ignored}},
        {"ignored hidden", true, true, true, true, noIgnored, {received, collision, sent}},
        {"a hidden activity the node did not have", false, false, true, false, noReceptions, {sent}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case, with all four activity flags set from the table. Its position
        // 1, 2, 3 has a different value on each axis, so swapped coordinates would be noticed.
        NodeVect nodes{node(0, 1, 2, 3)};
        nodes[0].hasReceived = c.hasReceived;
        nodes[0].hadCollision = c.hadCollision;
        nodes[0].hasTransmitted = c.hasTransmitted;
        nodes[0].hadIgnored = c.hadIgnored;
        expectPoints(activityPoints(nodes, c.filters), c.points);
    }
}

// Node 1 has no activity and adds no point, so the result goes from node 0 straight to node 2,
// whose received point precedes its ignored one. Coordinates are int64_t but points hold floats:
// 123456789 becomes 123456792, the nearest float, and the expected literal rounds the same way.
TEST(Map3dActivityLayer, NodesAreTakenInOrderAtTheirPositionsInNanometres) {
    NodeVect nodes{node(0, 123456789, -5, 0), node(1, 7, 8, 9), node(2, 0, 0, -1000000000000)};
    nodes[0].hasTransmitted = true;
    nodes[2].hasReceived = nodes[2].hadIgnored = true;
    expectPoints(activityPoints(nodes, allShown),
                 {{123456789.0f, -5, 0, 0, 0, 1, 0.4f}, {0, 0, -1e12f, 0, 1, 0, 0.4f}, {0, 0, -1e12f, 1, 1, 0, 0.4f}});
}

TEST(Map3dLegend, SixLabelsAlongTheTopFollowTheirFilters) {
    const int width = 1536, height = 864;
    const std::vector<Text> shown =
        legendTexts(DisplayFilters_t{true, true, true, true, true, true, false, false}, width, height);
    // The last two fields are the reverse of the first six in both calls, so a label that followed
    // one of them by mistake would show the wrong text.
    const std::vector<Text> hidden =
        legendTexts(DisplayFilters_t{false, false, false, false, false, false, true, true}, width, height);
    // Each x is a fixed offset less the full width, such as 20 - 1536 = -1516, and y is the height
    // less 50, here 814. A hidden filter's label has spaces in place of the brackets, so its
    // length stays the same. The bracketed letter is the key that toggles the filter.
    const struct {
        float x;
        std::string on, off;
    } expected[] = {
        {20 - 1536, "(s)end", " s end"},
        {170 - 1536, "(r)eceive", " r eceive"},
        {390 - 1536, "(c)ollisions", " c ollisions"},
        {640 - 1536, "(i)gnore", " i gnore"},
        {840 - 1536, "inac(t)ive nodes", "inac t ive nodes"},
        {1200 - 1536, "co(m)plementary float", "co m plementary float"},
    };
    // Both sizes are asserted before the loop, which indexes the two vectors up to 5.
    ASSERT_EQ(shown.size(), 6u);
    ASSERT_EQ(hidden.size(), 6u);
    for (size_t i = 0; i < 6; i++) {
        SCOPED_TRACE(expected[i].on);
        EXPECT_FLOAT_EQ(shown[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(shown[i].y, 864 - 50);
        EXPECT_EQ(shown[i].text, expected[i].on);
        EXPECT_FLOAT_EQ(hidden[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(hidden[i].y, 864 - 50);
        EXPECT_EQ(hidden[i].text, expected[i].off);
    }
    // Each label follows its own filter only.
    const std::vector<Text> onlyIgnored =
        legendTexts(DisplayFilters_t{false, false, false, true, false, false, false, false}, width, height);
    // Index 3 is the ignore label, the fourth field of the filters and the only one set here.
    for (size_t i = 0; i < 6; i++) EXPECT_EQ(onlyIgnored[i].text, i == 3 ? expected[i].on : expected[i].off);
}

// The offsets are the middle of the box, and width and height its x and y extents; the z extent is
// not kept. The origin always counts as a corner candidate: nodes at x 100 and 900 give a box from
// 0 to 900, so xoff is 450 and width 900.
TEST(Map3dCameraAim, TheBoxHoldsTheOriginAndEveryNode) {
    const int64_t big = std::numeric_limits<int64_t>::max(), small = std::numeric_limits<int64_t>::min();
    struct Case_t {
        std::string name;
        NodeVect nodes;
        GlViewBox_t box;
    };
    // In the odd case x runs from 0 to 5, y from -5 to 0 and z from -4 to 3, with middles 2.5,
    // -2.5 and -0.5 that become 2, -3 and -1; truncation would give -2 and 0 for the last two. In
    // the extreme case the int64_t limits add up to -1, whose half rounds down to -1, and their
    // distance, 2^64 - 1, does not fit in an int64_t.
    const std::vector<Case_t> cases = {
        {"no node: the origin", {}, {0, 0, 0, 0, 0}},
        {"positive nodes: centred on the box from the origin",
         {node(0, 100, 200, 300), node(1, 900, 600, 700)},
         {450, 300, 350, 900, 600}},
        {"negative nodes", {node(0, -1000, -10, -6)}, {-500, -5, -3, 1000, 10}},
        {"both sides of the origin", {node(0, -300, 100, 0), node(1, 500, -100, 40)}, {100, 0, 20, 800, 200}},
        {"odd extents: the halving rounds toward minus infinity",
         {node(0, 5, -5, 3), node(1, 0, 0, -4)},
         {2, -3, -1, 5, 5}},
        {"extreme coordinates do not overflow",
         {node(0, big, small, 0), node(1, small, big, 0)},
         {-1, -1, 0, 18446744073709551615.0f, 18446744073709551615.0f}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const GlViewBox_t box = nodeViewBox(c.nodes);
        EXPECT_FLOAT_EQ(box.xoff, c.box.xoff);
        EXPECT_FLOAT_EQ(box.yoff, c.box.yoff);
        EXPECT_FLOAT_EQ(box.zoff, c.box.zoff);
        EXPECT_FLOAT_EQ(box.width, c.box.width);
        EXPECT_FLOAT_EQ(box.height, c.box.height);
    }
}

TEST(Map3dInput, KeysMapToCommandsAndShiftMakesCameraMovesTenTimesLonger) {
    struct Case_t {
        std::string name;
        SDL_Keycode key;
        uint16_t modifiers;
        Command_t command;
        Vector amount;
        DisplayFilter_t filter = DisplayFilter_t::TRANSMISSIONS;  // for TOGGLE_FILTER
    };
    const Vector none{0, 0, 0};
    // Amounts move the scene rather than the viewer, so left gives a positive x. A plain step is
    // 40000 along z and 100000 along x or y, and either shift key multiplies it by ten. Shift is
    // tested as a bit, so caps lock held with it makes no difference. For q, on the other hand,
    // any modifier is enough to quit, lock keys included.
    const std::vector<Case_t> cases = {
        {"n", SDLK_n, 0, Command_t::NEXT_STEP, none},
        {"space", SDLK_SPACE, 0, Command_t::NEXT_STEP, none},
        {"p", SDLK_p, 0, Command_t::PREVIOUS_STEP, none},
        {"backspace", SDLK_BACKSPACE, 0, Command_t::PREVIOUS_STEP, none},
        {"a: the scene comes closer", SDLK_a, 0, Command_t::MOVE_CAMERA, {0, 0, 40000}},
        {"shift a", SDLK_a, KMOD_LSHIFT, Command_t::MOVE_CAMERA, {0, 0, 400000}},
        {"z: the scene moves away", SDLK_z, 0, Command_t::MOVE_CAMERA, {0, 0, -40000}},
        {"shift z", SDLK_z, KMOD_RSHIFT, Command_t::MOVE_CAMERA, {0, 0, -400000}},
        {"left: the scene shifts right", SDLK_LEFT, 0, Command_t::MOVE_CAMERA, {100000, 0, 0}},
        {"shift left", SDLK_LEFT, KMOD_LSHIFT, Command_t::MOVE_CAMERA, {1000000, 0, 0}},
        {"right", SDLK_RIGHT, 0, Command_t::MOVE_CAMERA, {-100000, 0, 0}},
        {"shift right", SDLK_RIGHT, KMOD_SHIFT, Command_t::MOVE_CAMERA, {-1000000, 0, 0}},
        {"up: the scene shifts down", SDLK_UP, 0, Command_t::MOVE_CAMERA, {0, -100000, 0}},
        {"shift up", SDLK_UP, KMOD_LSHIFT, Command_t::MOVE_CAMERA, {0, -1000000, 0}},
        {"down", SDLK_DOWN, 0, Command_t::MOVE_CAMERA, {0, 100000, 0}},
        {"shift down with caps lock", SDLK_DOWN, KMOD_RSHIFT | KMOD_CAPS, Command_t::MOVE_CAMERA, {0, 1000000, 0}},
        {"ctrl is not shift", SDLK_a, KMOD_LCTRL, Command_t::MOVE_CAMERA, {0, 0, 40000}},
        {"h", SDLK_h, 0, Command_t::ROTATE_CAMERA, {0, 5, 0}},
        {"k", SDLK_k, 0, Command_t::ROTATE_CAMERA, {0, -5, 0}},
        {"j", SDLK_j, 0, Command_t::ROTATE_CAMERA, {0, 0, -5}},
        {"u", SDLK_u, 0, Command_t::ROTATE_CAMERA, {0, 0, 5}},
        {"rotations have no shift variant", SDLK_h, KMOD_LSHIFT, Command_t::ROTATE_CAMERA, {0, 5, 0}},
        {"s", SDLK_s, 0, Command_t::TOGGLE_FILTER, none, DisplayFilter_t::TRANSMISSIONS},
        {"r", SDLK_r, 0, Command_t::TOGGLE_FILTER, none, DisplayFilter_t::RECEPTIONS},
        {"c", SDLK_c, 0, Command_t::TOGGLE_FILTER, none, DisplayFilter_t::COLLISIONS},
        {"i", SDLK_i, 0, Command_t::TOGGLE_FILTER, none, DisplayFilter_t::IGNORED},
        {"t", SDLK_t, 0, Command_t::TOGGLE_FILTER, none, DisplayFilter_t::INACTIVE_NODES},
        {"m", SDLK_m, 0, Command_t::TOGGLE_FILTER, none, DisplayFilter_t::COMPLEMENTARY_FLOAT},
        {"plain q", SDLK_q, 0, Command_t::NONE, none},
        {"ctrl q", SDLK_q, KMOD_LCTRL, Command_t::QUIT, none},
        {"shift q", SDLK_q, KMOD_LSHIFT, Command_t::QUIT, none},
        {"alt q", SDLK_q, KMOD_RALT, Command_t::QUIT, none},
        {"q with num lock lit", SDLK_q, KMOD_NUM, Command_t::QUIT, none},
        {"q with caps lock lit", SDLK_q, KMOD_CAPS, Command_t::QUIT, none},
        {"an unbound key", SDLK_d, 0, Command_t::NONE, none},
        {"y shows the journey: yaw still has no key", SDLK_y, 0, Command_t::SHOW_JOURNEY, none},
        {"shift j rolls as j does", SDLK_j, KMOD_LSHIFT, Command_t::ROTATE_CAMERA, {0, 0, -5}},
        {"escape hides the journey", SDLK_ESCAPE, 0, Command_t::HIDE_JOURNEY, none},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const GlInput_t input = glKeyInput(c.key, c.modifiers);
        EXPECT_EQ(input.command, c.command);
        // The amount is checked for every command, so one that moves nothing must leave it at
        // zero.
        for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(input.amount[i], c.amount[i]) << "component " << i;
        // The filter has a meaning only for a toggle; for other commands the table holds just a
        // default value.
        if (c.command == Command_t::TOGGLE_FILTER) {
            EXPECT_EQ(input.filter, c.filter);
        }
    }
}

TEST(Map3dInput, DraggingWithTheLeftButtonRotatesATenthOfADegreePerPixel) {
    struct Case_t {
        std::string name;
        uint32_t buttons;
        int32_t xrel, yrel;
        Command_t command;
        Vector amount;
    };
    // The horizontal movement goes to the second component and the vertical one to the third, both
    // with the sign reversed: 30 and -20 pixels give -3 and 2 degrees. The left button is tested
    // as a bit, so holding the right one too does not stop the rotation.
    const std::vector<Case_t> cases = {
        {"left drag", SDL_BUTTON_LMASK, 30, -20, Command_t::ROTATE_CAMERA, {0, -3, 2}},
        {"left drag with the right button too",
         SDL_BUTTON_LMASK | SDL_BUTTON_RMASK,
         -7,
         1,
         Command_t::ROTATE_CAMERA,
         {0, static_cast<float>(0.7), static_cast<float>(-0.1)}},
        {"no button", 0, 30, -20, Command_t::NONE, {0, 0, 0}},
        {"right button only", SDL_BUTTON_RMASK, 30, -20, Command_t::NONE, {0, 0, 0}},
        {"middle button only", SDL_BUTTON_MMASK, 30, -20, Command_t::NONE, {0, 0, 0}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const GlInput_t input = glMouseMotionInput(c.buttons, c.xrel, c.yrel);
        EXPECT_EQ(input.command, c.command);
        for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(input.amount[i], c.amount[i]) << "component " << i;
    }
}

TEST(Map3dInput, EachToggleFlipsOneFilterAndOtherCommandsChangeNone) {
    using F = DisplayFilter_t;
    struct Case_t {
        GlInput_t input;
        // A pointer to member lets one loop check whichever filter the case names.
        bool DisplayFilters_t::*filter;  // null when the input is no toggle
    };
    const auto toggle = [](F filter) { return GlInput_t{Command_t::TOGGLE_FILTER, Vector{0, 0, 0}, filter}; };
    const auto other = [](Command_t command) { return GlInput_t{command, Vector{0, 0, 0}}; };
    const std::vector<Case_t> cases = {
        {toggle(F::TRANSMISSIONS), &DisplayFilters_t::drawTransmissions},
        {toggle(F::RECEPTIONS), &DisplayFilters_t::drawReceptions},
        {toggle(F::COLLISIONS), &DisplayFilters_t::drawCollisions},
        {toggle(F::IGNORED), &DisplayFilters_t::drawIgnored},
        {toggle(F::INACTIVE_NODES), &DisplayFilters_t::drawInactiveNodes},
        {toggle(F::COMPLEMENTARY_FLOAT), &DisplayFilters_t::drawComplementaryFloat},
        {other(Command_t::NONE), nullptr},
        {other(Command_t::NEXT_STEP), nullptr},
        {other(Command_t::MOVE_CAMERA), nullptr},
    };
    // The six filters a key can toggle. The loops below compare all of them, so a toggle that also
    // changed a second filter would fail.
    bool DisplayFilters_t::*const filters[] = {
        &DisplayFilters_t::drawTransmissions, &DisplayFilters_t::drawReceptions,
        &DisplayFilters_t::drawCollisions,    &DisplayFilters_t::drawIgnored,
        &DisplayFilters_t::drawInactiveNodes, &DisplayFilters_t::drawComplementaryFloat};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.input.command));
        DisplayFilters_t shown;
        const DisplayFilters_t before = shown;
        const bool isToggle = c.filter != nullptr;
        EXPECT_EQ(applyGlToggle(c.input, shown), isToggle);
        // Only the case's own filter may differ from before. When the input is no toggle, the null
        // pointer equals none of the six, so every filter must be unchanged.
        for (size_t i = 0; i < 6; i++)
            EXPECT_EQ(shown.*filters[i], filters[i] == c.filter ? !(before.*filters[i]) : before.*filters[i]);
        // A second press puts the filter back.
        EXPECT_EQ(applyGlToggle(c.input, shown), isToggle);
        for (size_t i = 0; i < 6; i++) EXPECT_EQ(shown.*filters[i], before.*filters[i]);
    }
}

TEST(Map3dStepLine, RenderingAStepPrintsItsNumberWindowAndEventCount) {
    Renderer renderer;  // no window: the dynamic layer is only a list until the first frame
    StepData step;
    // The window's end is not stored but computed: 5000000 + 1000000 gives the 6000000 in the
    // printed line.
    step.startTime = 5000000;
    step.stepDuration = 1000000;
    step.nbEvents = 12;
    // Capturing has to start before the call, as only what is printed from here until
    // GetCapturedStdout is compared. The match is exact, down to the spaces and the final newline.
    testing::internal::CaptureStdout();
    glRenderStep(renderer, 3, step, DisplayFilters_t{});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rendering step 3 [ 5000000 , 6000000 ], (12 events)\n");
}
