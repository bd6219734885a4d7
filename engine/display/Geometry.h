#pragma once
// Plain geometry of the display layer: points, axis-aligned bounds, 2D affine transforms and the
// nine reference points.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {

struct Point {
    double x = 0;
    double y = 0;
};

// Axis-aligned bounds. An empty bounds (no point added yet) has xMin > xMax.
struct Bounds {
    double xMin = std::numeric_limits<double>::infinity();
    double yMin = std::numeric_limits<double>::infinity();
    double xMax = -std::numeric_limits<double>::infinity();
    double yMax = -std::numeric_limits<double>::infinity();

    bool empty() const { return xMin > xMax || yMin > yMax; }
    double width() const { return empty() ? 0 : xMax - xMin; }
    double height() const { return empty() ? 0 : yMax - yMin; }
    Point center() const { return {(xMin + xMax) / 2, (yMin + yMax) / 2}; }
    void add(Point p) {
        xMin = std::min(xMin, p.x), yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x), yMax = std::max(yMax, p.y);
    }
    void add(const Bounds& b) {
        if (b.empty()) return;
        add(Point{b.xMin, b.yMin}), add(Point{b.xMax, b.yMax});
    }
    bool contains(Point p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotationDegrees(double degrees) {
        // Quarter turns are exact, so axis-aligned drawing stays on the fast path.
        double r = std::fmod(degrees, 360.0);
        if (r < 0) r += 360.0;
        double s, co;
        if (r == 0)
            s = 0, co = 1;
        else if (r == 90)
            s = 1, co = 0;
        else if (r == 180)
            s = 0, co = -1;
        else if (r == 270)
            s = -1, co = 0;
        else {
            double rad = r * std::numbers::pi / 180.0;
            s = std::sin(rad), co = std::cos(rad);
        }
        // y grows downwards, so a positive angle turns clockwise on screen.
        return {co, s, -s, co, 0, 0};
    }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Point applyVector(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    double determinant() const { return a * d - b * c; }
    bool invertible() const { return std::fabs(determinant()) > 1e-12; }
    // The inverse; a singular transform gives the transform that maps everything to (0, 0).
    Affine inverse() const {
        double det = determinant();
        if (std::fabs(det) <= 1e-12) return {0, 0, 0, 0, 0, 0};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // this * o: first o, then this.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    bool axisAligned() const { return b == 0 && c == 0; }
    // Bounds of a rectangle under this transform.
    Bounds mapRect(double x0, double y0, double x1, double y1) const {
        Bounds out;
        out.add(apply({x0, y0})), out.add(apply({x1, y0})), out.add(apply({x0, y1})),
            out.add(apply({x1, y1}));
        return out;
    }
};

enum class ReferencePoint {
    center,
    topLeft,
    topCenter,
    topRight,
    centerLeft,
    centerRight,
    bottomLeft,
    bottomCenter,
    bottomRight,
};

// The reference point as fractions of a box: (0, 0) is its top-left corner, (1, 1) bottom-right.
inline Point referenceFraction(ReferencePoint rp) {
    switch (rp) {
        case ReferencePoint::center:
            return {0.5, 0.5};
        case ReferencePoint::topLeft:
            return {0, 0};
        case ReferencePoint::topCenter:
            return {0.5, 0};
        case ReferencePoint::topRight:
            return {1, 0};
        case ReferencePoint::centerLeft:
            return {0, 0.5};
        case ReferencePoint::centerRight:
            return {1, 0.5};
        case ReferencePoint::bottomLeft:
            return {0, 1};
        case ReferencePoint::bottomCenter:
            return {0.5, 1};
        case ReferencePoint::bottomRight:
            return {1, 1};
    }
    return {0.5, 0.5};
}

}  // namespace engine
