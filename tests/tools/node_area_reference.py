#!/usr/bin/env python3
"""Reference values for tests/test_nodes_area.cpp, computed without the C++ code.

Holds its own 64-bit Mersenne Twister (312-word state, multiplicative seeding), the uniform integer draw by
rejection, the canonical value in [0, 1), the polar-method normal draw with its one-value cache (each fused
multiply-add computed exactly with fractions and rounded once), and a model of the node-area tree: reading
the "world" and "area" elements, drawing each area's own nodes, gathering them with clipping and holes,
and printing the tree.

    python3 tests/tools/node_area_reference.py           prints the generated block of tables
    python3 tests/tools/node_area_reference.py --check   compares it with the block in the test source
    python3 tests/tools/node_area_reference.py --write   replaces the block in the test source
Standard library only.
"""
import math
import os
import sys
import xml.etree.ElementTree as ET
from fractions import Fraction

MASK = (1 << 64) - 1


# ---------------------------------------------------------------------------------------------------------
# Generator
# ---------------------------------------------------------------------------------------------------------
class MT64:
    NN, MM = 312, 156
    MATRIX_A = 0xB5026F5AA96619E9
    UPPER, LOWER = 0xFFFFFFFF80000000, 0x7FFFFFFF

    def __init__(self, seed=5489, state=None):
        if state is not None:  # 312 words; the next output starts a new block
            self.mt = list(state)
        else:
            self.mt = [0] * self.NN
            self.mt[0] = seed & MASK
            for i in range(1, self.NN):
                prev = self.mt[i - 1]
                self.mt[i] = (6364136223846793005 * (prev ^ (prev >> 62)) + i) & MASK
        self.index = self.NN
        self.count = 0  # outputs taken so far

    def _twist(self):
        mt = self.mt
        for i in range(self.NN):
            x = (mt[i] & self.UPPER) | (mt[(i + 1) % self.NN] & self.LOWER)
            xa = x >> 1
            if x & 1:
                xa ^= self.MATRIX_A
            mt[i] = mt[(i + self.MM) % self.NN] ^ xa
        self.index = 0

    def next(self):
        if self.index >= self.NN:
            self._twist()
        y = self.mt[self.index]
        self.index += 1
        self.count += 1
        return temper(y)


def temper(y):
    y ^= (y >> 29) & 0x5555555555555555
    y ^= (y << 17) & 0x71D67FFFEDA60000
    y ^= (y << 37) & 0xFFF7EEE000000000
    y ^= y >> 43
    return y & MASK


def untemper(y):
    y ^= y >> 43
    y ^= (y << 37) & 0xFFF7EEE000000000
    x = y
    for _ in range(4):
        x = y ^ ((x << 17) & 0x71D67FFFEDA60000 & MASK)
    y = x
    for _ in range(3):
        x = y ^ ((x >> 29) & 0x5555555555555555)
    return x


def crafted_state(targets):
    """A 312-word state whose next outputs (after one block regeneration) are `targets`."""
    state = [0] * MT64.NN
    for k, t in enumerate(targets):
        state[MT64.MM + k] = untemper(t)  # words 0 .. len+1 stay 0, so the twisted part is 0
    g = MT64(state=state)
    assert [g.next() for _ in targets] == list(targets)
    return state


# ---------------------------------------------------------------------------------------------------------
# Draws
# ---------------------------------------------------------------------------------------------------------
def to_signed(v):
    v &= MASK
    return v - (1 << 64) if v >> 63 else v


def uniform(g, a, b):
    r = (b - a) & MASK
    if r == MASK:
        return to_signed(g.next() + a)
    n = r + 1
    scaling = MASK // n
    limit = n * scaling
    while True:
        u = g.next()
        if u < limit:
            return to_signed(u // scaling + a)


def canonical(g):
    v = float(g.next()) * 2.0 ** -64  # int to float rounds to nearest, ties to even
    return v if v < 1.0 else math.nextafter(1.0, 0.0)


def fma(a, b, c):
    return float(Fraction(a) * Fraction(b) + Fraction(c))


class Normal:
    def __init__(self, mean, deviation, unfused=None):
        self.mean, self.deviation = float(mean), float(deviation)
        self.cached = None
        # For checking the tables only: "cached", "fresh" or "r2" computes that multiply-add with two
        # roundings instead of one.
        self.unfused = unfused

    def _fma(self, a, b, c, where):
        return a * b + c if self.unfused == where else fma(a, b, c)

    def __call__(self, g):
        if self.cached is not None:
            v, self.cached = self.cached, None
            return self._fma(v, self.deviation, self.mean, "cached")
        while True:
            x = 2.0 * canonical(g) - 1.0
            y = 2.0 * canonical(g) - 1.0
            r2 = self._fma(x, x, y * y, "r2")
            if r2 <= 1.0 and r2 != 0.0:
                break
        m = math.sqrt(-2.0 * math.log(r2) / r2)
        self.cached = x * m
        return self._fma(y * m, self.deviation, self.mean, "fresh")


# ---------------------------------------------------------------------------------------------------------
# Node areas
# ---------------------------------------------------------------------------------------------------------
RECTANGLE, HOLE, ELLIPSE = "RECTANGLE", "RECTANGLE_HOLE", "ELLIPSE"
UNIFORM, NORMAL, UNKNOWN = "UNIFORM", "NORMAL", "UNKNOWN"


def length(el, base):
    mm, nm = el.get(base + "_mm"), el.get(base + "_nm")
    if mm is not None:
        return int(mm) * 1000000
    if nm is not None:
        return int(nm)
    raise ValueError("missing " + base)


class Area:
    def __init__(self):
        self.shape, self.distribution = None, UNKNOWN
        self.count = self.seed = 0
        self.x = self.y = self.z = self.lx = self.ly = self.lz = self.sx = self.sy = self.sz = 0
        self.means, self.devs = (0, 0, 0), (0, 0, 0)
        self.parent, self.children, self.nodes = None, [], []
        self.consumed = 0
        self.rejected = 0  # normal boxes: triples discarded
        self.wrapped_squares = False  # model of 64-bit wrapping squares, to show that exact squares matter

    def ellipse_sum(self, p):
        s = 0.0
        for v, size in zip(p, (self.sx, self.sy, self.sz)):
            h = float(size // 2)
            if h != 0.0:
                sq = v * v
                if self.wrapped_squares:
                    sq = to_signed(sq)
                s += float(sq) / (h * h)
        return s

    def draw(self):
        g = MT64(self.seed)
        sizes = (self.sx, self.sy, self.sz)
        if self.shape == RECTANGLE and self.distribution == UNIFORM:
            for _ in range(self.count):
                self.nodes.append(tuple(uniform(g, 0, s) for s in sizes))
        elif self.shape == RECTANGLE and self.distribution == NORMAL:
            draws = [Normal(m, d) for m, d in zip(self.means, self.devs)]
            while len(self.nodes) < self.count:
                p = tuple(int(d(g)) for d in draws)  # int() truncates toward zero
                if all(0 <= v <= s for v, s in zip(p, sizes)):
                    self.nodes.append(p)
                else:
                    self.rejected += 1
        elif self.shape == ELLIPSE and self.distribution == UNIFORM and self.count > 0:
            while len(self.nodes) < self.count:
                p = tuple(uniform(g, 0, s) - s // 2 for s in sizes)
                if self.ellipse_sum(p) <= 1.0:
                    self.nodes.append(p)
        self.consumed = g.count

    def contains(self, n):
        if self.shape == ELLIPSE:
            return self.ellipse_sum(n) < 1.0
        return all(0 <= v <= s for v, s in zip(n, (self.sx, self.sy, self.sz)))

    def gather(self):
        for c in self.children:
            for p in c.gather():
                n = (p[0] + c.lx, p[1] + c.ly, p[2] + c.lz)
                if self.contains(n):
                    self.nodes.append(n)
        if self.shape == HOLE:
            box = ((self.x, self.sx), (self.y, self.sy), (self.z, self.sz))
            self.parent.nodes = [q for q in self.parent.nodes
                                 if not all(o <= v <= o + s for v, (o, s) in zip(q, box))]
        return list(self.nodes)

    def print_lines(self, shift):
        lines = [f"{shift}- {self.shape} global({self.x},{self.y},{self.z}) local({self.lx},{self.ly},{self.lz})"
                 f" size: {self.sx} x {self.sy} x {self.sz}"]
        if self.distribution == UNIFORM:
            lines.append(f"{shift}  UNIFORM distribution. NodesCount: {self.count}  RNGSeed: {self.seed}")
        else:
            lines.append(f"{shift}  no distribution")
        for c in self.children:
            lines += c.print_lines(shift + "  ")
        return lines

    def preorder(self):
        out = [self]
        for c in self.children:
            out += c.preorder()
        return out


def add_area(area, el, wrapped_squares=False):
    if el.tag == "world":
        area.shape, area.distribution = RECTANGLE, UNIFORM
        area.sx, area.sy, area.sz = length(el, "sizeX"), length(el, "sizeY"), length(el, "sizeZ")
        generic = el.find("genericNodes")
        if generic is not None:
            area.count = int(generic.get("count", "0"))
            area.seed = int(generic.get("positionRNGSeed", "0"))
        drawing = area
    else:
        n = Area()
        n.parent = area
        shape = el.get("shape")
        if shape is not None:
            n.shape = {"rectangle": RECTANGLE, "rectangleHole": HOLE, "ellipse": ELLIPSE}[shape]
            n.lx, n.ly, n.lz = length(el, "x"), length(el, "y"), length(el, "z")
            n.sx, n.sy, n.sz = length(el, "sizeX"), length(el, "sizeY"), length(el, "sizeZ")
            n.x, n.y, n.z = n.lx + area.x, n.ly + area.y, n.lz + area.z
        else:
            n.shape = area.shape
            n.x, n.y, n.z, n.sx, n.sy, n.sz = area.x, area.y, area.z, area.sx, area.sy, area.sz
        n.distribution = {"uniform": UNIFORM, "normal": NORMAL}.get(el.get("distribution"), UNKNOWN)
        if n.shape != HOLE:
            n.count = int(el.get("nodesCount"))
        if n.distribution == NORMAL:
            n.means = tuple(length(el, "mean" + a) for a in "XYZ")
            n.devs = tuple(length(el, "deviation" + a) for a in "XYZ")
        n.seed = int(el.get("positionRNGSeed")) if el.get("positionRNGSeed") is not None else area.seed
        area.children.append(n)
        drawing = n
    drawing.wrapped_squares = wrapped_squares
    drawing.draw()
    for child in el.findall("area"):
        add_area(drawing, child, wrapped_squares)


def build(world_xml, wrapped_squares=False):
    root = Area()
    add_area(root, ET.fromstring(world_xml), wrapped_squares)
    return root


# ---------------------------------------------------------------------------------------------------------
# Cases
# ---------------------------------------------------------------------------------------------------------
INT64_MAX = (1 << 63) - 1
INT64_MIN = -(1 << 63)

UNIFORM_CASES = [  # (seed, a, b); six draws each
    (5489, 0, 0), (7, 0, 0), (-1, 0, 0),
    (5489, 0, 1), (-1, 0, 1),
    (5489, 0, 1000), (7, 0, 1000), (-1, 0, 1000),
    (5489, 0, 1 << 40), (123456789, 0, 1 << 40), (-1, 0, 1 << 40),
    (7, 0, INT64_MAX),          # n = 2^63: about half of the outputs are rejected
    (7, INT64_MIN, INT64_MAX),  # the whole 64-bit range: each output is used as it is
]

CANONICAL_SEEDS = [5489, 7, -1]

NORMAL_CASES = [  # (seed, mean, deviation); NORMAL_DRAWS draws each
    (5489, 0.0, 1.0), (7, 500.0, 100.0), (-1, -3.0, 0.5), (7, 0.1, 3.3), (42, 0.0, 0.0),
]
NORMAL_DRAWS = 24

# Outputs at the top of the range: 2^64 - 1 and 2^64 - 1024 round to 2^64 and are replaced by the largest
# double below 1; 2^64 - 1025 rounds down to that same double; 0 gives 0; 2^63 gives one half.
CRAFTED_OUTPUTS = [MASK, (1 << 64) - 1024, (1 << 64) - 1025, 0, 1 << 63]

WORLD_PLAIN = 'sizeX_nm="1000" sizeY_nm="1000" sizeZ_nm="1000"'


def normal_truncation_world():
    """The first seed whose first accepted node had a raw X draw near -0.7 (between -0.75 and -0.65)."""
    for seed in range(1, 10000):
        g = MT64(seed)
        dx = Normal(0, 1)
        dy, dz = Normal(500, 100), Normal(500, 100)
        first = (dx(g), dy(g), dz(g))
        if -0.75 < first[0] < -0.65 and all(0 <= int(v) <= s for v, s in zip(first, (0, 1000, 1000))):
            return seed, first[0]
    raise RuntimeError("no seed found")


TRUNC_SEED, TRUNC_DRAW = normal_truncation_world()

SCENARIOS = [
    ("GenericNodesOfTheWorld",
     '<world sizeX_nm="1000" sizeY_nm="2000" sizeZ_nm="0"><genericNodes count="3" positionRNGSeed="7"/></world>'),
    ("WorldWithoutGenericNodes", '<world sizeX_nm="1000" sizeY_nm="2000" sizeZ_nm="0"/>'),
    ("AreaWithoutSeedInheritsParentSeed",
     f'<world {WORLD_PLAIN}><genericNodes count="5" positionRNGSeed="11"/>'
     '<area shape="rectangle" x_nm="0" y_nm="0" z_nm="0" sizeX_nm="1000" sizeY_nm="1000" sizeZ_nm="1000"'
     ' distribution="uniform" nodesCount="5"/></world>'),
    ("ZeroNodesCount",
     f'<world {WORLD_PLAIN}>'
     '<area shape="rectangle" x_nm="0" y_nm="0" z_nm="0" sizeX_nm="100" sizeY_nm="100" sizeZ_nm="100"'
     ' distribution="uniform" nodesCount="0" positionRNGSeed="4"/>'
     '<area shape="rectangle" x_nm="0" y_nm="0" z_nm="0" sizeX_nm="100" sizeY_nm="100" sizeZ_nm="100"'
     ' distribution="normal" nodesCount="0" positionRNGSeed="5" meanX_nm="50" meanY_nm="50" meanZ_nm="50"'
     ' deviationX_nm="10" deviationY_nm="10" deviationZ_nm="10"/>'
     '<area shape="ellipse" x_nm="500" y_nm="500" z_nm="500" sizeX_nm="100" sizeY_nm="100" sizeZ_nm="100"'
     ' distribution="uniform" nodesCount="0" positionRNGSeed="6"/></world>'),
    ("FlatWorldAndFlatEllipse",
     '<world sizeX_nm="1000" sizeY_nm="500" sizeZ_nm="0"><genericNodes count="6" positionRNGSeed="3"/>'
     '<area shape="ellipse" x_nm="500" y_nm="250" z_nm="0" sizeX_nm="400" sizeY_nm="200" sizeZ_nm="0"'
     ' distribution="uniform" nodesCount="6" positionRNGSeed="8"/></world>'),
    ("NegativeSeedIsSignExtended",
     f'<world {WORLD_PLAIN}>'
     '<area shape="rectangle" x_nm="10" y_nm="20" z_nm="30" sizeX_nm="900" sizeY_nm="900" sizeZ_nm="900"'
     ' distribution="uniform" nodesCount="4" positionRNGSeed="-1"/></world>'),
    ("NormalDrawTruncatesTowardZero",
     f'<world {WORLD_PLAIN}>'
     '<area shape="rectangle" x_nm="0" y_nm="0" z_nm="0" sizeX_nm="0" sizeY_nm="1000" sizeZ_nm="1000"'
     f' distribution="normal" nodesCount="6" positionRNGSeed="{TRUNC_SEED}" meanX_nm="0" meanY_nm="500"'
     ' meanZ_nm="500" deviationX_nm="1" deviationY_nm="100" deviationZ_nm="100"/></world>'),
    ("EllipseSurfaceAcceptedWhenDrawnNotWhenGathered",
     f'<world {WORLD_PLAIN}>'
     '<area shape="ellipse" x_nm="500" y_nm="500" z_nm="0" sizeX_nm="6" sizeY_nm="8" sizeZ_nm="0"'
     ' distribution="uniform" nodesCount="0" positionRNGSeed="1">'
     '<area distribution="uniform" nodesCount="30" positionRNGSeed="2"/></area></world>'),
    ("HolesCutEarlierNodesAndAreRepopulatedBySubAreas",
     '<world sizeX_nm="1000" sizeY_nm="1000" sizeZ_nm="0"><genericNodes count="20" positionRNGSeed="7"/>'
     '<area shape="rectangle" x_nm="0" y_nm="0" z_nm="0" sizeX_nm="1000" sizeY_nm="1000" sizeZ_nm="0"'
     ' distribution="uniform" nodesCount="10" positionRNGSeed="3"/>'
     '<area shape="rectangleHole" x_nm="200" y_nm="200" z_nm="0" sizeX_nm="600" sizeY_nm="600" sizeZ_nm="0">'
     '<area shape="rectangle" x_nm="100" y_nm="100" z_nm="0" sizeX_nm="100" sizeY_nm="100" sizeZ_nm="0"'
     ' distribution="uniform" nodesCount="4" positionRNGSeed="5"/></area>'
     '<area shape="rectangle" x_nm="0" y_nm="0" z_nm="0" sizeX_nm="1000" sizeY_nm="1000" sizeZ_nm="0"'
     ' distribution="uniform" nodesCount="10" positionRNGSeed="9"/></world>'),
    ("ChildPositionsClippedToParentBox",
     '<world sizeX_nm="1000" sizeY_nm="1000" sizeZ_nm="0">'
     '<area shape="rectangle" x_nm="100" y_nm="100" z_nm="0" sizeX_nm="200" sizeY_nm="200" sizeZ_nm="0"'
     ' distribution="uniform" nodesCount="0" positionRNGSeed="1">'
     '<area shape="rectangle" x_nm="-50" y_nm="150" z_nm="0" sizeX_nm="200" sizeY_nm="200" sizeZ_nm="0"'
     ' distribution="uniform" nodesCount="12" positionRNGSeed="2"/></area></world>'),
    ("ChildPositionsClippedToParentEllipse",
     '<world sizeX_nm="1000" sizeY_nm="1000" sizeZ_nm="0">'
     '<area shape="ellipse" x_nm="500" y_nm="500" z_nm="0" sizeX_nm="400" sizeY_nm="200" sizeZ_nm="0"'
     ' distribution="uniform" nodesCount="0" positionRNGSeed="1">'
     '<area shape="rectangle" x_nm="-200" y_nm="-100" z_nm="0" sizeX_nm="400" sizeY_nm="200" sizeZ_nm="0"'
     ' distribution="uniform" nodesCount="16" positionRNGSeed="4"/></area></world>'),
    ("HugeEllipseInMillimetresUsesExactSquares",
     '<world sizeX_mm="30000" sizeY_mm="30000" sizeZ_nm="0">'
     '<area shape="ellipse" x_mm="15000" y_mm="15000" z_nm="0" sizeX_mm="20000" sizeY_mm="16000" sizeZ_nm="0"'
     ' distribution="uniform" nodesCount="8" positionRNGSeed="21">'
     '<area distribution="uniform" nodesCount="8" positionRNGSeed="22"/></area></world>'),
    ("HoleWithNormalDistributionAndEllipseWithNormalDrawNothing",
     f'<world {WORLD_PLAIN}>'
     '<area shape="rectangleHole" x_nm="0" y_nm="0" z_nm="0" sizeX_nm="100" sizeY_nm="100" sizeZ_nm="100"'
     ' distribution="normal" nodesCount="5" positionRNGSeed="3" meanX_nm="50" meanY_nm="50" meanZ_nm="50"'
     ' deviationX_nm="10" deviationY_nm="10" deviationZ_nm="10"/>'
     '<area shape="ellipse" x_nm="500" y_nm="500" z_nm="500" sizeX_nm="100" sizeY_nm="100" sizeZ_nm="100"'
     ' distribution="normal" nodesCount="5" positionRNGSeed="3" meanX_nm="0" meanY_nm="0" meanZ_nm="0"'
     ' deviationX_nm="10" deviationY_nm="10" deviationZ_nm="10"/></world>'),
    ("NestedAreasOfEveryKind",
     '<world sizeX_nm="5000" sizeY_nm="4000" sizeZ_nm="3000"><genericNodes count="4" positionRNGSeed="-5"/>'
     '<area shape="rectangle" x_nm="1000" y_nm="1000" z_nm="1000" sizeX_nm="2000" sizeY_nm="2000"'
     ' sizeZ_nm="1000" distribution="uniform" nodesCount="5" positionRNGSeed="12">'
     '<area shape="rectangle" x_nm="500" y_nm="400" z_nm="300" sizeX_nm="1000" sizeY_nm="800"'
     ' sizeZ_nm="600" distribution="normal" nodesCount="5" positionRNGSeed="13" meanX_nm="500"'
     ' meanY_nm="400" meanZ_nm="300" deviationX_nm="300" deviationY_nm="200" deviationZ_nm="200"/>'
     '<area shape="rectangleHole" x_nm="0" y_nm="0" z_nm="0" sizeX_nm="600" sizeY_nm="600" sizeZ_nm="1000"/>'
     '</area>'
     '<area shape="ellipse" x_nm="4000" y_nm="3000" z_nm="1500" sizeX_nm="1000" sizeY_nm="800" sizeZ_nm="600"'
     ' distribution="uniform" nodesCount="5" positionRNGSeed="14">'
     '<area distribution="uniform" nodesCount="3"/></area></world>'),
]


def check_scenario_properties(name, root):
    """The property each scenario exists to show must really occur in its numbers."""
    areas = root.preorder()
    if name == "NormalDrawTruncatesTowardZero":
        assert areas[1].rejected > 0 and areas[1].nodes[0][0] == 0
    if name == "EllipseSurfaceAcceptedWhenDrawnNotWhenGathered":
        child = areas[2]
        assert any(16 * x * x + 9 * y * y == 144 for x, y, _ in child.nodes)
    if name == "HolesCutEarlierNodesAndAreRepopulatedBySubAreas":
        def in_hole(p):
            return 200 <= p[0] <= 800 and 200 <= p[1] <= 800
        assert any(in_hole(p) for p in areas[0].nodes) and any(in_hole(p) for p in areas[1].nodes)
        assert any(in_hole(p) for p in areas[4].nodes)
    if name == "ChildPositionsClippedToParentBox":
        child = areas[2]
        kept = [p for p in child.nodes if 0 <= p[0] - 50 <= 200 and 0 <= p[1] + 150 <= 200]
        assert 0 < len(kept) < len(child.nodes)
    if name == "ChildPositionsClippedToParentEllipse":
        child = areas[2]
        kept = [p for p in child.nodes if areas[1].ellipse_sum((p[0] - 200, p[1] - 100, 0)) < 1.0]
        assert 0 < len(kept) < len(child.nodes)


def scenario_results(world):
    root = build(world)
    own = [(a.seed, a.consumed, list(a.nodes)) for a in root.preorder()]
    printed = root.print_lines("")
    gathered = root.gather()
    return root, own, printed, gathered


# ---------------------------------------------------------------------------------------------------------
# Output in C++ syntax
# ---------------------------------------------------------------------------------------------------------
def cpp_int(v):
    return "(-9223372036854775807LL - 1)" if v == INT64_MIN else f"{v}LL" if abs(v) > 2**31 else str(v)


def cpp_triples(nodes):
    return "{" + ", ".join("{%d, %d, %d}" % p for p in nodes) + "}"


def cpp_doubles(values):
    return "{" + ", ".join(v.hex() for v in values) + "}"


def generate():
    out = []
    w = out.append
    g = MT64(5489)
    for _ in range(9999):
        g.next()
    assert g.next() == 9981545732273789042  # the published check value of the generator

    w("// Uniform integer draws: seed, a, b, six draws, generator outputs taken.")
    w("const std::vector<UniformCase_t> kUniformCases = {")
    for seed, a, b in UNIFORM_CASES:
        g = MT64(seed)
        vals = [uniform(g, a, b) for _ in range(6)]
        w(f"    {{{cpp_int(seed)}, {cpp_int(a)}, {cpp_int(b)}, {{{', '.join(cpp_int(v) for v in vals)}}}, {g.count}}},")
    w("};")
    w("")
    w("// Canonical values: seed, four values.")
    w("const std::vector<CanonicalCase_t> kCanonicalCases = {")
    for seed in CANONICAL_SEEDS:
        g = MT64(seed)
        w(f"    {{{cpp_int(seed)}, {cpp_doubles([canonical(g) for _ in range(4)])}}},")
    w("};")
    w("")
    state = crafted_state(CRAFTED_OUTPUTS)
    g = MT64(state=state)
    w("// A generator state (312 words, then the position that makes the next output regenerate the block)")
    w("// whose next outputs are " + ", ".join(str(v) for v in CRAFTED_OUTPUTS) + ", and their canonical values.")
    w('const char* const kCraftedState = "' + " ".join(str(v) for v in state) + ' 312";')
    w(f"const std::vector<uint64_t> kCraftedOutputs = {{{', '.join(str(v) + 'ULL' for v in CRAFTED_OUTPUTS)}}};")
    w(f"const std::vector<double> kCraftedCanonical = {cpp_doubles([canonical(g) for _ in CRAFTED_OUTPUTS])};")
    w("")
    w(f"// Normal draws: seed, mean, deviation, {NORMAL_DRAWS} draws, generator outputs taken.")
    w("const std::vector<NormalCase_t> kNormalCases = {")
    for seed, mean, dev in NORMAL_CASES:
        g = MT64(seed)
        d = Normal(mean, dev)
        vals = [d(g) for _ in range(NORMAL_DRAWS)]
        w(f"    {{{cpp_int(seed)}, {mean.hex()}, {dev.hex()}, {cpp_doubles(vals)}, {g.count}}},")
    w("};")
    w("")
    # Each multiply-add, computed with two roundings, changes at least one value of the table.
    for where in ("cached", "fresh", "r2"):
        def table(unfused):
            out = []
            for seed, mean, dev in NORMAL_CASES:
                g, d = MT64(seed), Normal(mean, dev, unfused)
                out.append([d(g) for _ in range(NORMAL_DRAWS)])
            return out
        assert table(where) != table(None), where
    w(f"// Seed of the truncation scenario: its first accepted node had the raw X draw {TRUNC_DRAW!r}.")
    w(f"const int kTruncationSeed = {TRUNC_SEED};")
    w("")
    w("// Whole scenarios: the world element; for each area in depth-first document order (the world first)")
    w("// its seed, the generator outputs its own draws took and its own nodes; then the gathered positions.")
    w("const std::vector<ScenarioCase_t> kScenarioCases = {")
    prints = {}
    for name, world in SCENARIOS:
        root, own, printed, gathered = scenario_results(world)
        check_scenario_properties(name, build(world))
        prints[name] = printed
        w(f'    {{"{name}",')
        w(f'     R"xml({world})xml",')
        w("     {")
        for seed, consumed, nodes in own:
            w(f"      {{{seed}, {consumed}, {cpp_triples(nodes)}}},")
        w("     },")
        w(f"     {cpp_triples(gathered)}}},")
    w("};")
    w("")
    # Exact squares matter: with 64-bit wrapping squares the huge ellipse would draw other positions.
    huge = dict(SCENARIOS)["HugeEllipseInMillimetresUsesExactSquares"]
    exact = [a.nodes for a in build(huge).preorder()]
    wrapped = [a.nodes for a in build(huge, wrapped_squares=True).preorder()]
    assert exact != wrapped
    w("// Printed tree of the last scenario, with an empty indentation.")
    w("const char* const kNestedPrint =")
    for line in prints["NestedAreasOfEveryKind"]:
        w(f'    "{line}\\n"')
    w("    ;")
    return "\n".join(out) + "\n"


BEGIN = "// BEGIN tables generated by tests/tools/node_area_reference.py\n"
END = "// END tables generated by tests/tools/node_area_reference.py\n"


def main():
    block = generate()
    if "--check" in sys.argv or "--write" in sys.argv:
        path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "test_nodes_area.cpp")
        with open(path) as f:
            text = f.read()
        start, end = text.index(BEGIN) + len(BEGIN), text.index(END)
        if "--write" in sys.argv:
            with open(path, "w") as f:
                f.write(text[:start] + block + text[end:])
            print("tables written")
            return 0
        if text[start:end] != block:
            print("the tables in tests/test_nodes_area.cpp differ from the reference")
            return 1
        print("tables match")
        return 0
    sys.stdout.write(block)
    return 0


if __name__ == "__main__":
    sys.exit(main())
