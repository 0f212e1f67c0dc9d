// The 3D view's matrix, quaternion and camera arithmetic, without a window: products, rotation and
// projection matrices, the text projection, the window frustum, the camera distance that fits an area,
// the angle quaternions and the combined camera matrix.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "renderer.h"
#include "test_renderer_support.h"

namespace {

// Compares the renderer's matrix and quaternion functions with numbers worked out by hand or in
// double precision. The tests build upwards: products and single matrices come first, then the
// frustum, the viewing distance and the angle quaternions, and last cameraMatrix, which combines
// them and is judged mainly by where projected points land. Matrices are column-major, so row r of
// column c is element 4c + r and a translation sits in elements 12 to 14. Exact comparison is used
// where the float arithmetic must agree to the last bit, and a tolerance elsewhere.
const Matrix identityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Components are ordered w, x, y, z, so the identity has its 1 in front.
const Quaternion identityQuaternion{1, 0, 0, 0};
// Both the cosine and the sine of 45 degrees, about 0.7071. A quaternion holds half the turned
// angle, so this value appears in each quarter turn below.
const float halfRoot2 = static_cast<float>(std::sqrt(0.5));

Matrix diagonalMatrix(float a, float b, float c, float d) {
    // The braces zero the 12 elements off the diagonal, which the assignments below do not touch.
    Matrix m{};
    m[0] = a;
    m[5] = b;
    m[10] = c;
    m[15] = d;
    return m;
}

void expectMatrixNear(const Matrix& actual, const Matrix& expected, float tolerance) {
    // The tolerance is absolute and applies to each element, and a mismatch does not end the loop,
    // so one run shows the whole pattern of wrong elements.
    for (int i = 0; i < 16; i++) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

void expectQuaternionNear(const Quaternion& actual, const Quaternion& expected, float tolerance) {
    // The sign counts: q and -q describe the same rotation but fail this comparison, so
    // expectations must carry the sign that the tested function produces.
    for (int i = 0; i < 4; i++) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// Quaternions in double precision, (w, x, y, z), for expectations built without the code under test.
typedef std::array<double, 4> ExactQuaternion;

// The turn by `degrees` about one coordinate axis: cos(a/2) + sin(a/2) (x i or y j or z k).
ExactQuaternion axisTurn(char axis, double degrees) {
    // Dividing by 360 instead of 180 halves the angle while converting it to radians: 90 degrees
    // becomes about 0.785, a quarter of pi.
    const double half = degrees * 3.14159265358979323846 / 360.0;
    ExactQuaternion q{std::cos(half), 0, 0, 0};
    // A character other than 'x' or 'y' selects the z component.
    q[axis == 'x' ? 1 : axis == 'y' ? 2 : 3] = std::sin(half);
    return q;
}

// The Hamilton product a b, written out component by component.
ExactQuaternion hamiltonProduct(const ExactQuaternion& a, const ExactQuaternion& b) {
    // The order of the factors matters: for a = i and b = j the last component is a[1] * b[2] = 1,
    // which is k, and with the factors swapped it is -1.
    return {
        a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
        a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Matrices and quaternions
// ---------------------------------------------------------------------------------------------------------

TEST(NaiveMatMul, MultipliesColumnMajorMatricesInOrder) {
    struct Case_t {
        std::string name;
        Matrix a, b, expected;
    };
    const Matrix move = getTranslationMatrix(Vector{1, 2, 3});
    const Matrix scale = diagonalMatrix(2, 3, 4, 1);
    // A point (x, y, z) ends at (2x + 1, 3y + 2, 4z + 3): the offset is added after the scale and
    // stays as it is.
    Matrix scaleThenMove = scale;  // scales, then moves by (1, 2, 3)
    scaleThenMove[12] = 1;
    scaleThenMove[13] = 2;
    scaleThenMove[14] = 3;
    Matrix moveThenScale = scale;  // moves by (1, 2, 3), then scales the result
    // Here the offset goes through the scale as well: 2 * 1 = 2, 3 * 2 = 6 and 4 * 3 = 12.
    moveThenScale[12] = 2;
    moveThenScale[13] = 6;
    moveThenScale[14] = 12;
    const std::vector<Case_t> cases = {
        {"identity on the left", identityMatrix, move, move},
        {"identity on the right", move, identityMatrix, move},
        {"translations add", move, getTranslationMatrix(Vector{10, 20, 30}), getTranslationMatrix(Vector{11, 22, 33})},
        {"move x scale applies the scale first", move, scale, scaleThenMove},
        {"scale x move applies the move first", scale, move, moveThenScale},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison works because the factors and sums are small whole numbers, which a
        // float holds without rounding.
        EXPECT_EQ(naiveMatMul(c.a, c.b), c.expected);
    }
}

// The unit products fix the order and signs of the factors. In the general row w is 5 - 12 - 21 -
// 32 = -60 and x is 6 + 10 + 24 - 28 = 12, so each of the four terms contributes.
TEST(NaiveQuatMul, IsTheHamiltonProduct) {
    struct Case_t {
        std::string name;
        Quaternion a, b, expected;
    };
    const Quaternion i{0, 1, 0, 0}, j{0, 0, 1, 0}, k{0, 0, 0, 1};
    const std::vector<Case_t> cases = {
        {"identity on the left", identityQuaternion, Quaternion{1, 2, 3, 4}, Quaternion{1, 2, 3, 4}},
        {"identity on the right", Quaternion{1, 2, 3, 4}, identityQuaternion, Quaternion{1, 2, 3, 4}},
        {"i j = k", i, j, k},
        {"j i = -k", j, i, Quaternion{0, 0, 0, -1}},
        {"j k = i", j, k, i},
        {"k i = j", k, i, j},
        {"i i = -1", i, i, Quaternion{-1, 0, 0, 0}},
        {"general product", Quaternion{1, 2, 3, 4}, Quaternion{5, 6, 7, 8}, Quaternion{-60, 12, 30, 24}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(naiveQuatMul(c.a, c.b), c.expected);
    }
}

TEST(GetTranslationMatrix, PutsTheVectorInTheLastColumn) {
    Matrix expected = identityMatrix;
    expected[12] = 4;
    expected[13] = -5;
    expected[14] = 6.5f;
    EXPECT_EQ(getTranslationMatrix(Vector{4, -5, 6.5f}), expected);
}

// The usual matrix of a quarter turn about z takes x to +y; the one expected here is its transpose
// and takes x to -y. The elements grow with the square of the quaternion's length, so length 2
// gives a scale of 4, and only a unit quaternion gives a pure rotation.
TEST(GetRotationMatrix, RotatesByTheConjugateOfTheQuaternion) {
    struct Case_t {
        std::string name;
        Quaternion q;
        Matrix expected;
    };
    // A quarter turn about z: read column-major, x goes to -y and y to x.
    Matrix quarterTurnAboutZ{};
    quarterTurnAboutZ[1] = -1;
    quarterTurnAboutZ[4] = 1;
    quarterTurnAboutZ[10] = 1;
    quarterTurnAboutZ[15] = 1;
    // A quarter turn about x: y goes to -z and z to y.
    Matrix quarterTurnAboutX{};
    quarterTurnAboutX[0] = 1;
    quarterTurnAboutX[6] = -1;
    quarterTurnAboutX[9] = 1;
    quarterTurnAboutX[15] = 1;
    const std::vector<Case_t> cases = {
        {"identity", identityQuaternion, identityMatrix},
        {"quarter turn about z", Quaternion{halfRoot2, 0, 0, halfRoot2}, quarterTurnAboutZ},
        {"quarter turn about x", Quaternion{halfRoot2, halfRoot2, 0, 0}, quarterTurnAboutX},
        {"length 2 scales by 4, not normalised", Quaternion{2, 0, 0, 0}, diagonalMatrix(4, 4, 4, 1)},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        expectMatrixNear(getRotationMatrix(c.q), c.expected, 1e-6f);
    }
}

TEST(GetProjectionMatrix, BuildsThePerspectiveFrustum) {
    // The arguments are left, right, bottom, top, near and far. Left and right differ in size so
    // that the off-centre term, element 8, is not zero: (3 - 1) / (3 + 1) = 0.5.
    const Matrix m = getProjectionMatrix(-1, 3, -2, 2, 1, 10);
    Matrix expected{};
    expected[0] = 2.0f / 4.0f;
    expected[5] = 2.0f / 4.0f;
    expected[8] = 2.0f / 4.0f;
    expected[9] = 0;
    expected[10] = -11.0f / 9.0f;
    // This puts -z into w, so points in front of the camera, at negative z, get a positive
    // divisor.
    expected[11] = -1;
    expected[14] = -20.0f / 9.0f;
    expectMatrixNear(m, expected, 1e-6f);

    // The near plane maps to depth -1, the far plane to +1, and the frustum's corners to the corners.
    EXPECT_NEAR(projectToNdc(m, 0, 0, -1)[2], -1.0f, 1e-6f);
    // At z = -10 the depth before division is 110/9 - 20/9 = 10 and w is 10, which gives 1.
    EXPECT_NEAR(projectToNdc(m, 0, 0, -10)[2], 1.0f, 1e-5f);
    // x = 3 gives 0.5 * 3 + 0.5 * (-1) = 1, with w = 1 on the near plane.
    EXPECT_NEAR(projectToNdc(m, 3, 2, -1)[0], 1.0f, 1e-6f);
    EXPECT_NEAR(projectToNdc(m, 3, 2, -1)[1], 1.0f, 1e-6f);
    EXPECT_NEAR(projectToNdc(m, -1, -2, -1)[0], -1.0f, 1e-6f);
}

TEST(ClearProjMatrix, MapsTextSpaceOntoTheWindow) {
    struct Case_t {
        std::string name;
        float x, y, ndcX, ndcY;
    };
    // Text space has its origin in the window's centre and runs from -800 to 800 across 800
    // pixels, hence two units per pixel.
    const Matrix m = clearProjMatrix(800, 600);
    const std::vector<Case_t> cases = {
        {"bottom-left corner", -800, -600, -1, -1},
        {"centre", 0, 0, 0, 0},
        {"top-right corner", 800, 600, 1, 1},
        {"half a pixel is one unit", 1, 1, 1.0f / 800, 1.0f / 600},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<float, 3> ndc = projectToNdc(m, c.x, c.y, 0);
        EXPECT_FLOAT_EQ(ndc[0], c.ndcX);
        EXPECT_FLOAT_EQ(ndc[1], c.ndcY);
        EXPECT_FLOAT_EQ(ndc[2], 0);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Camera arithmetic
// ---------------------------------------------------------------------------------------------------------

TEST(WindowFrustum, OfA1536By864WindowHasTheWorkedNumbers) {
    const Frustum_t f = windowFrustum(1536, 864);
    // w and h are half extents at the near plane, a hundredth of the pixel counts; the projection
    // spans -w to w and -h to h.
    EXPECT_DOUBLE_EQ(f.w, 15.36);
    EXPECT_DOUBLE_EQ(f.h, 8.64);
    EXPECT_NEAR(f.near, 12.339f, 1e-3f);
    EXPECT_EQ(f.near, static_cast<float>(8.64 / 0.7002073488133083));
    EXPECT_NEAR(f.far / 1e13, 1.234, 1e-3);
    // The far distance comes from the near distance already rounded to float. Starting from the
    // unrounded quotient could change the last bit and fail this exact check.
    EXPECT_EQ(f.far, static_cast<float>(f.near * 1e12));
}

// The larger of the distances needed for height and width wins, and zoff is added afterwards. For
// an area of 1e6 by 1e6 the height needs 550000 / 0.70020735, about 785482, and the width only
// about 290000, so the height decides; a zoff of 250 then gives about 785732.
TEST(ViewDistance, FitsTheAreaEnlargedByTenPercent) {
    struct Case_t {
        std::string name;
        float zoff, width, height;
        float expected;
    };
    const float fovx = 1.2217302f / 864.0f * 1536.0f;  // radians
    const std::vector<Case_t> cases = {
        {"empty area", 0, 0, 0, 0},
        {"height decides", 0, 1e6f, 1e6f, static_cast<float>(1e6 * 1.1) * 0.5f / 0.70020735f},
        {"width decides", 0, 1e7f, 1e5f, static_cast<float>(1e7 * 1.1) * 0.5f / std::tan(fovx * 0.5f)},
        {"zoff is added", 250, 1e6f, 1e6f, static_cast<float>(1e6 * 1.1) * 0.5f / 0.70020735f + 250},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The expectations repeat the rounding steps, with the factor 1.1 applied in double and
        // the rest in float, so reordering the arithmetic can break this equality.
        EXPECT_EQ(viewDistance(c.zoff, c.width, c.height, 1536, 864), c.expected);
    }
}

// Exact equality is needed because the Rotate test for zero angles relies on a product with this
// quaternion changing nothing.
TEST(EulerQuaternion, OfZeroAnglesIsTheIdentity) { EXPECT_EQ(eulerQuaternion(0, 0, 0), identityQuaternion); }

TEST(EulerQuaternion, TurnsYawAboutZPitchAboutYRollAboutX) {
    struct Case_t {
        std::string name;
        float yaw, pitch, roll;
        Quaternion expected;
    };
    const std::vector<Case_t> cases = {
        {"yaw 90", 90, 0, 0, Quaternion{halfRoot2, 0, 0, halfRoot2}},
        {"pitch 90", 0, 90, 0, Quaternion{halfRoot2, 0, halfRoot2, 0}},
        {"roll 90", 0, 0, 90, Quaternion{halfRoot2, halfRoot2, 0, 0}},
        {"pitch -5", 0, -5, 0, Quaternion{std::cos(-2.5f * 3.141592f / 180), 0, std::sin(-2.5f * 3.141592f / 180), 0}},
        {"half turn of yaw", 180, 0, 0, Quaternion{0, 0, 0, 1}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        expectQuaternionNear(eulerQuaternion(c.yaw, c.pitch, c.roll), c.expected, 1e-6f);
    }
}

TEST(EulerQuaternion, CombinedAnglesAreTheYawTurnThenThePitchTurnThenTheRollTurn) {
    // Each expectation is the product yaw about z, pitch about y, roll about x (the order in which the single
    // angles above combine), from quaternions of one axis each, in double precision.
    struct Case_t {
        std::string name;
        float yaw, pitch, roll;
    };
    // Only mixed angles reveal the order. For yaw 30 and pitch 45, x is -sin(15) * sin(22.5),
    // about -0.099; with the two turns swapped it would be +0.099. The last row goes beyond half
    // turns, where the signs of the half-angle cosines change.
    const std::vector<Case_t> cases = {
        {"yaw and pitch", 30, 45, 0},
        {"pitch and roll", 0, 30, -20},
        {"yaw and roll", 60, 0, 25},
        {"all three", 40, -35, 70},
        {"all three negative", -120, -50, -10},
        {"small drag: pitch and roll of a few degrees", 0, -6, 4},
        {"long diagonal drag", 0, -100, 100},
        {"beyond half turns", 200, 190, -270},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const ExactQuaternion exact =
            hamiltonProduct(hamiltonProduct(axisTurn('z', c.yaw), axisTurn('y', c.pitch)), axisTurn('x', c.roll));
        const Quaternion expected{static_cast<float>(exact[0]), static_cast<float>(exact[1]),
                                  static_cast<float>(exact[2]), static_cast<float>(exact[3])};
        expectQuaternionNear(eulerQuaternion(c.yaw, c.pitch, c.roll), expected, 1e-6f);
    }
}

// The last rotation is not of unit length, so a product that normalised its result would fail
// here.
TEST(Rotate, ByZeroAnglesLeavesAnyRotationUnchanged) {
    const std::vector<Quaternion> rotations = {identityQuaternion, Quaternion{halfRoot2, 0, halfRoot2, 0},
                                               Quaternion{0.5f, -0.5f, 0.5f, -0.5f},
                                               Quaternion{1.02f, 0.01f, -0.2f, 0.3f}};
    for (const Quaternion& rotation : rotations) EXPECT_EQ(naiveQuatMul(rotation, eulerQuaternion(0, 0, 0)), rotation);
}

TEST(Rotate, ComposesTheNewRotationOnTheRight) {
    // pitch (c, 0, s, 0) then roll (c, s, 0, 0): the z component is -s*s; the other order gives +s*s.
    const Quaternion pitch = eulerQuaternion(0, 90, 0);
    const Quaternion roll = eulerQuaternion(0, 0, 90);
    // Since getRotationMatrix works with the conjugate, the right-hand factor acts last on a
    // point. A new turn multiplied on the right therefore follows the turns already made, instead
    // of being applied to the scene before them.
    const Quaternion composed = naiveQuatMul(pitch, roll);
    // Products with a zero component drop out, leaving one product of floats in each place, so the
    // result can be compared exactly. Its z component is about -0.5.
    const Quaternion expected{pitch[0] * roll[0], pitch[0] * roll[1], pitch[2] * roll[0], -(pitch[2] * roll[1])};
    EXPECT_EQ(composed, expected);
}

TEST(ResetView, OfAnEmptyAreaAtTheOriginPutsTheCameraAtTheOrigin) {
    // resetView(0, 0, 0, 0, 0): focus 0, position (0, 0, -0), identity rotation.
    const float distance = viewDistance(0, 0, 0, 1536, 864);
    EXPECT_EQ(distance, 0.0f);
    const Frustum_t f = windowFrustum(1536, 864);
    const Matrix projection = getProjectionMatrix(static_cast<float>(-f.w), static_cast<float>(f.w),
                                                  static_cast<float>(-f.h), static_cast<float>(f.h), f.near, f.far);
    // With zero shifts and no rotation only the projection remains. The position's -0 does no
    // harm, because -0 and 0 compare equal.
    EXPECT_EQ(cameraMatrix(Vector{0, 0, 0}, Vector{0, 0, -distance}, identityQuaternion, 1536, 864), projection);
}

TEST(CameraMatrix, CentresTheFocusAndFitsTheArea) {
    const float cx = 500000, cy = 250000, cz = 0, areaWidth = 1e6f, areaHeight = 1e6f;
    const float distance = viewDistance(cz, areaWidth, areaHeight, 1536, 864);
    // A point is moved by the first vector, rotated, moved by the second and then projected. The
    // focus goes in negated so that it lands on the origin, and the distance negated because the
    // camera looks along -z.
    const Matrix m = cameraMatrix(Vector{-cx, -cy, -cz}, Vector{0, 0, -distance}, identityQuaternion, 1536, 864);
    const std::array<float, 3> centre = projectToNdc(m, cx, cy, cz);
    EXPECT_NEAR(centre[0], 0, 1e-6f);
    EXPECT_NEAR(centre[1], 0, 1e-6f);
    // The area's top and bottom edges, enlarged by 10 %, touch the window's edges.
    EXPECT_NEAR(projectToNdc(m, cx, cy + areaHeight / 2, 0)[1], 1 / 1.1f, 1e-5f);
    // The edge lies 500000 below the focus at a distance of about 785482: 500000 / 785482 /
    // 0.70020735 is about 0.909, or 1 / 1.1.
    EXPECT_NEAR(projectToNdc(m, cx, cy - areaHeight / 2, 0)[1], -1 / 1.1f, 1e-5f);
}

TEST(CameraMatrix, RotatesTheSceneAboutTheFocus) {
    struct Case_t {
        std::string name;
        Quaternion rotation;
        Vector offset;     // from the focus, world units
        float ndcX, ndcY;  // where the offset point lands
    };
    const float distance = 100, offset = 10;
    const Frustum_t f = windowFrustum(1536, 864);
    // This is 12.339 / 8.64 * 10 / 100, about 0.143; the wider window makes unitX smaller, about
    // 0.080.
    const float unit = f.near / static_cast<float>(f.h) * offset / distance;  // ndc y of `offset` up at `distance`
    const float unitX = f.near / static_cast<float>(f.w) * offset / distance;
    // A point turned into depth stays on the viewing axis and so lands in the centre. Those two
    // rows do not tell whether it moved towards the camera or away from it.
    const std::vector<Case_t> cases = {
        {"no rotation", identityQuaternion, Vector{offset, 0, 0}, unitX, 0},
        {"yaw 90 turns +x to -y", eulerQuaternion(90, 0, 0), Vector{offset, 0, 0}, 0, -unit},
        {"yaw 90 turns +y to +x", eulerQuaternion(90, 0, 0), Vector{0, offset, 0}, unitX, 0},
        {"pitch 90 turns x into depth", eulerQuaternion(0, 90, 0), Vector{offset, 0, 0}, 0, 0},
        {"roll 90 turns y into depth", eulerQuaternion(0, 0, 90), Vector{0, offset, 0}, 0, 0},
    };
    // The focus is away from the origin, so a rotation about the origin instead of the focus would
    // move it off the window's centre and fail the checks on focusNdc.
    const Vector centre{3, 4, 5};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix m =
            cameraMatrix(Vector{-centre[0], -centre[1], -centre[2]}, Vector{0, 0, -distance}, c.rotation, 1536, 864);
        const std::array<float, 3> focusNdc = projectToNdc(m, centre[0], centre[1], centre[2]);
        EXPECT_NEAR(focusNdc[0], 0, 1e-6f);
        EXPECT_NEAR(focusNdc[1], 0, 1e-6f);
        const std::array<float, 3> ndc =
            projectToNdc(m, centre[0] + c.offset[0], centre[1] + c.offset[1], centre[2] + c.offset[2]);
        EXPECT_NEAR(ndc[0], c.ndcX, 1e-5f);
        EXPECT_NEAR(ndc[1], c.ndcY, 1e-5f);
    }
}

TEST(CameraMatrix, AppliesThePositionAfterTheRotation) {
    // With a quarter turn of yaw, moving the camera position along +x still shifts the picture along +x.
    const Matrix still = cameraMatrix(Vector{0, 0, 0}, Vector{0, 0, -100}, eulerQuaternion(90, 0, 0), 1536, 864);
    const Matrix moved = cameraMatrix(Vector{0, 0, 0}, Vector{10, 0, -100}, eulerQuaternion(90, 0, 0), 1536, 864);
    EXPECT_NEAR(projectToNdc(still, 0, 0, 0)[0], 0, 1e-6f);
    // The shift is about 0.080, as 10 units sideways at distance 100. Were the position applied
    // before the rotation, the yaw would turn it to -y: x would stay at 0 and the next check would
    // see about -0.143.
    EXPECT_GT(projectToNdc(moved, 0, 0, 0)[0], 0.05f);
    EXPECT_NEAR(projectToNdc(moved, 0, 0, 0)[1], 0, 1e-6f);
}
